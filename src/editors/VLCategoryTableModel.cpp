/*
 * Presents one of a feed's two category lists as a flat table and writes edits back to the
 * categories. It keeps no copy of the rows: reads go straight to the feed's list, picked by
 * channelList(). Insertions and removals call only the feed, and the base class's list observer
 * announces them to the views. Text changes are announced here, by setData or by the rename
 * observer.
 */
#include "VLCategoryTableModel.h"

#include "model/VLCategory.h"
#include "platform/VLNotificationCenter.h"

VLCategoryTableModel::VLCategoryTableModel(const std::shared_ptr<VLFeed> &feed, VLFeed::ChannelList list,
                                           const QStringList &keys, QObject *parent)
    : VLChannelListTableModel(feed, list, parent), m_keys(keys)
{
    // The observer takes renames of any category and looks for the sender in the current list, so
    // categories added later need no registration of their own.
    m_renameObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLCategoryNameDidChangeNotification, nullptr, [this](const VLNotification &notification) {
            for (qsizetype row = 0; row < categories().size(); ++row) {
                if (categories().at(row).get() == notification.object)
                    emit dataChanged(index(int(row), 0), index(int(row), columnCount() - 1));
            }
        });
}

VLCategoryTableModel::~VLCategoryTableModel()
{
    // The callback holds this model's address, so it must not outlive the model.
    VLNotificationCenter::defaultCenter().removeObserver(m_renameObserver);
}

const QList<std::shared_ptr<VLCategory>> &VLCategoryTableModel::categories() const
{
    return channelList() == VLFeed::ChannelList::ItemCategories ? feed()->itemCategories()
                                                                : feed()->categories();
}

std::shared_ptr<VLCategory> VLCategoryTableModel::categoryAtRow(int row) const
{
    // value() gives null for a row outside the list, including the -1 that stands for no
    // selection; callers rely on that instead of checking the range.
    return categories().value(row);
}

int VLCategoryTableModel::addCategory()
{
    // The size before the insertion is both the insertion index and the new row: with three
    // categories the new one goes in at 3.
    const int row = int(categories().size());
    auto category = std::make_shared<VLCategory>();
    if (channelList() == VLFeed::ChannelList::ItemCategories)
        feed()->insertObjectInItemCategoriesAtIndex(category, row);
    else
        feed()->insertObjectInCategoriesAtIndex(category, row);
    return row;
}

void VLCategoryTableModel::removeCategory(const std::shared_ptr<VLCategory> &category)
{
    // The row is looked up afresh at each call, so a caller can remove several categories in turn;
    // one that is no longer listed is ignored.
    const qsizetype row = categories().indexOf(category);
    if (row < 0)
        return;
    if (channelList() == VLFeed::ChannelList::ItemCategories)
        feed()->removeObjectFromItemCategoriesAtIndex(row);
    else
        feed()->removeObjectFromCategoriesAtIndex(row);
}

int VLCategoryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(categories().size());
}

int VLCategoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant VLCategoryTableModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1 and so finds no category, which ends the call before m_keys.at()
    // is given a column of -1.
    const std::shared_ptr<VLCategory> category = categoryAtRow(index.row());
    if (!category || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QString &key = m_keys.at(index.column());
    if (key == u"name")
        return category->name();
    if (key == u"domain")
        return category->domain();
    return {};
}

bool VLCategoryTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const std::shared_ptr<VLCategory> category = categoryAtRow(index.row());
    if (!category || role != Qt::EditRole)
        return false;
    const QString &key = m_keys.at(index.column());
    const QString text = value.toString();
    // Unchanged text falls through to false without calling a setter, so it makes no undoable
    // change: "News" typed over "News" matches neither branch.
    if (key == u"name" && text != category->name())
        category->setName(text);
    else if (key == u"domain" && text != category->domain())
        category->setDomain(text);
    else
        return false;
    emit dataChanged(index, index);
    return true;
}

QVariant VLCategoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_keys.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString &key = m_keys.at(section);
    if (role == KeyRole)
        return key;
    if (role != Qt::DisplayRole)
        return {};
    if (key == u"name")
        return tr("Name");
    if (key == u"domain")
        return tr("Domain");
    return QString();
}

Qt::ItemFlags VLCategoryTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // value() instead of at(), because an invalid index has column -1; it gives an empty key here
    // and so no edit flag.
    const QString &key = m_keys.value(index.column());
    if (key == u"name" || key == u"domain")
        flags |= Qt::ItemIsEditable;
    return flags;
}
