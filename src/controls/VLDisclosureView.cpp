/*
 * Stacks collapsible sections taken from a data source, remembers their expanded state and
 * animates each toggle. A reload runs loadItemViews, which settles which children are shown and in
 * what order, then layoutItemViews, which places them by their own heights. Pending work waits for
 * a posted LayoutRequest event or for the stack to be shown, whichever comes first. While
 * m_animation is set, layoutItemViews returns at once, and the handlers that run when the
 * animation stops settle the final geometry. The child order doubles as the display order, so
 * raising a child changes the order of the sections.
 */
#include "VLDisclosureView.h"

#include "VLDisclosureItemView.h"
#include "VLDisclosureItemViewExtensions.h"
#include "VLDisclosureViewDataSource.h"
#include "VLWindowDrawingSuspension.h"
#include "platform/VLUserDefaults.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSet>

namespace {

// No start value is set, so each animation begins from the value the property has when it starts.
QPropertyAnimation *disclosureAnimation(QWidget *target, const QByteArray &property, const QVariant &endValue)
{
    auto *animation = new QPropertyAnimation(target, property);
    animation->setDuration(VLDisclosureView::AnimationDuration);
    animation->setEndValue(endValue);
    return animation;
}

} // namespace

VLDisclosureView::VLDisclosureView(QWidget *parent)
    : QWidget(parent)
    , m_lighterColor(palette().color(QPalette::Base))
    , m_darkerColor(palette().color(QPalette::AlternateBase))
    , m_stretchyView(new QWidget(this))
{
    m_stretchyView->setGeometry(rect());
    requestPendingWork();
}

VLDisclosureView::~VLDisclosureView()
{
    // Deleting a running animation still emits stateChanged. Disconnecting first keeps the handler
    // from running on a half-destroyed stack.
    if (m_animation) {
        m_animation->disconnect(this);
        delete m_animation;
    }
}

void VLDisclosureView::setDataSource(VLDisclosureViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    m_needsReload = true;
    requestPendingWork();
}

void VLDisclosureView::setAutosaveName(const QString &autosaveName)
{
    m_autosaveName = autosaveName;
    // An empty name drops the store, and from then on every section counts as expanded. Nothing is
    // reloaded here, so the new name affects the sections only at the next load.
    if (autosaveName.isEmpty())
        m_expandedState.reset();
    else
        m_expandedState.emplace(VLUserDefaults::standardUserDefaults(), autosaveName);
}

QList<VLDisclosureItemView *> VLDisclosureView::itemViews() const
{
    QList<VLDisclosureItemView *> sections;
    for (QObject *child : children()) {
        // The stretchy view is a plain QWidget, so the cast leaves it out. isHidden tests for a
        // section that was itself hidden, so the list is also right while the stack is not on
        // screen.
        auto *section = qobject_cast<VLDisclosureItemView *>(child);
        if (section && !section->isHidden())
            sections.append(section);
    }
    return sections;
}

void VLDisclosureView::reloadItems()
{
    loadItemViews();
    layoutItemViews();
    update();
}

