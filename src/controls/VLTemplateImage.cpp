#include "VLTemplateImage.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>
#include <mutex>

// Outside any namespace, as Q_INIT_RESOURCE requires. The images live in a static library, whose
// registration code the linker would otherwise drop.
static void initInterfaceResources()
{
    Q_INIT_RESOURCE(ui);
}

namespace VLTemplateImage {

namespace {

// Parsing an SVG costs far more than drawing it, and rows and buttons repaint their images often.
QSvgRenderer *renderer(const QString &name)
{
    static std::once_flag once;
    std::call_once(once, initInterfaceResources);

    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto found = renderers.constFind(name);
    if (found == renderers.constEnd()) {
        auto loaded = std::make_shared<QSvgRenderer>(QStringLiteral(":/images/%1.svg").arg(name));
        found = renderers.insert(name, loaded->isValid() ? loaded : nullptr);
    }
    return found->get();
}

} // namespace

QSizeF defaultSize(const QString &name)
{
    QSvgRenderer *svg = renderer(name);
    return svg ? QSizeF(svg->defaultSize()) : QSizeF();
}

QPixmap pixmap(const QString &name, const QSizeF &size, const QColor &color, qreal devicePixelRatio)
{
    QPixmap image = pixmap(name, size, devicePixelRatio);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    // Keep the shape's coverage, replace whatever colour the file drew it in.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), size), color);
    return image;
}

QPixmap pixmap(const QString &name, const QSizeF &size, qreal devicePixelRatio)
{
    QSvgRenderer *svg = renderer(name);
    if (!svg || size.isEmpty())
        return {};
    QPixmap image((size * devicePixelRatio).toSize());
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg->render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

} // namespace VLTemplateImage
