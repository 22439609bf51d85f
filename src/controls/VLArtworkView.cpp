/*
 * Shows a picture in a rounded well that the user can change by drop, clipboard and delete key.
 * The picture passes through three stages: the original as given, the fitted m_image that is
 * copied and tested, and m_displayPixmap, scaled to the well for painting. setImage() runs the
 * whole chain, a resize only its last stage. setImage() itself does not look at m_editable; the
 * user's edits check it before they get there. A drop is reported to the delegate, a paste, cut or
 * deletion is not.
 */
#include "VLArtworkView.h"

#include "VLArtworkGeometry.h"
#include "VLArtworkViewDelegate.h"
#include "VLFocusScrolling.h"
#include "VLImageLoading.h"
#include "VLTemplateImage.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

QPainterPath outlinePath(const QSizeF &size)
{
    QPainterPath path;
    // The inset of half a pixel runs the outline through the centres of the outermost pixels: a
    // 100 by 80 well gives (0.5, 0.5) to (99.5, 79.5).
    path.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    return path;
}

} // namespace

VLArtworkView::VLArtworkView(QWidget *parent)
    : QWidget(parent), m_enabledMessage(tr("Drag Artwork Here")),
      m_disabledMessage(tr("Artwork Not Modifiable"))
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

VLArtworkView::~VLArtworkView() = default;

void VLArtworkView::setImage(const QImage &image)
{
    // The unfitted picture is kept so that a change of mode can start from it again, not from one
    // already cropped.
    m_originalImage = image;
    m_image =
        VLArtworkGeometry::fittedImage(image, m_automaticallyResizeImage, m_maxImageSize, m_imageSizeMode);
    // Reads m_image, so it has to follow the fitting; without it the old picture would still be
    // painted.
    updateDisplayPixmap();
    update();
}

void VLArtworkView::setImageSizeMode(int mode)
{
    if (mode == m_imageSizeMode)
        return;
    m_imageSizeMode = mode;
    setImage(m_originalImage);
}

// Changes the settings only: the present picture stays as it was fitted until the next setImage().
void VLArtworkView::clearImageSizeSettings()
{
    m_maxImageSize = QSizeF();
    m_imageSizeMode = 0;
    m_automaticallyResizeImage = false;
}

void VLArtworkView::setEditable(bool editable)
{
    m_editable = editable;
    setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    // A new focus policy does not take away focus already held, so it is given up here.
    if (!editable && hasFocus())
        clearFocus();
    // enterEvent() turns the hover look on only while the view is editable, so it must go when
    // editing ends under the pointer.
    if (!editable)
        setMouseInside(false);
    update();
}

void VLArtworkView::setEnabledMessage(const QString &message)
{
    m_enabledMessage = message;
    update();
}

void VLArtworkView::setDisabledMessage(const QString &message)
{
    m_disabledMessage = message;
    update();
}

void VLArtworkView::setShowMessages(bool show)
{
    m_showMessages = show;
    update();
}

QString VLArtworkView::statusMessage() const
{
    return m_editable ? m_enabledMessage : m_disabledMessage;
}

void VLArtworkView::setMenu(QMenu *menu)
{
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    m_menu = menu;
    if (m_menu)
        connect(m_menu, &QMenu::aboutToHide, this, &VLArtworkView::menuDidClose);
}

void VLArtworkView::showMenu()
{
    if (!m_menu)
        return;
    // A view with nothing on screen has an empty visible region; its whole rectangle then stands
    // in, so menuPoint() still has one to work with.
    const QRect shown = visibleRegion().isEmpty() ? rect() : visibleRegion().boundingRect();
    // Set before popup(), so that a leave event brought on by the opening menu does not end the
    // hover look.
    m_menuShowing = true;
    m_menu->popup(mapToGlobal(VLArtworkGeometry::menuPoint(size(), shown)));
}

void VLArtworkView::menuDidClose()
{
    m_menuShowing = false;
    // leaveEvent() left the hover look alone while the menu was up, so the pointer's place is
    // checked now.
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        setMouseInside(false);
}

bool VLArtworkView::canCutImage()
{
    if (m_delegate) {
        // An answer from the delegate wins over the view's own rule, even over m_editable; an
        // empty optional leaves the decision to that rule.
        if (const std::optional<bool> answer = m_delegate->artworkViewCanCutImage(this))
            return *answer;
    }
    return m_editable && !m_image.isNull();
}

bool VLArtworkView::canDeleteImage()
{
    if (m_delegate) {
        if (const std::optional<bool> answer = m_delegate->artworkViewCanDeleteImage(this))
            return *answer;
    }
    return m_editable && !m_image.isNull();
}

bool VLArtworkView::canPasteImage() const
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // Asks for the picture itself, so only data that really yields one counts, not merely a
    // promising format.
    return m_editable && data && !VLImageLoading::imageFromMimeData(*data).isNull();
}

void VLArtworkView::deleteImage()
{
    if (m_editable)
        removeImageWithAnimation();
}

