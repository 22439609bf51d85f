/*
 * Draws a link as one line of text and turns mouse events into hover, click and drag. The text
 * frame, not the widget's bounds, decides what counts as over the link, and setMouseInside is the
 * one place where the hover state changes. A press in the text is remembered until it becomes
 * either a click on release or a drag once the pointer has moved far enough. The URL is never
 * stored: dragging, copying, opening and building the menu each ask the delegate for it anew.
 */
#include "VLLinkTextField.h"

#include "VLLinkTextFieldDelegate.h"

#include "editing/VLPreviewLinkPolicy.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <algorithm>

namespace {

constexpr qreal DragImageMaximumWidth = 400;

QFont boldSmallFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() - 1);
    font.setBold(true);
    return font;
}

} // namespace

VLLinkTextField::VLLinkTextField(QWidget *parent) : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and the hover underline
    // would not follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void VLLinkTextField::setStringValue(const QString &value)
{
    if (value == m_stringValue)
        return;
    m_stringValue = value;
    // The size hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void VLLinkTextField::setSmallControlSize(bool small)
{
    m_small = small;
    update();
}

QRect VLLinkTextField::textFrame() const
{
    // Clipped to the widget: text 120 by 16 in a field 80 by 20 gives 80 by 16, so the empty strip
    // below the text does not react.
    const QSize text = fontMetrics().size(Qt::TextSingleLine, m_stringValue);
    return QRect(QPoint(0, 0), QSize(std::min(text.width(), width()), std::min(text.height(), height())));
}

QSize VLLinkTextField::sizeHint() const
{
    return fontMetrics().size(Qt::TextSingleLine, m_stringValue) + QSize(0, 4);
}

qreal VLLinkTextField::underlineY(const QRectF &frame) const
{
    const qreal offset = m_small ? 3.5 : 1.5;
    return frame.y() + frame.height() - offset;
}

void VLLinkTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = palette().color(foregroundRole());
    painter.setPen(color);
    const QString shown = fontMetrics().elidedText(m_stringValue, Qt::ElideMiddle, width());
    // One line high from the top, like textFrame, so that the text is drawn where the hit tests
    // expect it.
    const QRectF frame(0, 0, width(), fontMetrics().height());
    painter.drawText(frame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (m_mouseInside) {
        const qreal y = underlineY(frame);
        // Measured on the elided text, so the underline ends with what is visible.
        const qreal length = std::min<qreal>(frame.width(), fontMetrics().horizontalAdvance(shown));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.left() + length, y));
    }
}