void VLDisclosureView::loadItemViews()
{
    m_needsReload = false;
    // Every load makes the old geometry stale. A caller that loads without laying out leaves this
    // set for the next performPendingWork.
    m_needsLayout = true;
    const VLWindowDrawingSuspension suspension(this);

    // Nulls and repeats from the data source are passed over; the first place of a section counts.
    QList<VLDisclosureItemView *> sections;
    if (m_dataSource) {
        QSet<VLDisclosureItemView *> seen;
        for (VLDisclosureItemView *section : m_dataSource->visibleItemViewsForDisclosureView(this)) {
            if (section && !seen.contains(section)) {
                seen.insert(section);
                sections.append(section);
            }
        }
    }

    // Sections not shown stay ours but hidden, so the data source can hand them back later.
    for (VLDisclosureItemView *shown : itemViews()) {
        if (!sections.contains(shown))
            shown->hide();
    }

    for (qsizetype position = 0; position < sections.size(); ++position) {
        VLDisclosureItemView *section = sections.at(position);
        // Loading only collapses and does not expand. A section 120 high with a detail of 90 that
        // is stored as collapsed shrinks to 30 here, because layoutItemViews takes section heights
        // as they are.
        if (!itemPrefsIsExpanded(section) && section->detailVisible()) {
            section->resize(section->width(), section->height() - section->detailHeight());
            if (section->detailView())
                section->detailView()->hide();
            section->setDetailVisible(false);
        }
        if (section->parentWidget() != this)
            section->setParent(this);
        // setParent hides a widget, so show must come after it. It also brings back sections
        // hidden by an earlier load.
        section->show();
        // Positions count from 0, so three sections get lighter, darker, lighter, and the area
        // below gets darker. The last section draws no bottom border.
        section->setBackgroundColor(position % 2 == 1 ? m_darkerColor : m_lighterColor);
        section->setDrawBottomBorder(position + 1 < sections.size());
    }

    // raise moves a widget to the end of its parent's child list. Raising the sections in display
    // order therefore makes itemViews return them top to bottom, whatever order they were added
    // in.
    for (VLDisclosureItemView *section : sections)
        section->raise();
    m_stretchyView->raise();

    // The area below the last section continues the alternation.
    const QColor below = sections.size() % 2 == 1 ? m_darkerColor : m_lighterColor;
    QPalette stackPalette = palette();
    stackPalette.setColor(QPalette::Window, below);
    setPalette(stackPalette);
    if (QAbstractScrollArea *scrollArea = VLDisclosureItemViewExtensions::enclosingScrollArea(this)) {
        QWidget *viewport = scrollArea->viewport();
        QPalette viewportPalette = viewport->palette();
        viewportPalette.setColor(viewport->backgroundRole(), below);
        viewport->setPalette(viewportPalette);
        viewport->setAutoFillBackground(true);
    }
}

void VLDisclosureView::layoutItemViews()
{
    // The animation is moving the same widgets. Returning before the flag is cleared keeps the
    // layout marked as needed.
    if (isAnimating())
        return;
    m_needsLayout = false;
    const QRect visible = scrollAreaVisibleRect();
    const int width = visibleWidth();
    const VLWindowDrawingSuspension suspension(this);

    const QList<VLDisclosureItemView *> sections = itemViews();
    int total = 0;
    for (const VLDisclosureItemView *section : sections)
        total += section->height();

    int stretchyHeight = 0;
    int bottom = total;
    // Sections of 100 and 150 in a viewport 400 high leave 150 for the stretchy view and a stack
    // 400 high. With a total of 500 the stack is 500 high and the stretchy view gets no height.
    if (total <= visible.height()) {
        stretchyHeight = visible.height() - total;
        bottom = visible.height();
    }
    resizeStack(bottom);

    m_stretchyView->setGeometry(visible.x(), visible.y() + bottom - stretchyHeight, width, stretchyHeight);
    bottom -= stretchyHeight;
    // Placement runs upwards from the bottom edge. In the example of 100 and 150, bottom is 250
    // once the stretchy view is placed, so the last section starts at 100 and the first at 0.
    for (auto section = sections.crbegin(); section != sections.crend(); ++section) {
        const int height = (*section)->height();
        (*section)->setGeometry(visible.x(), visible.y() + bottom - height, width, height);
        bottom -= height;
    }
    update();
}

int VLDisclosureView::bestHeight() const
{
    // A collapsed section 30 high with a detail of 90 counts as 120, the same as when it is
    // expanded.
    int height = 0;
    for (const VLDisclosureItemView *section : itemViews())
        height += section->height() + (section->detailVisible() ? 0 : section->detailHeight());
    return height;
}