void VLArtworkView::cut()
{
    if (!m_editable)
        return;
    // Copied first, because the removal empties m_image.
    copy();
    removeImageWithAnimation();
}

void VLArtworkView::copy()
{
    // The fitted picture goes to the clipboard, neither the original nor the pixmap scaled to the
    // well.
    if (!m_image.isNull())
        QApplication::clipboard()->setImage(m_image);
}

void VLArtworkView::paste()
{
    if (canPasteImage())
        setImage(VLImageLoading::imageFromMimeData(*QApplication::clipboard()->mimeData()));
}

void VLArtworkView::removeImageWithAnimation()
{
    // Both are taken before setImage() clears them: the flag decides whether there is anything to
    // animate, and the pixmap is what fades out.
    const bool hadImage = !m_image.isNull();
    const QPixmap removed = m_displayPixmap;
    setImage({});
    if (!hadImage)
        return;
    // Sent even when the duration is zero or less and nothing fades, but not for a well that was
    // already empty.
    emit disappearingAnimationPlayed();
    if (m_disappearingDuration <= 0)
        return;
    // A fade still running from an earlier removal is dropped at once, so its finished handler
    // cannot clear the pixmap set next.
    delete m_disappearing;
    m_disappearingPixmap = removed;
    m_disappearing = new QVariantAnimation(this);
    m_disappearing->setStartValue(1.0);
    m_disappearing->setEndValue(0.0);
    m_disappearing->setDuration(m_disappearingDuration);
    connect(m_disappearing, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_disappearingOpacity = value.toReal();
        update();
    });
    connect(m_disappearing, &QVariantAnimation::finished, this, [this] {
        m_disappearingPixmap = QPixmap();
        // The animation is still sending this signal, so it may not be deleted on the spot.
        // Clearing the pointer keeps the next removal from deleting it a second time.
        m_disappearing->deleteLater();
        m_disappearing = nullptr;
        update();
    });
    m_disappearing->start();
}

bool VLArtworkView::acceptsDrop(const QMimeData &data) const
{
    return m_editable && !VLImageLoading::imageFromMimeData(data).isNull();
}

// Does not ask whether the data is welcome; dropEvent() calls it only after acceptsDrop(). The
// picture is set before the delegate is told, so the delegate already finds the new one. With
// several files only the first path is reported; data without a path, such as bare image data,
// reports just the change.
void VLArtworkView::performDrop(const QMimeData &data)
{
    setImage(VLImageLoading::imageFromMimeData(data));
    if (!m_delegate)
        return;
    const QStringList paths = VLImageLoading::filePathsFromMimeData(data);
    if (!paths.isEmpty())
        m_delegate->artworkViewDidUpdateImageWithFileAtURL(this, QUrl::fromLocalFile(paths.first()));
    else
        m_delegate->artworkViewDidUpdateImage(this);
}

void VLArtworkView::setMouseInside(bool inside)
{
    if (m_mouseInside == inside)
        return;
    m_mouseInside = inside;
    update();
}

