#include "VLEditorFieldView.h"

#include "platform/VLColorExtensions.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

constexpr int fieldRowInset = 20;

} // namespace

VLEditorFieldView::VLEditorFieldView(QWidget *parent)
    : QWidget(parent)
{
}

void VLEditorFieldView::setTitleField(QLabel *titleField)
{
    m_titleField = titleField;
    if (!titleField)
        return;
    QPalette labelPalette = titleField->palette();
    labelPalette.setColor(QPalette::WindowText, labelPalette.color(QPalette::PlaceholderText));
    titleField->setPalette(labelPalette);
}

void VLEditorFieldView::setView(QWidget *view, bool stretches)
{
    m_view = view;
    m_viewStretches = stretches;
}

void VLEditorFieldView::setTitleWidth(int titleWidth)
{
    if (titleWidth == m_titleWidth)
        return;
    m_titleWidth = titleWidth;
    if (!m_titleField)
        return;
    m_titleField->resize(titleWidth, m_titleField->height());
    if (m_view) {
        m_view->move(m_titleField->x() + titleWidth + 5 + m_viewOffset, m_view->y());
        stretchView();
    }
}

void VLEditorFieldView::setDrawFullWidthBorder(bool drawFullWidthBorder)
{
    m_drawFullWidthBorder = drawFullWidthBorder;
    update();
}

int VLEditorFieldView::bestWidthForTitle() const
{
    if (!m_titleField)
        return 6;
    const QFontMetricsF metrics(m_titleField->font());
    return int(std::ceil(metrics.horizontalAdvance(m_titleField->text()))) + 6;
}

void VLEditorFieldView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int left = m_drawFullWidthBorder ? 0 : fieldRowInset;
    painter.fillRect(QRect(left, height() - 1, width() - left, 1), VLColorExtensions::separatorColor(palette()));
}

void VLEditorFieldView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    stretchView();
}

void VLEditorFieldView::stretchView()
{
    if (m_view && m_viewStretches)
        m_view->resize(width() - fieldRowInset - m_view->x(), m_view->height());
}
