#pragma once

#include "model/VLFeed.h"

#include <QAbstractTableModel>

#include <memory>

// The base of the tables over one of a feed's channel lists: its rows follow the list, a single insertion
// or removal as that row alone (the selection of the others stays), anything else as a new list.
class VLChannelListTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    ~VLChannelListTableModel() override;

    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }

protected:
    VLChannelListTableModel(const std::shared_ptr<VLFeed> &feed, VLFeed::ChannelList list, QObject *parent);

    VLFeed::ChannelList channelList() const { return m_list; }

private:
    void listDidChange(VLFeed::ListChange change, const QList<qsizetype> &indexes);

    std::shared_ptr<VLFeed> m_feed;
    VLFeed::ChannelList m_list;
    qint64 m_listObserver = 0;
};
