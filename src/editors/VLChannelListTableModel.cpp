/*
 * Turns the feed's list change reports into Qt model signals, from construction until destruction,
 * when the observer that captured this model is removed.
 */
#include "VLChannelListTableModel.h"

VLChannelListTableModel::VLChannelListTableModel(const std::shared_ptr<VLFeed> &feed,
                                                 VLFeed::ChannelList list, QObject *parent)
    : QAbstractTableModel(parent), m_feed(feed), m_list(list)
{
    m_listObserver = m_feed->addChannelListObserver(
        m_list, [this](VLFeed::ListChange change, const QList<qsizetype> &indexes) {
            listDidChange(change, indexes);
        });
}

VLChannelListTableModel::~VLChannelListTableModel()
{
    m_feed->removeChannelListObserver(m_listObserver);
}

void VLChannelListTableModel::listDidChange(VLFeed::ListChange change, const QList<qsizetype> &indexes)
{
    // Only a single index keeps its own row signal: an insertion at {2} announces row 2, while a
    // removal of {1, 3} resets the model, and views then drop their selection.
    if (change == VLFeed::ListChange::Insertion && indexes.size() == 1) {
        beginInsertRows({}, int(indexes.first()), int(indexes.first()));
        endInsertRows();
    } else if (change == VLFeed::ListChange::Removal && indexes.size() == 1) {
        beginRemoveRows({}, int(indexes.first()), int(indexes.first()));
        endRemoveRows();
    } else {
        beginResetModel();
        endResetModel();
    }
}