void VLArtworkView::updateDisplayPixmap()
{
    if (m_image.isNull()) {
        m_displayPixmap = QPixmap();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // The sizes are compared in device pixels. At ratio 2 a 100 by 100 well has 200 by 200 of
    // them, so a 150 by 150 picture is kept as it is and a 400 by 400 one is scaled to 200 by 200.
    const QSize wellPixels = (QSizeF(size()) * ratio).toSize();
    const QSize drawn = VLArtworkGeometry::imageRect(m_image.size(), wellPixels).size();
    if (drawn == m_image.size()) {
        m_displayPixmap = QPixmap::fromImage(m_image);
    } else {
        // Only a picture larger than the well is scaled, once per picture and size.
        m_displayPixmap =
            QPixmap::fromImage(m_image.scaled(drawn, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        ++m_displayScalingCount;
    }
    // Makes one picture pixel cover one device pixel: 200 pixels at ratio 2 take up 100 points.
    m_displayPixmap.setDevicePixelRatio(ratio);
}

void VLArtworkView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintWell(painter);
    paintOverlay(painter);
}

void VLArtworkView::paintWell(QPainter &painter) const
{
    const QSizeF wellSize = size();
    const QPainterPath outline = outlinePath(wellSize);
    const bool hasImage = !m_displayPixmap.isNull();

    // Background.
    if (!m_editable)
        painter.fillPath(outline, palette().color(QPalette::Disabled, QPalette::Window));
    else if (hasImage)
        painter.fillPath(outline, QBrush(VLTemplateImage::pixmap(QStringLiteral("TransparencyPattern"),
                                                                 QSizeF(16, 16), devicePixelRatioF())));
    else
        painter.fillPath(outline, palette().color(QPalette::Base));

    painter.save();
    // Up to restore() all drawing is cut to the rounded outline, so square pictures do not stick
    // out at the corners.
    painter.setClipPath(outline);
    const qreal ratio = devicePixelRatioF();
    auto drawClipped = [&](const QPixmap &pixmap, qreal opacity) {
        // The pixmap's size is in device pixels and the well's is not, so it is divided by the
        // ratio before centring: 200 by 100 at ratio 2 becomes 100 by 50, drawn at (10, 35) in a
        // 120 by 120 well.
        const QRect drawn = VLArtworkGeometry::imageRect((QSizeF(pixmap.size()) / ratio).toSize(), size());
        painter.setOpacity(opacity);
        painter.drawPixmap(drawn.topLeft(), pixmap);
        painter.setOpacity(1);
    };
    if (hasImage)
        drawClipped(m_displayPixmap, 1);
    // Drawn after the present picture, so a fade still running lies over one that was set
    // meanwhile.
    if (!m_disappearingPixmap.isNull())
        drawClipped(m_disappearingPixmap, m_disappearingOpacity);

    if (m_mouseInside) {
        painter.fillPath(outline, QColor(0, 0, 0, 64));
        const QSizeF arrowSize = VLTemplateImage::defaultSize(QStringLiteral("ArtworkMenuArrow"));
        const QPixmap arrow = VLTemplateImage::pixmap(QStringLiteral("ArtworkMenuArrow"), arrowSize, ratio);
        painter.drawPixmap(VLArtworkGeometry::menuArrowOrigin(size(), arrowSize.toSize()), arrow);
    }

    // Border: only the inner half of the line shows inside the clip.
    QColor border = Qt::white;
    border.setAlphaF(m_editable ? 0.4f : 0.2f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    if (m_dropHighlighted) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
        painter.drawPath(outline);
    }
    painter.restore();

    if (!hasImage && m_showMessages)
        paintHint(painter, QRectF(QPointF(0, 0), wellSize).adjusted(5, 5, -5, -5));
}

void VLArtworkView::paintHint(QPainter &painter, const QRectF &frame) const
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const QStringList lines = VLArtworkGeometry::hintLines(statusMessage());
    constexpr qreal LineSpacing = 2;
    const qreal lineHeight = metrics.height();
    // There is one gap fewer than there are lines: three lines of height 16 take 3 * 16 + 2 * 2 =
    // 52, and in a frame 100 high they start 24 below its top.
    const qreal textHeight = lines.size() * lineHeight + (lines.size() - 1) * LineSpacing;
    qreal y = frame.y() + std::floor((frame.height() - textHeight) * 0.5);
    painter.setFont(font);
    painter.setPen(isEnabled() ? palette().color(QPalette::PlaceholderText)
                               : palette().color(QPalette::Disabled, QPalette::Text));
    // Drawn as plain text: a message never reads as markup.
    for (const QString &line : lines) {
        painter.drawText(QRectF(frame.x(), y, frame.width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                         line);
        y += lineHeight + LineSpacing;
    }
}

void VLArtworkView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // deleteImage() checks m_editable itself; the key counts as handled either way and is not
        // passed on.
        deleteImage();
        return;
    case Qt::Key_Space:
        showMenu();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void VLArtworkView::mousePressEvent(QMouseEvent *event)
{
    // While the menu is showing, a press goes to QWidget instead of opening the menu a second
    // time.
    if (event->button() == Qt::LeftButton && m_editable && !m_menuShowing) {
        showMenu();
        return;
    }
    QWidget::mousePressEvent(event);
}

void VLArtworkView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Unlike the single press, a double click reaches the delegate whether or not the view is
    // editable.
    if (m_delegate)
        m_delegate->artworkViewDoubleClicked(this);
    event->accept();
}

void VLArtworkView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // In an inactive window the hover look waits; changeEvent() turns it on if the window becomes
    // active with the pointer still here.
    if (isActiveWindow() && m_editable)
        setMouseInside(true);
}

void VLArtworkView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // While the menu is up the look stays, and menuDidClose() settles it afterwards.
    if (!m_menuShowing)
        setMouseInside(false);
}

void VLArtworkView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    VLFocusScrolling::scrollControlIntoView(this);
}

void VLArtworkView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the display pixmap depends on the well's size, so m_image is not fitted again.
    updateDisplayPixmap();
}

void VLArtworkView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A window that becomes active under a resting pointer shows the hover look at once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_editable && underMouse())
        setMouseInside(true);
}

void VLArtworkView::dragEnterEvent(QDragEnterEvent *event)
{
    // After an ignored enter event Qt sends this view neither moves nor the drop of that drag.
    if (!event->mimeData() || !acceptsDrop(*event->mimeData())) {
        event->ignore();
        return;
    }
    // Asks for a copy, so that the source does not take its data away as it might after a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_dropHighlighted = true;
    update();
}

void VLArtworkView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    m_dropHighlighted = false;
    update();
}

void VLArtworkView::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the highlight is cleared here, before any of the
    // ways out.
    m_dropHighlighted = false;
    update();
    // Checked again, since the view may have stopped being editable after the drag came in.
    if (!event->mimeData() || !acceptsDrop(*event->mimeData())) {
        event->ignore();
        return;
    }
    performDrop(*event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
