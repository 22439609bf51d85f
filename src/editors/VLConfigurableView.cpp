/*
 * Stacks rows from the data source above a stretchy view and keeps the window's least size and
 * frame in step with them. Loading decides which child widgets are shown and sums their heights
 * into m_contentMinSize; layout then places whatever is shown, in child order. Toggling a section
 * animates rows and window together, and while that animation runs, resize and show events leave
 * the geometry to it. The constructor posts a first load and layout, which the event handler skips
 * if setDataSource() or reloadViews() has done the work by then.
 */
#include "VLConfigurableView.h"

#include "VLConfigurableViewDataSource.h"
#include "VLEditorFieldView.h"
#include "VLExpandableView.h"
#include "controls/VLWindowDrawingSuspension.h"
#include "controls/VLWindowFrameFitting.h"
#include "platform/VLNotificationCenter.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSet>

namespace {

// No start value is set, so the movement begins at the geometry the target has when the animation
// starts. The target is the parent only until a group takes the animation over; it then goes with
// the group.
QPropertyAnimation *configurableViewAnimation(QWidget *target, const QVariant &endFrame)
{
    auto *animation = new QPropertyAnimation(target, "geometry");
    animation->setDuration(VLConfigurableView::AnimationDuration);
    animation->setEndValue(endFrame);
    return animation;
}

} // namespace

VLConfigurableView::VLConfigurableView(QWidget *parent)
    : QWidget(parent)
{
    requestPendingWork();
}

VLConfigurableView::~VLConfigurableView()
{
    if (m_animation) {
        // Deleting a running animation reports a last state change; without this the handler would
        // run on a view that is being destroyed.
        m_animation->disconnect(this);
        delete m_animation;
    }
}

VLConfigurableView *VLConfigurableView::enclosingConfigurableView(const QWidget *widget)
{
    for (QWidget *ancestor = widget ? widget->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *configurableView = qobject_cast<VLConfigurableView *>(ancestor))
            return configurableView;
    }
    return nullptr;
}

// With a null data source no rows are found, so the load hides every row and leaves only the
// stretchy view.
void VLConfigurableView::setDataSource(VLConfigurableViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    m_needsReload = true;
    loadItemViews();
    layoutItemViews();
}

void VLConfigurableView::setStretchyView(QWidget *stretchyView)
{
    // The former stretchy view is hidden, not deleted, and stays a child of this view unless
    // someone moves it.
    if (m_stretchyView && m_stretchyView != stretchyView)
        m_stretchyView->hide();
    m_stretchyView = stretchyView;
    if (stretchyView) {
        stretchyView->setParent(this);
        stretchyView->show();
    }
}

QList<QWidget *> VLConfigurableView::visibleViews() const
{
    QList<QWidget *> views = stackedViews();
    views.removeOne(m_stretchyView.data());
    return views;
}

void VLConfigurableView::reloadViews()
{
    loadItemViews();
    layoutItemViews();
    update();
}

QList<QWidget *> VLConfigurableView::getVisibleViews()
{
    QList<QWidget *> views;
    if (!m_dataSource)
        return views;
    // A view returned for two identifiers keeps its first place; twice in the list, its height
    // would be counted twice in the least size.
    QSet<QWidget *> seen;
    for (const QString &identifier : m_dataSource->configurableViewVisibleViewIdentifiers(this)) {
        QWidget *view = m_dataSource->configurableViewViewForIdentifier(this, identifier);
        if (view && !seen.contains(view)) {
            seen.insert(view);
            views.append(view);
        }
    }
    return views;
}

QList<QWidget *> VLConfigurableView::stackedViews() const
{
    QList<QWidget *> views;
    for (QObject *child : children()) {
        auto *view = qobject_cast<QWidget *>(child);
        // isHidden() is the view's own flag, so rows count even before the window is on screen,
        // when isVisible() would still be false.
        if (view && !view->isHidden())
            views.append(view);
    }
    return views;
}