void VLLinkTextField::setMouseInside(bool inside)
{
    // Moves arrive continuously; this lets through only real crossings, so the delegate is told
    // once for each.
    if (inside == m_mouseInside)
        return;
    m_mouseInside = inside;
    setCursor(inside ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
    if (!m_delegate)
        return;
    if (inside)
        m_delegate->linkTextFieldMouseDidEnter(this);
    else
        m_delegate->linkTextFieldMouseDidExit(this);
}

QUrl VLLinkTextField::externalURL() const
{
    // The delegate takes a non-const field, hence the cast in this const method.
    return m_delegate && m_delegate->suppliesExternalURL()
               ? m_delegate->linkTextFieldExternalURL(const_cast<VLLinkTextField *>(this))
               : QUrl();
}

void VLLinkTextField::mousePressEvent(QMouseEvent *event)
{
    // Any press outside the text or with another button clears the flag, so an earlier press
    // cannot turn into a click or a drag.
    m_pressedInText = event->button() == Qt::LeftButton && textFrame().contains(event->position().toPoint());
    m_pressPosition = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void VLLinkTextField::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    setMouseInside(textFrame().contains(position));
    if (!(event->buttons() & Qt::LeftButton) || !m_pressedInText)
        return;
    // The distance is the sum of both axes: 3 right and 4 down counts as 7.
    if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Spends the press before the drag starts: the release is then no click, and further moves
    // start no second drag. This holds even when there is no URL to drag.
    m_pressedInText = false;
    const QUrl url = externalURL();
    if (url.isValid() && !url.isEmpty())
        startDrag(url);
}

void VLLinkTextField::mouseReleaseEvent(QMouseEvent *event)
{
    // Both ends of the click must lie in the text; releasing elsewhere cancels it. The flag is
    // read here before it is cleared below.
    const bool click = m_pressedInText && event->button() == Qt::LeftButton &&
                       textFrame().contains(event->position().toPoint());
    m_pressedInText = false;
    if (click)
        emit activated();
}

void VLLinkTextField::leaveEvent(QEvent *event)
{
    // No move event reports the pointer once it is outside the widget, so the hover state has to
    // end here.
    setMouseInside(false);
    QWidget::leaveEvent(event);
}

QSize VLLinkTextField::dragImageSize(const QSizeF &textSize)
{
    // Text 95.2 by 30 gives 106 by 34; text 500 wide is held at 400. Rounding up keeps a fraction
    // of a pixel from cutting the text.
    return QSize(int(std::ceil(std::min(textSize.width() + 10, DragImageMaximumWidth))),
                 int(std::ceil(textSize.height() + 4)));
}

QImage VLLinkTextField::dragImage(const QUrl &url) const
{
    const QFont titleFont = boldSmallFont();
    const QFont addressFont = QApplication::font();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF addressMetrics(addressFont);
    const QString address = url.toString();
    // Two lines, title above address: the wider one sets the width and both heights add up.
    const QSizeF text(
        std::max(titleMetrics.horizontalAdvance(m_stringValue), addressMetrics.horizontalAdvance(address)),
        titleMetrics.height() + addressMetrics.height());
    const QSize size = dragImageSize(text);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined pixels; the corners outside the rounded shape must be transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(image.rect()), 5, 5);
    painter.fillPath(rounded, QColor::fromRgbF(0.75, 0.75, 0.75));
    // Takes back the margins that dragImageSize added, 5 at each side and 2 above and below. At
    // the width limit the lines no longer fit and are elided.
    const QRectF textRect = QRectF(image.rect()).adjusted(5, 2, -5, -2);
    const auto drawLines = [&](const QColor &color, qreal lift) {
        painter.setPen(color);
        const QRectF rect = textRect.translated(0, -lift);
        painter.setFont(titleFont);
        painter.drawText(QRectF(rect.topLeft(), QSizeF(rect.width(), titleMetrics.height())), Qt::AlignLeft,
                         titleMetrics.elidedText(m_stringValue, Qt::ElideRight, rect.width()));
        painter.setFont(addressFont);
        painter.drawText(
            QRectF(rect.left(), rect.top() + titleMetrics.height(), rect.width(), addressMetrics.height()),
            Qt::AlignLeft, addressMetrics.elidedText(address, Qt::ElideRight, rect.width()));
    };
    drawLines(QColor::fromRgbF(0.85, 0.85, 0.85), 0);
    // The dark text goes over the light copy and one pixel higher, which leaves a light edge
    // beneath the letters. The reverse order would cover the dark text.
    drawLines(QColor::fromRgbF(0.2, 0.2, 0.2), 1);
    return image;
}

void VLLinkTextField::startDrag(const QUrl &url)
{
    // Created on the heap because Qt deletes the drag when it is over; the drag in turn owns the
    // mime data.
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setUrls({url});
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(dragImage(url)));
    drag->setHotSpot(QPoint(0, 0));
    // Blocks until the drop or its cancellation. Only a link is offered to the target, neither a
    // copy nor a move.
    drag->exec(Qt::LinkAction);
}

QMenu *VLLinkTextField::makeMenu()
{
    if (!m_delegate || !m_delegate->suppliesExternalURL())
        return nullptr;
    // Read when the menu is built, to enable its actions; the actions ask for the URL again when
    // chosen.
    const bool hasURL = !externalURL().isEmpty();
    auto *menu = new QMenu(this);
    menu->addAction(tr("Copy Link"), this, &VLLinkTextField::copyLink)->setEnabled(hasURL);
    menu->addAction(tr("Open Link"), this, &VLLinkTextField::openLink)->setEnabled(hasURL);
    return menu;
}

void VLLinkTextField::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeMenu();
    if (!menu)
        return;
    // popup returns at once, so the menu has to delete itself; otherwise each right click would
    // leave one more child on the field.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void VLLinkTextField::copyLink()
{
    const QUrl url = externalURL();
    if (url.isEmpty())
        return;
    auto *data = new QMimeData;
    // Set both as a URL and as text, so that it can also be pasted where only text is accepted.
    data->setUrls({url});
    data->setText(url.toString());
    QGuiApplication::clipboard()->setMimeData(data);
}

void VLLinkTextField::openLink()
{
    VLPreviewLinkPolicy::openLink(externalURL());
}
