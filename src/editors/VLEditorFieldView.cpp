/*
 * Places a label and a control by hand, without a Qt layout. The horizontal positions follow from
 * the title width: setTitleWidth sizes the label and moves the control beside it, then stretchView
 * fits the control to the row, as it does again on each resize. Rows given the same title width
 * and offset have their controls aligned.
 */
#include "VLEditorFieldView.h"

#include "platform/VLColorExtensions.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int fieldRowInset = 20;
constexpr int itemRowHeight = 30;
constexpr int itemRowWidth = 600;

} // namespace

VLEditorFieldView *VLEditorFieldView::itemRow(const QString &title, QWidget *control, QWidget *parent)
{
    auto *row = new VLEditorFieldView(parent);
    row->resize(itemRowWidth, itemRowHeight);
    auto *label = new QLabel(title, row);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(fieldRowInset, 0, 0, itemRowHeight);
    control->setParent(row);
    // A control placed by hand has no layout to hint a size: its least height stands for it.
    const int controlHeight = std::max(control->sizeHint().height(), control->minimumHeight());
    // Centres the control vertically: one 22 high sits at y 4 in the 30 high row. Its width stays
    // 0 until stretchView sets it.
    control->setGeometry(fieldRowInset, (itemRowHeight - controlHeight) / 2, 0, controlHeight);
    row->setTitleField(label);
    row->setView(control, true);
    // Comes after the label and control are set, as both are needed here. A text 67.3 wide gives a
    // title width of 68 + 6 = 74, puts the control at 20 + 74 + 5 = 99 and stretches it to 600 -
    // 20 - 99 = 481.
    row->setTitleWidth(row->bestWidthForTitle());
    row->hide();
    return row;
}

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
    // The offset is read only past this check, so set it before the width.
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
    // The inset applies to the left end only; the line reaches the right edge either way.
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