// Shows the data source's rows, hides the others and works out the least size. With a stretchy
// minimum of 100 and rows of 40 and 60 the least height is 200; if the second row folds away a
// detail of 20 on load, it is 180.
void VLConfigurableView::loadItemViews()
{
    m_needsReload = false;
    m_needsLayout = true;
    m_contentMinSize = QSize(m_windowMinWidth, m_stretchyViewMinHeight);
    {
        // In force until the end of this block, so it covers the hiding, reparenting and
        // reordering but not the window's resize.
        const VLWindowDrawingSuspension suspension(this);
        const QList<QWidget *> views = getVisibleViews();
        // Rows not shown stay ours, hidden, so the data source can hand them back later.
        for (QWidget *shown : stackedViews()) {
            if (shown != m_stretchyView && !views.contains(shown))
                shown->hide();
        }
        for (QWidget *view : views) {
            if (view != m_stretchyView) {
                m_contentMinSize.rheight() += view->height();
                auto *section = qobject_cast<VLExpandableView *>(view);
                if (section && section->detailVisible() && section->shouldCollapseDetailOnLoad()) {
                    section->resize(section->width(), section->height() - section->detailHeight());
                    if (section->detailView())
                        section->detailView()->hide();
                    section->setDetailVisible(false);
                    m_contentMinSize.rheight() -= section->detailHeight();
                }
            }
            // Changing the parent hides a widget, so it is done only when needed and always before
            // show().
            if (view->parentWidget() != this)
                view->setParent(this);
            view->show();
        }
        // raise() moves a widget to the end of its parent's children. Raising the rows in order,
        // then the stretchy view, gives stackedViews() the order that layout and animation rely
        // on.
        for (QWidget *view : views)
            view->raise();
        if (m_stretchyView)
            m_stretchyView->raise();
    }

    // Comes before the resize because Qt holds a window to its minimum size: a window that should
    // shrink would otherwise stop at the old, larger one.
    applyMinimumSizeToWindow();
    const QRect frame = windowFrameForContentHeight(currentContentSize().height());
    if (!frame.isNull())
        window()->setGeometry(frame);
    applyMinimumSizeToWindow();
}

void VLConfigurableView::layoutItemViews()
{
    m_needsLayout = false;
    const QList<QWidget *> views = stackedViews();
    int rowsHeight = 0;
    for (const QWidget *view : views) {
        if (view != m_stretchyView)
            rowsHeight += view->height();
    }
    // With a height of 500 and rows adding up to 300 the stretchy view gets 200; with a minimum of
    // 250 it gets 250 and the last 50 fall below the edge.
    const int stretchyHeight = qMax(height() - rowsHeight, m_stretchyViewMinHeight);

    // Top down from the top edge: when the rows and the stretchy view need more than the view has (a
    // screen smaller than the rows), the bottom is cut rather than the first rows.
    int y = 0;
    int uniformTitleWidth = 0;
    for (QWidget *view : views) {
        const int viewHeight = view == m_stretchyView ? stretchyHeight : view->height();
        view->setGeometry(0, y, width(), viewHeight);
        y += viewHeight;
        if (auto *fieldRow = qobject_cast<VLEditorFieldView *>(view)) {
            if (m_makeFieldLabelsUniform)
                uniformTitleWidth = qMax(uniformTitleWidth, fieldRow->bestWidthForTitle());
            else
                fieldRow->setTitleWidth(fieldRow->bestWidthForTitle());
        }
    }
    // The widest title is known only after all rows were visited, so the shared width needs a
    // second pass.
    if (m_makeFieldLabelsUniform) {
        for (QWidget *view : views) {
            if (auto *fieldRow = qobject_cast<VLEditorFieldView *>(view))
                fieldRow->setTitleWidth(uniformTitleWidth);
        }
    }
    VLNotificationCenter::defaultCenter().postNotification(VLConfigurableViewDidCompleteLayoutNotification, this);
}

void VLConfigurableView::toggleExpandableView(VLExpandableView *expandableView)
{
    if (!expandableView)
        return;
    // A toggle during an animation is refused by flipping the section's flag back, so the flag
    // again agrees with the running movement.
    if (isAnimating()) {
        expandableView->setDetailVisible(!expandableView->detailVisible());
        return;
    }
    // A layout still pending from a posted request would otherwise place the rows in the middle of
    // the animation.
    m_needsLayout = false;
    // The flag already holds the new state. A row of 30 with a detail of 80 goes to 110 when it
    // opens, and from 110 back to 30 when it closes.
    const int delta = expandableView->detailVisible() ? expandableView->detailHeight() : -expandableView->detailHeight();
    // An opening detail is shown from the start, a closing one is hidden only in
    // animationDidEnd(), so that it can be seen moving both ways.
    if (expandableView->detailVisible() && expandableView->detailView())
        expandableView->detailView()->show();

    const QList<QWidget *> views = stackedViews();
    auto endHeight = [&](const QWidget *view) {
        return view == expandableView ? view->height() + delta : view->height();
    };
    int rowsHeight = 0;
    for (const QWidget *view : views) {
        if (view != m_stretchyView)
            rowsHeight += endHeight(view);
    }
    const int stretchyHeight = qMax(0, height() - rowsHeight);

    m_animation = new QParallelAnimationGroup(this);
    int summedHeight = 0;
    for (QWidget *view : views) {
        const int viewHeight = view == m_stretchyView ? stretchyHeight : endHeight(view);
        m_animation->addAnimation(configurableViewAnimation(view, QRect(0, summedHeight, width(), viewHeight)));
        summedHeight += viewHeight;
    }

    m_contentMinSize.rheight() += delta;
    // A larger least size would make the window jump to it at once: it is set when the window has grown.
    if (delta < 0)
        applyMinimumSizeToWindow();
    // A null frame means the window has room enough, and only the rows move. Otherwise the window
    // joins the same group and runs in step with them.
    const QRect frame = windowFrameForContentHeight(summedHeight);
    if (!frame.isNull())
        m_animation->addAnimation(configurableViewAnimation(window(), frame));

    m_animatingView = expandableView;
    // Stopped is reported both at the natural end and after an early stop; the time reached tells
    // them apart.
    connect(m_animation, &QAbstractAnimation::stateChanged, this,
            [this](QAbstractAnimation::State newState, QAbstractAnimation::State) {
                if (newState != QAbstractAnimation::Stopped)
                    return;
                const bool reachedEnd = m_animation->currentTime() >= m_animation->totalDuration();
                // The animation is still sending this signal, so it cannot be deleted directly.
                // The pointer is cleared before the handlers run, so that isAnimating() is false
                // while they lay out.
                m_animation->deleteLater();
                m_animation = nullptr;
                VLExpandableView *section = m_animatingView;
                m_animatingView = nullptr;
                if (reachedEnd)
                    animationDidEnd(section);
                else
                    animationDidStop(section);
            });
    m_animation->start();
}

