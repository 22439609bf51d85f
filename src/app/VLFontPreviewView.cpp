/*
 * Draws one line of text naming a font, in that font, centred on a rounded and framed background.
 * The name and size kept in the view feed previewFont() and previewText(), which painting and the
 * font dialog share, so what is drawn and what the dialog starts from agree. A left click leads
 * through showFontPanel() to changeFont(), which updates the view first and then writes the user
 * defaults.
 */
#include "VLFontPreviewView.h"

#include "editing/VLEditorFont.h"
#include "platform/VLColorExtensions.h"
#include "platform/VLUserDefaults.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal CornerRadius = 3;

} // namespace

VLFontPreviewView::VLFontPreviewView(QWidget *parent)
    : QWidget(parent), m_fontName(QApplication::font().family()),
      m_fontSize(QApplication::font().pointSizeF()),
      m_textColor(QApplication::palette().color(QPalette::Text))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// Name and size are replaced together: an unknown family with size 20 gives the application font
// at its own size, not at 20. The user defaults are left as they are.
void VLFontPreviewView::setFontNameAndSize(const QString &fontName, double fontSize)
{
    if (VLEditorFont::isInstalledFamily(fontName) && fontSize > 0) {
        m_fontName = fontName;
        m_fontSize = fontSize;
    } else {
        m_fontName = QApplication::font().family();
        m_fontSize = QApplication::font().pointSizeF();
    }
    update();
}

void VLFontPreviewView::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void VLFontPreviewView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

QFont VLFontPreviewView::previewFont() const
{
    QFont font(m_fontName);
    font.setPointSizeF(m_fontSize);
    return font;
}

// A font "Serif" at 12 points gives "Serif 12.0"; the style "Regular" is left out in whatever case
// it is written.
QString VLFontPreviewView::previewText() const
{
    const QFont font = previewFont();
    QString displayName = font.family();
    const QString style = font.styleName();
    if (!style.isEmpty() && style.compare(QStringLiteral("Regular"), Qt::CaseInsensitive) != 0)
        displayName += QLatin1Char(' ') + style;
    // Both values go into one arg() call, so a "%2" inside a family name is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2").arg(displayName, QString::number(m_fontSize, 'f', 1));
}

void VLFontPreviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), CornerRadius, CornerRadius);
    painter.fillPath(background, m_backgroundColor);
    QPainterPath frame;
    // A pen one pixel wide is centred on its path; half a pixel inwards, the line fills whole
    // pixels and is not cut at the edge.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CornerRadius, CornerRadius);
    painter.strokePath(frame, QPen(VLColorExtensions::frameColorForView(this), 1));

    const QFont font = previewFont();
    const QString text = previewText();
    const QFontMetricsF metrics(font, this);
    // Rounded down to a whole pixel: a text 101 wide in a view 320 wide starts at 109, not 109.5.
    const qreal x = std::floor((width() - metrics.horizontalAdvance(text)) / 2);
    const qreal y = std::floor((height() - metrics.height()) / 2);
    painter.setFont(font);
    painter.setPen(m_textColor);
    // drawText() takes the baseline, so the ascent is added to the top of the line.
    painter.drawText(QPointF(x, y + metrics.ascent()), text);
}

void VLFontPreviewView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing the button outside the view cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        showFontPanel();
    QWidget::mouseReleaseEvent(event);
}

void VLFontPreviewView::showFontPanel()
{
    setFocus();
    QFontDialog dialog(previewFont(), window());
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setWindowTitle(tr("Fonts"));
    if (dialog.exec() == QDialog::Accepted)
        changeFont(dialog.selectedFont());
}

void VLFontPreviewView::changeFont(const QFont &font)
{
    // Held apart from the fields: whoever follows the keys may show them again in between the two writes.
    const QString name = font.family();
    const double size = font.pointSizeF();
    m_fontName = name;
    m_fontSize = size;
    update();
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    if (!m_fontNamePrefsKey.isEmpty())
        defaults.setObject(name, m_fontNamePrefsKey);
    if (!m_fontSizePrefsKey.isEmpty())
        defaults.setObject(float(size), m_fontSizePrefsKey);
}