void VLDisclosureView::toggleDetailView(VLDisclosureItemView *itemView)
{
    if (!itemView)
        return;
    // Only one toggle is animated at a time. The section has already flipped, so a toggle during
    // an animation is undone and the stored state stays untouched.
    if (isAnimating()) {
        itemView->setDetailVisible(!itemView->detailVisible());
        return;
    }
    setItemPrefsIsExpanded(itemView);
    m_needsLayout = false;

    // detailVisible already holds the new state while the height is still the old one. With a
    // detail of 90, expanding takes 30 to 120 and collapsing takes 120 to 30.
    const int delta = itemView->detailVisible() ? itemView->detailHeight() : -itemView->detailHeight();
    const int newHeight = itemView->height() + delta;
    // An expanding detail must be visible while it is uncovered. A collapsing one is hidden only
    // in animationDidEnd, so it stays in view while the section closes.
    if (itemView->detailVisible() && itemView->detailView())
        itemView->detailView()->show();

    const QRect visible = scrollAreaVisibleRect();
    const int width = visibleWidth();
    const QList<VLDisclosureItemView *> sections = itemViews();
    int total = 0;
    for (const VLDisclosureItemView *section : sections)
        total += section == itemView ? newHeight : section->height();

    int stretchyHeight = 0;
    int endHeight = total;
    // When the sections fit, the stack keeps its height during the animation and the stretchy view
    // takes up the rest. With a stack of 600, a viewport of 400 and a new total of 350, the
    // stretchy view grows to 250, and animationDidEnd then cuts the stack to 400.
    if (total <= visible.height()) {
        endHeight = height();
        stretchyHeight = height() - total;
    }

    m_animation = new QParallelAnimationGroup(this);
    m_animation->addAnimation(disclosureAnimation(this, "size", QSize(this->width(), endHeight)));
    int y = 0;
    // Every section is animated, not just the toggled one, because those below it must move by the
    // same amount in step.
    for (VLDisclosureItemView *section : sections) {
        const int height = section == itemView ? newHeight : section->height();
        m_animation->addAnimation(disclosureAnimation(section, "geometry", QRect(visible.x(), y, width, height)));
        y += height;
    }
    m_animation->addAnimation(disclosureAnimation(m_stretchyView, "geometry", QRect(visible.x(), y, width, stretchyHeight)));

    // The section may be destroyed while the animation runs. The handlers then receive null and
    // still settle the rest of the stack.
    const QPointer<VLDisclosureItemView> toggled(itemView);
    connect(m_animation, &QAbstractAnimation::stateChanged, this,
            [this, toggled](QAbstractAnimation::State newState, QAbstractAnimation::State) {
                if (newState != QAbstractAnimation::Stopped)
                    return;
                // Stopped is reported both for a finished run and for one cut short, and only the
                // time reached tells them apart.
                const bool reachedEnd = m_animation->currentTime() >= m_animation->totalDuration();
                // The animation is emitting this signal, so it cannot be deleted directly. The
                // pointer is cleared before the handlers run because layoutItemViews does nothing
                // while isAnimating is true.
                m_animation->deleteLater();
                m_animation = nullptr;
                if (reachedEnd)
                    animationDidEnd(toggled);
                else
                    animationDidStop(toggled);
            });
    m_animation->start();
}

bool VLDisclosureView::itemPrefsIsExpanded(const VLDisclosureItemView *itemView) const
{
    // Without an autosave name there is no store, and every section counts as expanded, so
    // loadItemViews collapses none.
    return !m_expandedState || m_expandedState->isExpanded(itemView->identifier());
}

void VLDisclosureView::setItemPrefsIsExpanded(const VLDisclosureItemView *itemView)
{
    if (m_expandedState)
        m_expandedState->setExpanded(itemView->identifier(), itemView->detailVisible());
}

bool VLDisclosureView::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Cleared before the work, so that a request made during it can post a new event.
        m_pendingWorkPosted = false;
        performPendingWork();
    }
    if (event->type() == QEvent::ParentChange)
        watchScrollArea();
    return QWidget::event(event);
}

bool VLDisclosureView::eventFilter(QObject *watched, QEvent *event)
{
    // A resized viewport changes the width of the sections and the height to fill, even when the
    // stack itself has not been resized.
    if (watched == m_watchedViewport && event->type() == QEvent::Resize)
        layoutItemViews();
    return QWidget::eventFilter(watched, event);
}

