/*
 * Shows or hides a warning icon according to the error it is given, and swaps in a darkened icon
 * under the pointer. setImage decides from the name whether the image has a rollover, renders it
 * and then updates the tracking flag. The enter, leave and activation handlers only choose between
 * the two images already rendered.
 */
#include "VLErrorButton.h"

#include "controls/VLTemplateImage.h"
#include "platform/VLImageExtensions.h"

#include <QEnterEvent>
#include <QIcon>
#include <QTextDocument>

namespace {

constexpr QSize ErrorButtonImageSize(16, 16);

// The test is case-sensitive and looks only at the end of the name, so "WarningTemplate" counts as
// a template.
bool isTemplateImageName(const QString &name)
{
    return name.endsWith(QLatin1String("Template"));
}

} // namespace

const QString VLErrorButton::DefaultImageName = QStringLiteral("WarningTemplate");

VLErrorButton::VLErrorButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(ErrorButtonImageSize);
    setAccessibleName(tr("Error Information"));
    setAccessibleDescription(tr("Click to see more information about this error."));
    // The field beside the button keeps its place while the button comes and goes.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    setImage(DefaultImageName);
    setVisible(false);
}

void VLErrorButton::setError(const VLError &error)
{
    m_error = error;
    // Descriptions quote feed data; as rich text the tooltip shows them literally and still wraps.
    setToolTip(error.isNull() ? QString()
                              : Qt::convertFromPlainText(error.localizedDescription(), Qt::WhiteSpaceNormal));
    setVisible(!error.isNull());
}

void VLErrorButton::setImage(const QString &imageName)
{
    m_imageName = imageName;
    m_useRolloverImage = !isTemplateImageName(imageName);
    renderImages();
    // Must follow renderImages, which still reads the tracking flag of the previous image. On a
    // change from a rollover image to a template under the pointer, this call puts the original
    // image back.
    updateTrackingAreas();
}

void VLErrorButton::renderImages()
{
    const qreal ratio = devicePixelRatioF();
    const QPixmap pixmap = m_useRolloverImage
                               ? VLTemplateImage::pixmap(m_imageName, ErrorButtonImageSize, ratio)
                               : VLTemplateImage::pixmap(m_imageName, ErrorButtonImageSize,
                                                         palette().color(QPalette::ButtonText), ratio);
    m_originalImage = pixmap.toImage();
    // Cleared first, so that a template image does not keep the rollover of the image before it.
    m_rolloverImage = QImage();
    updateRolloverImage();
    showImage(m_tracksRollover && underMouse() && isActiveWindow() ? m_rolloverImage : m_originalImage);
}

void VLErrorButton::updateRolloverImage()
{
    if (!m_useRolloverImage)
        return;
    // Lays black at a quarter opacity over the original image.
    m_rolloverImage =
        VLImageExtensions::imageWithColorOverlay(m_originalImage, QColor::fromRgbF(0, 0, 0, 0.25));
}

void VLErrorButton::updateTrackingAreas()
{
    m_tracksRollover = m_useRolloverImage;
    if (!m_tracksRollover)
        showImage(m_originalImage);
}

void VLErrorButton::showImage(const QImage &image)
{
    setIcon(QIcon(QPixmap::fromImage(image)));
}

void VLErrorButton::enterEvent(QEnterEvent *event)
{
    QToolButton::enterEvent(event);
    // Entering an inactive window's button changes nothing; if the window becomes active with the
    // pointer still there, changeEvent shows the rollover.
    if (m_tracksRollover && isActiveWindow())
        showImage(m_rolloverImage);
}

void VLErrorButton::leaveEvent(QEvent *event)
{
    QToolButton::leaveEvent(event);
    if (m_tracksRollover)
        showImage(m_originalImage);
}

void VLErrorButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        // The rollover shows only in the active window.
        if (m_tracksRollover)
            showImage(isActiveWindow() && underMouse() ? m_rolloverImage : m_originalImage);
        break;
    case QEvent::PaletteChange:
        // Only a template is drawn in the palette's text colour and needs rendering again; an
        // image in its own colours does not depend on the palette.
        if (!m_useRolloverImage)
            renderImages();
        break;
    default:
        break;
    }
}
