/*
 * Chooses and draws one of four pictures by state. Setting the base name looks up which variants
 * exist and keeps an empty name for the others. Drawing turns the state into a name and stops when
 * that name is empty; it does not fall back to the normal picture.
 */
#include "VLImageButtonCell.h"

#include "VLTemplateImage.h"

#include <QPainter>
#include <QRect>

namespace {

// The name when the program has a picture of that name, else empty.
QString existingImage(const QString &name)
{
    return VLTemplateImage::defaultSize(name).isEmpty() ? QString() : name;
}

} // namespace

void VLImageButtonCell::setImageName(const QString &baseName)
{
    m_normalImage = existingImage(baseName);
    m_downImage = existingImage(baseName + QStringLiteral("Down"));
    m_disabledImage = existingImage(baseName + QStringLiteral("Disabled"));
    m_selectedImage = existingImage(baseName + QStringLiteral("Selected"));
}

void VLImageButtonCell::setIsSelected(bool selected)
{
    m_isSelected = selected;
}

void VLImageButtonCell::setHighlighted(bool highlighted)
{
    m_isHighlighted = highlighted;
}

void VLImageButtonCell::setEnabled(bool enabled)
{
    m_isEnabled = enabled;
}

QString VLImageButtonCell::image() const
{
    if (m_isHighlighted)
        return m_downImage;
    if (!m_isEnabled)
        return m_disabledImage;
    return m_isSelected ? m_selectedImage : m_normalImage;
}

QSize VLImageButtonCell::cellSize() const
{
    return VLTemplateImage::defaultSize(m_normalImage).toSize();
}

void VLImageButtonCell::drawWithFrame(QPainter &painter, const QRect &frame, qreal devicePixelRatio) const
{
    const QString name = image();
    if (name.isEmpty())
        return;
    const QSizeF size = VLTemplateImage::defaultSize(name);
    const QPixmap picture = VLTemplateImage::pixmap(name, size, devicePixelRatio);
    // Half of the leftover space goes on each side: a picture 16 wide in a frame 20 wide starts 2
    // from the left. A picture larger than the frame gets a negative offset and overhangs both
    // sides evenly.
    const QPointF origin(frame.x() + (frame.width() - size.width()) / 2, frame.y() + (frame.height() - size.height()) / 2);
    painter.drawPixmap(origin, picture);
}