bool VLConfigurableView::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Cleared before the work, so that a request made during it can post a new event.
        // Reloading comes first because it marks the layout as needed.
        m_pendingWorkPosted = false;
        if (m_needsReload)
            loadItemViews();
        if (m_needsLayout)
            layoutItemViews();
    }
    return QWidget::event(event);
}

void VLConfigurableView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
}

void VLConfigurableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The animation resizes the window step by step; a layout at each step would overwrite the
    // rows' animated geometry.
    if (!isAnimating())
        layoutItemViews();
}

void VLConfigurableView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!isAnimating())
        layoutItemViews();
}

// If the window's layout needs 620 by 480 and the view's minimum is 600 by 400, the extra is 20 by
// 80. Without a layout the present sizes are compared instead.
QSize VLConfigurableView::windowExtra() const
{
    QWidget *editorWindow = window();
    if (editorWindow == this)
        return QSize(0, 0);
    QLayout *layout = editorWindow->layout();
    if (!layout)
        return editorWindow->size() - size();
    // Taken from the least sizes, so that it holds whether or not the window's layout has placed the view.
    return layout->totalMinimumSize() - minimumSize();
}

QSize VLConfigurableView::currentContentSize() const
{
    return window() == this ? size() : window()->size() - windowExtra();
}

void VLConfigurableView::applyMinimumSizeToWindow()
{
    QSize minimum = m_contentMinSize;
    // The least size never passes the screen, so a window whose rows do not fit still fits on it.
    const QRect available = VLWindowFrameFitting::availableArea(window());
    if (!available.isEmpty()) {
        // The title bar and borders need room too. On 800 available pixels, with 30 for the frame
        // and 80 for the window's extra, the view's least height is at most 690.
        const QSize frameExtra = window()->frameGeometry().size() - window()->size();
        minimum = minimum.boundedTo(available.size() - frameExtra - windowExtra());
    }
    setMinimumSize(minimum);
    if (window() != this)
        window()->setMinimumSize(minimum + windowExtra());
}

// Without keepWindowAtMinimumHeight the window only grows, each direction by itself: content of
// 600 by 300 with a least size of 500 by 420 gives 600 by 420. With it, the height is the least
// height even when the window has to shrink.
QRect VLConfigurableView::windowFrameForContentHeight(int contentHeight) const
{
    const int contentWidth = currentContentSize().width();
    QSize target;
    if (m_keepWindowAtMinimumHeight)
        target = QSize(qMax(contentWidth, m_contentMinSize.width()), m_contentMinSize.height());
    else if (contentWidth < m_contentMinSize.width() || contentHeight < m_contentMinSize.height())
        target = QSize(qMax(contentWidth, m_contentMinSize.width()), qMax(contentHeight, m_contentMinSize.height()));
    else
        return QRect();
    return VLWindowFrameFitting::geometryKeepingTopEdge(window(), target + windowExtra());
}

// One event at a time is enough, since event() does all pending work at once. Posting lets the
// constructor return before any data source is asked.
void VLConfigurableView::requestPendingWork()
{
    if (!m_pendingWorkPosted) {
        m_pendingWorkPosted = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
}

void VLConfigurableView::animationDidEnd(VLExpandableView *expandableView)
{
    if (expandableView && !expandableView->detailVisible() && expandableView->detailView())
        expandableView->detailView()->hide();
    // The larger least size of an opened section was held back while the window grew, and is set
    // here.
    applyMinimumSizeToWindow();
    layoutItemViews();
}

void VLConfigurableView::animationDidStop(VLExpandableView *expandableView)
{
    // After an early stop the section may have been opening or closing, so its detail view is set
    // from the flag in either direction.
    if (expandableView && expandableView->detailView())
        expandableView->detailView()->setHidden(!expandableView->detailVisible());
    layoutItemViews();
}
