/*
 * Shows the feed's skip days and skip hours as two grids of checkable cells and turns clicks into
 * undoable changes. A click rebuilds the whole list from the checked cells and hands it to the
 * setter, which registers the old list for undo before it stores the new one. In the other
 * direction, updateSkipHoursAndDays checks the cells from the feed. Both directions meet in the
 * cell tags: they are positions in allDays and allHours when cells are made and read, but are
 * compared with number() and hour() when shown, so these must agree.
 */
#include "VLStandardInfoViewController.h"

#include "model/VLFeed.h"
#include "model/VLFeedSkipDay.h"
#include "model/VLFeedSkipHour.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The tag becomes the cell's id in the group, by which it is later found and checked. The cell has
// no parent yet; it gets one when its grid joins the view's layout.
QPushButton *makeSkipCell(const QString &title, QButtonGroup *group, int tag, QGridLayout *grid, int row,
                          int column)
{
    auto *cell = new QPushButton(title);
    cell->setCheckable(true);
    cell->setFocusPolicy(Qt::TabFocus);
    group->addButton(cell, tag);
    grid->addWidget(cell, row, column);
    return cell;
}

// Checks the cells whose tags are listed, and only those.
void showCheckedSkipCells(QButtonGroup *group, const QList<qint64> &tags)
{
    for (QAbstractButton *cell : group->buttons()) {
        // Keeps the cell from emitting toggled while it is set from the feed.
        const QSignalBlocker blocker(cell);
        cell->setChecked(tags.contains(group->id(cell)));
    }
}

} // namespace

QWidget *VLStandardInfoViewController::makeSkipView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    m_skipDaysGroup = new QButtonGroup(this);
    // Groups are exclusive by default; here several cells, or none, may be checked at once.
    m_skipDaysGroup->setExclusive(false);
    m_skipHoursGroup = new QButtonGroup(this);
    m_skipHoursGroup->setExclusive(false);

    layout->addWidget(new QLabel(tr("Skip Days:")));
    auto *days = new QGridLayout;
    const auto &allDays = VLFeedSkipDay::allDays();
    // The position in allDays serves as both tag and column. The label is cut to three letters, so
    // Monday reads Mon.
    for (int day = 0; day < allDays.size(); ++day)
        makeSkipCell(allDays.at(day)->name().left(3), m_skipDaysGroup, day, days, 0, day);
    layout->addLayout(days);

    layout->addWidget(new QLabel(tr("Skip Hours:")));
    auto *hours = new QGridLayout;
    const auto &allHours = VLFeedSkipHour::allHours();
    // Twelve cells make a row: position 5 goes to row 0, column 5, and position 13 to row 1,
    // column 1.
    for (int hour = 0; hour < allHours.size(); ++hour)
        makeSkipCell(QString::number(allHours.at(hour)->hour()), m_skipHoursGroup, hour, hours, hour / 12,
                     hour % 12);
    layout->addLayout(hours);

    // idClicked follows clicks, not setChecked, so showing a feed's settings never writes them
    // back to it.
    connect(m_skipDaysGroup, &QButtonGroup::idClicked, this, &VLStandardInfoViewController::changeSkipDays);
    connect(m_skipHoursGroup, &QButtonGroup::idClicked, this, &VLStandardInfoViewController::changeSkipHours);
    return view;
}

// Without a feed both lists stay empty, which unchecks every cell.
void VLStandardInfoViewController::updateSkipHoursAndDays()
{
    const auto feed = selectedFeed();
    QList<qint64> days;
    QList<qint64> hours;
    if (feed) {
        for (const auto &day : feed->skipDays())
            days.append(day->number());
        for (const auto &hour : feed->skipHours())
            hours.append(hour->hour());
    }
    showCheckedSkipCells(m_skipDaysGroup, days);
    showCheckedSkipCells(m_skipHoursGroup, hours);
}

// The clicked cell has already switched when this runs, so reading all cells gives the new state.
// The list comes out in the order of allDays, whatever the order of the clicks.
void VLStandardInfoViewController::changeSkipDays()
{
    QList<std::shared_ptr<VLFeedSkipDay>> days;
    const auto &allDays = VLFeedSkipDay::allDays();
    for (int day = 0; day < allDays.size(); ++day) {
        if (m_skipDaysGroup->button(day)->isChecked())
            days.append(allDays.at(day));
    }
    setSkipDaysForFeed(days, selectedFeed());
}

void VLStandardInfoViewController::changeSkipHours()
{
    QList<std::shared_ptr<VLFeedSkipHour>> hours;
    const auto &allHours = VLFeedSkipHour::allHours();
    for (int hour = 0; hour < allHours.size(); ++hour) {
        if (m_skipHoursGroup->button(hour)->isChecked())
            hours.append(allHours.at(hour));
    }
    setSkipHoursForFeed(hours, selectedFeed());
}

void VLStandardInfoViewController::setSkipDaysForFeed(const QList<std::shared_ptr<VLFeedSkipDay>> &days,
                                                      const std::shared_ptr<VLFeed> &feed)
{
    // Shared pointers compare by object, so lists count as equal only when they hold the same
    // objects in the same order.
    if (!feed || days == feed->skipDays())
        return;
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (undoManager) {
        // The old list is captured before setSkipDays replaces it. Undoing calls this same setter,
        // which registers the opposite change in turn. The weak pointer lets the undo step do
        // nothing once the feed is gone.
        undoManager->registerUndoWithTarget(
            this, [this, previous = feed->skipDays(), weakFeed = std::weak_ptr(feed)] {
                if (const auto target = weakFeed.lock())
                    setSkipDaysForFeed(previous, target);
            });
        undoManager->setActionName(tr("Change Skip Days"));
    }
    feed->setSkipDays(days);
    // After a click the cells already show the new state; an undo or redo changes the feed behind
    // them, so they are set again if that feed is shown.
    if (undoManager && (undoManager->isUndoing() || undoManager->isRedoing()) && feed == selectedFeed())
        updateSkipHoursAndDays();
}

// Works as setSkipDaysForFeed does. Going from hours 1, 2 to 1, 2, 3 registers 1, 2; undoing it
// calls this with 1, 2 and registers 1, 2, 3, which a redo then brings back.
void VLStandardInfoViewController::setSkipHoursForFeed(const QList<std::shared_ptr<VLFeedSkipHour>> &hours,
                                                       const std::shared_ptr<VLFeed> &feed)
{
    if (!feed || hours == feed->skipHours())
        return;
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (undoManager) {
        undoManager->registerUndoWithTarget(
            this, [this, previous = feed->skipHours(), weakFeed = std::weak_ptr(feed)] {
                if (const auto target = weakFeed.lock())
                    setSkipHoursForFeed(previous, target);
            });
        undoManager->setActionName(tr("Change Skip Hours"));
    }
    feed->setSkipHours(hours);
    if (undoManager && (undoManager->isUndoing() || undoManager->isRedoing()) && feed == selectedFeed())
        updateSkipHoursAndDays();
}