void VLDisclosureView::paintEvent(QPaintEvent *)
{
    if (!itemViews().isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QString text = tr("No Matches Found");
    const QSizeF textSize = painter.fontMetrics().size(Qt::TextSingleLine, text);
    // Centres the text by its measured size: in a stack 300 wide, a text 100 wide starts at 150 -
    // 50 = 100.
    const QPointF origin = QPointF(rect().topLeft()) + QPointF(width() / 2.0, height() / 2.0)
        - QPointF(textSize.width() / 2.0, textSize.height() / 2.0);
    painter.drawText(QRectF(origin, textSize), Qt::AlignLeft | Qt::AlignTop, text);
}

void VLDisclosureView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Skips the resize events that resizeStack causes, since its callers are already placing the
    // sections.
    if (!m_resizingItself)
        layoutItemViews();
}

void VLDisclosureView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Does not wait for the posted event, so the sections are in place before the first paint. The
    // layout then runs again in any case, as the viewport may have changed while the stack was
    // hidden.
    performPendingWork();
    layoutItemViews();
}

void VLDisclosureView::performPendingWork()
{
    // The load must come first, because it sets m_needsLayout.
    if (m_needsReload)
        loadItemViews();
    if (m_needsLayout)
        layoutItemViews();
}

void VLDisclosureView::requestPendingWork()
{
    // Requests made before the event arrives share it: constructing the stack and then setting a
    // data source posts one event, not two.
    if (!m_pendingWorkPosted) {
        m_pendingWorkPosted = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
}

void VLDisclosureView::watchScrollArea()
{
    // The filter comes off the old viewport first, or its resizes would go on reaching this stack
    // after a move to another scroll area.
    if (m_watchedViewport)
        m_watchedViewport->removeEventFilter(this);
    QAbstractScrollArea *scrollArea = VLDisclosureItemViewExtensions::enclosingScrollArea(this);
    m_watchedViewport = scrollArea ? scrollArea->viewport() : nullptr;
    if (m_watchedViewport)
        m_watchedViewport->installEventFilter(this);
}

QRect VLDisclosureView::scrollAreaVisibleRect() const
{
    const QAbstractScrollArea *scrollArea = VLDisclosureItemViewExtensions::enclosingScrollArea(this);
    // The origin is 0,0 whatever the scroll position, since the sections are placed in the stack's
    // own coordinates. Without a scroll area the rectangle is empty, so there is no height to
    // fill.
    return scrollArea ? QRect(QPoint(0, 0), scrollArea->viewport()->size()) : QRect();
}

int VLDisclosureView::visibleWidth() const
{
    const QAbstractScrollArea *scrollArea = VLDisclosureItemViewExtensions::enclosingScrollArea(this);
    return scrollArea ? scrollArea->viewport()->width() : width();
}

void VLDisclosureView::resizeStack(int height)
{
    m_resizingItself = true;
    resize(visibleWidth(), height);
    m_resizingItself = false;
}

void VLDisclosureView::animationDidEnd(VLDisclosureItemView *itemView)
{
    if (itemView) {
        if (!itemView->detailVisible() && itemView->detailView())
            itemView->detailView()->hide();
        // The section already has its end geometry here, so the scroll covers the whole expanded
        // section. A collapsed one does not move the view.
        if (itemView->detailVisible())
            VLDisclosureItemViewExtensions::scrollRectToVisible(this, itemView->geometry());
    }
    int total = 0;
    for (const VLDisclosureItemView *section : itemViews())
        total += section->height();
    const QRect visible = scrollAreaVisibleRect();
    const int width = visibleWidth();
    // The viewport may have been resized during the animation, when layoutItemViews did nothing,
    // so the remaining height is worked out afresh.
    m_stretchyView->setGeometry(visible.x(), total, width, qMax(0, visible.height() - total));
    resizeStack(qMax(visible.height(), total));
}

void VLDisclosureView::animationDidStop(VLDisclosureItemView *itemView)
{
    // The run was cut short, so the detail view is matched to the section's flag in both
    // directions before the layout.
    if (itemView && itemView->detailView())
        itemView->detailView()->setHidden(!itemView->detailVisible());
    layoutItemViews();
}
