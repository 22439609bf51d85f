/*
 * Draws a collapsible section's header and places the detail view below it at a fixed height. A
 * click on the triangle or the title ends in the same toggle, which flips the stored state, hands
 * the change to the enclosing configurable view if there is one, and then informs the delegate.
 * The stored flag, not the widget's height, decides what is painted and reported.
 */
#include "VLExpandableView.h"

#include "VLConfigurableView.h"
#include "VLExpandableViewDelegate.h"
#include "controls/VLDisclosureButton.h"
#include "controls/VLErrorButton.h"
#include "platform/VLColorExtensions.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int expandableTriangleX = 20;
constexpr int expandableTriangleSize = 13;
constexpr int expandableErrorButtonSize = 16;
constexpr int expandableTitleX = expandableTriangleX + expandableTriangleSize + 3;

// A rectangle in the header whose bottom sits floor((30 - height) / 2) above the header's bottom.
QRect expandableHeaderItemRect(int x, int width, int height)
{
    // Integer division leaves any odd pixel above the item: for the 13-pixel triangle the gap is
    // 17 / 2 = 8, so its top is at 30 - 8 - 13 = 9.
    const int bottomGap = (VLExpandableView::HeaderHeight - height) / 2;
    return QRect(x, VLExpandableView::HeaderHeight - bottomGap - height, width, height);
}

} // namespace

VLExpandableView::VLExpandableView(QWidget *parent)
    : QWidget(parent)
    , m_disclosureButton(new VLDisclosureButton(this))
    , m_errorButton(new VLErrorButton(this))
{
    m_disclosureButton->setChecked(true);
    // Connected to clicked rather than toggled, because setDetailVisible() calls setChecked(),
    // which would otherwise start another toggle.
    connect(m_disclosureButton, &QAbstractButton::clicked, this, &VLExpandableView::toggleDetailView);
    m_errorButton->setImage(QStringLiteral("SmallWarning"));
    m_errorButton->hide();
    resize(width(), HeaderHeight);
}

void VLExpandableView::setTitle(const QString &title)
{
    m_title = title;
    m_disclosureButton->setAccessibleName(title);
    update();
}

void VLExpandableView::setDetailView(QWidget *detailView)
{
    if (detailView == m_detailView)
        return;
    // The old detail is detached, not deleted, so from here it has no parent to destroy it.
    if (m_detailView)
        m_detailView->setParent(nullptr);
    m_detailView = detailView;
    if (!detailView)
        return;
    // A size set explicitly wins over the size hint. It is read only here, and passing the same
    // widget again returns early, so a later change of its height goes unnoticed.
    const QSize detailSize = detailView->testAttribute(Qt::WA_Resized) ? detailView->size() : detailView->sizeHint();
    m_detailHeight = qMax(0, detailSize.height());
    detailView->setParent(this);
    // A 400 by 120 detail makes an open section 400 by 150; a closed one keeps its size.
    if (m_detailVisible)
        resize(detailSize.width(), m_detailHeight + HeaderHeight);
    detailView->setGeometry(0, HeaderHeight, width(), m_detailHeight);
    // Needed after setParent(), which hides the widget.
    detailView->setVisible(m_detailVisible);
    // The header's parts stay above the detail.
    m_disclosureButton->raise();
    m_errorButton->raise();
}

int VLExpandableView::detailHeight() const
{
    // The stored height outlives a detail that was removed or destroyed, hence the check.
    return m_detailView ? m_detailHeight : 0;
}

void VLExpandableView::setDetailVisible(bool detailVisible)
{
    m_detailVisible = detailVisible;
    m_disclosureButton->setChecked(detailVisible);
}

void VLExpandableView::setDrawBottomBorder(bool drawBottomBorder)
{
    m_drawBottomBorder = drawBottomBorder;
    update();
}

QRect VLExpandableView::headerRect() const
{
    return QRect(0, 0, width(), HeaderHeight);
}

QRect VLExpandableView::disclosureButtonRect() const
{
    return expandableHeaderItemRect(expandableTriangleX, expandableTriangleSize, expandableTriangleSize);
}

QRect VLExpandableView::errorButtonRect() const
{
    return expandableHeaderItemRect(width() - 36, expandableErrorButtonSize, expandableErrorButtonSize);
}

QRect VLExpandableView::textRect() const
{
    const QFontMetrics metrics(QApplication::font());
    // Stops 3 pixels short of the right edge; a very narrow section gives a negative width,
    // clamped to 0 below.
    const int titleWidth = qMin(metrics.horizontalAdvance(m_title), width() - 3 - expandableTitleX);
    return expandableHeaderItemRect(expandableTitleX, qMax(0, titleWidth), metrics.height());
}

bool VLExpandableView::shouldCollapseDetailOnLoad()
{
    // Only an explicit false collapses the section; an empty optional does not equal it.
    return m_delegate && m_delegate->expandableViewIsDetailVisible(this) == std::optional<bool>(false);
}

void VLExpandableView::toggleDetailView()
{
    // Flipped first, so the configurable view already finds the new state.
    setDetailVisible(!m_detailVisible);
    if (VLConfigurableView *configurableView = VLConfigurableView::enclosingConfigurableView(this))
        configurableView->toggleExpandableView(this);
    // A toggle the configurable view refused has put the state back; the delegate hears the state as it is.
    if (!m_delegate)
        return;
    if (m_detailVisible)
        m_delegate->expandableViewDidExpand(this);
    else
        m_delegate->expandableViewDidCollapse(this);
}

void VLExpandableView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect title = textRect();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_title, Qt::ElideRight, title.width()));
    // -1 means no line. The bottom border spans the full width and takes precedence; without it, a
    // closed section gets a line starting at the triangle, and an open one gets none.
    int lineStart = -1;
    if (m_drawBottomBorder)
        lineStart = 0;
    else if (!m_detailVisible)
        lineStart = expandableTriangleX;
    if (lineStart >= 0)
        painter.fillRect(QRect(lineStart, height() - 1, width() - lineStart, 1),
                         VLColorExtensions::separatorColor(palette()));
}

void VLExpandableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_disclosureButton->setGeometry(disclosureButtonRect());
    m_errorButton->setGeometry(errorButtonRect());
    // The height stays fixed, so a shrinking section clips its detail instead of squeezing it.
    if (m_detailView)
        m_detailView->setGeometry(0, HeaderHeight, width(), m_detailHeight);
}

void VLExpandableView::mousePressEvent(QMouseEvent *event)
{
    if (!m_headerClick.press(event, clickableRect()))
        QWidget::mousePressEvent(event);
}

void VLExpandableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_headerClick.release(event, clickableRect()))
        toggleDetailView();
    else
        QWidget::mouseReleaseEvent(event);
}

QRect VLExpandableView::clickableRect() const
{
    // The united rectangle also covers the 3-pixel gap between triangle and title.
    return textRect() | disclosureButtonRect();
}
