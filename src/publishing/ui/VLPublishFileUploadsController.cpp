/*
 * Presents the file list held by the publish settings as a flat table with a tick and a file name.
 * The model keeps no copy of the list: reads go to the settings, and ticks are written back there.
 * After the list is rebuilt, reload must be called so that views drop their old indexes.
 */
#include "VLPublishFileUploadsController.h"

#include "publishing/VLFileUpload.h"
#include "publishing/VLPublishPanelSettings.h"

#include <QFileInfo>
#include <QIcon>

VLPublishFileUploadsController::VLPublishFileUploadsController(VLPublishPanelSettings &settings, QObject *parent)
    : QAbstractTableModel(parent), m_settings(settings)
{
}

void VLPublishFileUploadsController::reload()
{
    beginResetModel();
    endResetModel();
}

void VLPublishFileUploadsController::tableViewSpaceKeyPressed(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex tick = index(row, SelectedColumn);
    // Goes through setData, so that a key press stores the tick and announces the change just as
    // an edit from the view does.
    setData(tick, data(tick, Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked,
            Qt::CheckStateRole);
}

int VLPublishFileUploadsController::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : int(m_settings.fileUploads().size());
}

int VLPublishFileUploadsController::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant VLPublishFileUploadsController::data(const QModelIndex &index, int role) const
{
    // An index from before the list shrank may point past its end, so the row is tested before
    // at() is called.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const VLUploadDictionary &row = *m_settings.fileUploads().at(index.row());
    if (index.column() == SelectedColumn)
        return role == Qt::CheckStateRole ? QVariant(row.uploadNextTime ? Qt::Checked : Qt::Unchecked) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return QFileInfo(row.filePath).fileName();
    case Qt::ToolTipRole:
        return row.localFilename;
    case IconNameRole:
        return row.isFeed ? QStringLiteral("XMLDocument") : QString();
    case Qt::DecorationRole:
        // The feed row shows the feed document icon of the desktop's theme.
        if (row.isFeed)
            return QIcon::fromTheme(QStringLiteral("application-rss+xml"), QIcon::fromTheme(QStringLiteral("text-xml")));
        return row.fileUpload ? row.fileUpload->iconImage() : QIcon();
    default:
        return {};
    }
}

bool VLPublishFileUploadsController::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != SelectedColumn || role != Qt::CheckStateRole)
        return false;
    // Qt::Checked is 2, so a bool true, which converts to 1, would untick the row; callers must
    // pass the check state itself.
    m_settings.setUploadNextTime(index.row(), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags VLPublishFileUploadsController::flags(const QModelIndex &index) const
{
    // Rows cannot be selected; only the tick takes clicks.
    if (index.column() == SelectedColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

QVariant VLPublishFileUploadsController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == SelectedColumn ? QString() : tr("File");
}
