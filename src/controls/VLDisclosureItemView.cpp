/*
 * Draws a section's header, holds its detail in a clipping container and turns a click on the
 * triangle or the title into the same toggle. The toggle flips the flag and the triangle here,
 * then hands the section to the enclosing stack. The detail's full height is kept apart from the
 * section's current height, so the section can be resized while its detail keeps its size.
 */
#include "VLDisclosureItemView.h"

#include "VLDisclosureButton.h"
#include "VLDisclosureItemViewExtensions.h"
#include "VLDisclosureView.h"
#include "platform/VLColorExtensions.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int disclosureTriangleX = 5;
constexpr int disclosureTriangleSize = 13;
// 5 + 13 + 3 puts the title at x = 21.
constexpr int disclosureTitleX = disclosureTriangleX + disclosureTriangleSize + 3;

} // namespace

VLDisclosureItemView::VLDisclosureItemView(QWidget *parent)
    : QWidget(parent)
    , m_disclosureButton(new VLDisclosureButton(this))
{
    // Matches the initial value of m_detailVisible; the two must agree from the start.
    m_disclosureButton->setChecked(true);
    m_disclosureButton->setGeometry(triangleRect());
    // clicked is used rather than toggled because setDetailVisible() calls setChecked(), which
    // emits toggled and would flip the section again.
    connect(m_disclosureButton, &QAbstractButton::clicked, this, &VLDisclosureItemView::toggleDetailView);
    resize(width(), HeaderHeight);
}

void VLDisclosureItemView::setTitle(const QString &title)
{
    m_title = title;
    setAccessibleName(title);
    m_disclosureButton->setAccessibleName(title);
    update();
}

void VLDisclosureItemView::setDetailView(QWidget *detailView)
{
    // A null detail, or a second one while the first exists, is ignored.
    if (!detailView || m_detailView)
        return;
    m_detailView = detailView;
    // A detail nobody sized yet takes the size its layout asks for.
    const QSize detailSize = detailView->testAttribute(Qt::WA_Resized) ? detailView->size() : detailView->sizeHint();
    m_detailHeight = qMax(0, detailSize.height());
    // A child widget is clipped to its parent, so this container can cover part of the detail
    // without resizing it.
    m_container = new QWidget(this);
    detailView->setParent(m_container);
    resize(detailSize.width(), m_detailHeight + HeaderHeight);
    // Called directly because resize() sends no event at once when the size is unchanged or the
    // section is still hidden.
    placeDetailContainer();
    m_container->show();
    // setParent() hides a widget, so the detail has to be shown again.
    detailView->show();
}

int VLDisclosureItemView::detailHeight() const
{
    return m_detailView ? m_detailHeight : 0;
}

void VLDisclosureItemView::setDetailVisible(bool detailVisible)
{
    m_detailVisible = detailVisible;
    m_disclosureButton->setChecked(detailVisible);
}

void VLDisclosureItemView::setDrawBottomBorder(bool drawBottomBorder)
{
    m_drawBottomBorder = drawBottomBorder;
    update();
}

void VLDisclosureItemView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

QRect VLDisclosureItemView::headerRect() const
{
    return QRect(0, 0, width(), HeaderHeight);
}

QRect VLDisclosureItemView::triangleRect() const
{
    // The triangle's bottom sits floor((32 - 13) / 2) above the header's bottom.
    const int bottomGap = (HeaderHeight - disclosureTriangleSize) / 2;
    // The gap is 9, so the top is 32 - 9 - 13 = 10.
    return QRect(disclosureTriangleX, HeaderHeight - bottomGap - disclosureTriangleSize, disclosureTriangleSize,
                 disclosureTriangleSize);
}

QRect VLDisclosureItemView::titleRect() const
{
    const QFontMetrics metrics(titleFont());
    const int titleHeight = metrics.height();
    const int bottomGap = (HeaderHeight - titleHeight) / 2;
    // A section 200 wide gives the title at most 176, ending at x = 197. Below a width of 24 this
    // is negative, and the qMax below makes it zero.
    const int titleWidth = qMin(metrics.horizontalAdvance(m_title), width() - 24);
    return QRect(disclosureTitleX, HeaderHeight - bottomGap - titleHeight, qMax(0, titleWidth), titleHeight);
}

QStringList VLDisclosureItemView::searchableTerms() const
{
    return VLDisclosureItemViewExtensions::searchableTermsOfSection(m_title, m_detailView);
}

void VLDisclosureItemView::toggleDetailView()
{
    // Flipped before the stack is told, so that the stack finds the new state. Outside a stack
    // only the flag and the triangle change.
    setDetailVisible(!m_detailVisible);
    if (VLDisclosureView *stack = VLDisclosureItemViewExtensions::enclosingDisclosureView(this))
        stack->toggleDetailView(this);
}

QFont VLDisclosureItemView::titleFont() const
{
    // titleRect() and paintEvent() both take the font from here, so the area that accepts clicks
    // fits the drawn text.
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

void VLDisclosureItemView::placeDetailContainer()
{
    if (!m_container)
        return;
    // The container follows the section, so a shrinking section clips its detail from the bottom up.
    m_container->setGeometry(0, HeaderHeight, width(), qMax(0, height() - HeaderHeight));
    // The height stays m_detailHeight whatever the container's: a detail of 120 in a container of
    // 40 shows its top 40.
    m_detailView->setGeometry(0, 0, width(), m_detailHeight);
}

void VLDisclosureItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_backgroundColor.isValid())
        painter.fillRect(rect(), m_backgroundColor);
    const QRect title = titleRect();
    painter.setFont(titleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    // Shortened to the width titleRect() allows; a title that fits is drawn whole.
    const QString shown = painter.fontMetrics().elidedText(m_title, Qt::ElideRight, title.width());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (m_drawBottomBorder)
        painter.fillRect(QRect(0, height() - 1, width(), 1), VLColorExtensions::separatorColor(palette()));
}

void VLDisclosureItemView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeDetailContainer();
}

void VLDisclosureItemView::mousePressEvent(QMouseEvent *event)
{
    // An event m_titleClick does not take goes to QWidget, which ignores it so that the parent
    // gets it.
    if (!m_titleClick.press(event, titleRect()))
        QWidget::mousePressEvent(event);
}

void VLDisclosureItemView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_titleClick.release(event, titleRect()))
        toggleDetailView();
    else
        QWidget::mouseReleaseEvent(event);
}
