/*
 * Presents the chosen categories to a tree view without storing rows: an index carries the raw
 * pointer of its category, and rows, parents and siblings are looked up in the attributes object
 * on demand. Whoever changes the categories directly must therefore call reloadData, so that the
 * view drops its old indexes. A drag is remembered as a weak pointer by mimeData, checked by
 * canDropMimeData, and finished by dropMimeData, which reorders the entry within its own list and
 * emits categoryMoved.
 */
#include "VLiTunesCategoriesModel.h"

#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesChannelAttributes.h"

#include <QMimeData>

VLiTunesCategoriesModel::VLiTunesCategoriesModel(QObject *parent) : QAbstractItemModel(parent) {}

void VLiTunesCategoriesModel::setITunesAttributes(
    const std::shared_ptr<VLiTunesChannelAttributes> &attributes)
{
    beginResetModel();
    m_iTunesAttributes = attributes;
    endResetModel();
}

void VLiTunesCategoriesModel::reloadData()
{
    // The reset invalidates indexes whose raw pointers may refer to removed entries; the view's
    // selection and expansion go with them.
    beginResetModel();
    endResetModel();
}

std::shared_ptr<VLiTunesCategory> VLiTunesCategoriesModel::categoryForIndex(const QModelIndex &index) const
{
    if (!index.isValid() || !m_iTunesAttributes)
        return {};
    // An index owns nothing, so the category must still be held by a shared pointer elsewhere. The
    // const cast is needed because shared_from_this on a const object yields a pointer to const.
    const auto *category = static_cast<const VLiTunesCategory *>(index.internalPointer());
    return std::const_pointer_cast<VLiTunesCategory>(category->shared_from_this());
}

QList<std::shared_ptr<VLiTunesCategory>>
VLiTunesCategoriesModel::siblingsOfCategory(const VLiTunesCategory &category) const
{
    if (const auto parentCategory = category.parentCategory())
        return parentCategory->subcategories();
    return m_iTunesAttributes ? m_iTunesAttributes->categories() : QList<std::shared_ptr<VLiTunesCategory>>{};
}

QModelIndex VLiTunesCategoriesModel::indexForCategory(const VLiTunesCategory *category) const
{
    if (!category || !m_iTunesAttributes)
        return {};
    const auto siblings = siblingsOfCategory(*category);
    for (qsizetype row = 0; row < siblings.size(); ++row) {
        // Entries are matched by identity, so another object with the same text is not taken for
        // this one.
        if (siblings.at(row).get() == category)
            return createIndex(int(row), 0, const_cast<VLiTunesCategory *>(category));
    }
    return {};
}

QModelIndex VLiTunesCategoriesModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || !m_iTunesAttributes)
        return {};
    if (!parent.isValid()) {
        if (row >= m_iTunesAttributes->countOfCategories())
            return {};
        return createIndex(row, 0, m_iTunesAttributes->objectInCategoriesAtIndex(row).get());
    }
    const auto category = categoryForIndex(parent);
    // The tree ends at the second level: an entry that has a parent gets no children.
    if (!category || category->parentCategory() || row >= category->countOfSubcategories())
        return {};
    return createIndex(row, 0, category->objectInSubcategoriesAtIndex(row).get());
}

QModelIndex VLiTunesCategoriesModel::parent(const QModelIndex &child) const
{
    const auto category = categoryForIndex(child);
    if (!category)
        return {};
    // A top-level entry has no parent category, and the null pointer gives the invalid index that
    // stands for the root.
    return indexForCategory(category->parentCategory().get());
}

int VLiTunesCategoriesModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (!m_iTunesAttributes || parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return int(m_iTunesAttributes->countOfCategories());
    const auto category = categoryForIndex(parent);
    return category && !category->parentCategory() ? int(category->countOfSubcategories()) : 0;
}

int VLiTunesCategoriesModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant VLiTunesCategoriesModel::data(const QModelIndex &index, int role) const
{
    const auto category = categoryForIndex(index);
    if (!category || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return category->localizedText().isEmpty() ? category->text() : category->localizedText();
}

Qt::ItemFlags VLiTunesCategoriesModel::flags(const QModelIndex &index) const
{
    // The invalid index is the root, which must accept drops for top-level entries to be
    // reordered.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions VLiTunesCategoriesModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList VLiTunesCategoriesModel::mimeTypes() const
{
    return {VLiTunesCategory::pboardType(), QStringLiteral("text/plain")};
}

QMimeData *VLiTunesCategoriesModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    const auto category = categoryForIndex(indexes.first());
    if (!category)
        return nullptr;
    // Set from a const method, hence mutable; being weak, it does not keep an entry alive that is
    // removed during the drag.
    m_draggedCategory = category;
    auto *data = new QMimeData;
    // The entry itself travels in draggedCategory: drops are taken only from this outline.
    data->setData(VLiTunesCategory::pboardType(), category->text().toUtf8());
    data->setText(category->localizedText().isEmpty() ? category->text() : category->localizedText());
    return data;
}

bool VLiTunesCategoriesModel::dropTargetsDraggedList(const QMimeData *data, const QModelIndex &parent) const
{
    const auto dragged = m_draggedCategory.lock();
    if (!data || !data->hasFormat(VLiTunesCategory::pboardType()) || !dragged)
        return false;
    // Two null pointers match as well, so a top-level entry can be dropped only at the root and a
    // subcategory only under its own parent.
    return categoryForIndex(parent).get() == dragged->parentCategory().get();
}

bool VLiTunesCategoriesModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                              const QModelIndex &parent) const
{
    return action == Qt::MoveAction && dropTargetsDraggedList(data, parent);
}

bool VLiTunesCategoriesModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                           const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const auto dragged = m_draggedCategory.lock();
    // The drag is used up here; the local pointer keeps the entry alive between its removal and
    // its insertion.
    m_draggedCategory.reset();
    const auto parentCategory = dragged->parentCategory();
    const auto siblings = siblingsOfCategory(*dragged);
    const qsizetype from = siblings.indexOf(dragged);
    // A negative row means a drop on the parent itself and not between rows; the entry then goes
    // first.
    qsizetype to = row < 0 ? 0 : row;
    // row counts the entry at its old place. Dropping A of A, B, C before C gives from 0 and to 2,
    // lowered to 1; the removal leaves B, C and the insertion gives B, A, C.
    if (from < to)
        --to;
    to = std::min(to, siblings.size() - 1);
    if (parentCategory) {
        parentCategory->removeObjectFromSubcategoriesAtIndex(from);
        parentCategory->insertObjectInSubcategoriesAtIndex(dragged, to);
    } else {
        m_iTunesAttributes->removeObjectFromCategoriesAtIndex(from);
        m_iTunesAttributes->insertObjectInCategoriesAtIndex(dragged, to);
    }
    // The reset comes before the signal, so that a receiver selecting the entry gets an index in
    // the new order.
    reloadData();
    emit categoryMoved(dragged);
    return true;
}
