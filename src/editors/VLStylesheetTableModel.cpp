/*
 * Presents a feed's stylesheets as table rows, with address, type and media as editable columns
 * and an Error column that gets no data here. The model keeps no copies: reads and edits go
 * straight to the stylesheet object at that row, and adding or removing goes through the feed.
 * Columns are told apart by their key, so the list in keys() decides their order for all methods.
 * Edits announce their own row, while undo and redo, which bypass setData, refresh the whole table
 * through observers.
 */
#include "VLStylesheetTableModel.h"

#include "model/VLLibraryManager.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

namespace {

// The type column's choice: 0 CSS, 1 XSL (any other type is written as XSL).
int stylesheetTypeChoice(const VLXMLStylesheet &stylesheet)
{
    return stylesheet.type() == VLXMLStylesheet::CSSType ? 0 : 1;
}

} // namespace

VLStylesheetTableModel::VLStylesheetTableModel(const std::shared_ptr<VLFeed> &feed, QObject *parent)
    : VLChannelListTableModel(feed, VLFeed::ChannelList::Stylesheets, parent)
{
    // An undone URL, type or media changes a stylesheet behind the table.
    const auto refresh = [this](const VLNotification &) {
        // An empty table has no last cell: rowCount() - 1 would be -1 and give an invalid index.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    };
    auto &center = VLNotificationCenter::defaultCenter();
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    m_undoObservers << center.addObserver(VLUndoManagerDidUndoChangeNotification, undoManager, refresh)
                    << center.addObserver(VLUndoManagerDidRedoChangeNotification, undoManager, refresh);
}

// The refresh callback holds a plain pointer to this model, so its observers must be removed
// before the model goes.
VLStylesheetTableModel::~VLStylesheetTableModel()
{
    for (const quint64 token : std::as_const(m_undoObservers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
}

// The position is the column number: URL 0, Error 1, type 2, media 3. The other methods compare
// with these exact strings, so a key renamed here must be renamed there too.
const QStringList &VLStylesheetTableModel::keys()
{
    static const QStringList columnKeys = {QStringLiteral("URL"), QStringLiteral("Error"), QStringLiteral("type"),
                                           QStringLiteral("media")};
    return columnKeys;
}

// The order has to match stylesheetTypeChoice, whose 0 or 1 is used as the index into this list.
QStringList VLStylesheetTableModel::typeTitles()
{
    return {tr("CSS"), tr("XSL")};
}

std::shared_ptr<VLXMLStylesheet> VLStylesheetTableModel::stylesheetAtRow(int row) const
{
    // value() gives null for a row outside the list, -1 included, so callers test the result
    // instead of the row.
    return feed()->stylesheets().value(row);
}

int VLStylesheetTableModel::addStylesheet()
{
    // The count before the insertion is the new row: with 3 stylesheets, rows 0 to 2, the new one
    // becomes row 3.
    const int row = int(feed()->countOfStylesheets());
    feed()->insertObjectInStylesheetsAtIndex(std::make_shared<VLXMLStylesheet>(), row);
    return row;
}

void VLStylesheetTableModel::removeStylesheet(const std::shared_ptr<VLXMLStylesheet> &stylesheet)
{
    // Looks for this very object, not one with the same contents; one that is not in the list is
    // ignored.
    if (const qsizetype row = feed()->stylesheets().indexOf(stylesheet); row >= 0)
        feed()->removeObjectFromStylesheetsAtIndex(row);
}

int VLStylesheetTableModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children in a flat table, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(feed()->countOfStylesheets());
}

int VLStylesheetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(keys().size());
}

// The edit role gives the value an editor works with, the display role the text to read: a CSS
// stylesheet's type is 0 for editing and "CSS" for display. The Error column falls through to an
// empty value.
QVariant VLStylesheetTableModel::data(const QModelIndex &index, int role) const
{
    const std::shared_ptr<VLXMLStylesheet> stylesheet = stylesheetAtRow(index.row());
    if (!stylesheet || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QString key = keys().value(index.column());
    if (key == u"URL")
        return stylesheet->URL().toString();
    if (key == u"type") {
        const int type = stylesheetTypeChoice(*stylesheet);
        return role == Qt::EditRole ? QVariant(type) : QVariant(typeTitles().at(type));
    }
    if (key == u"media")
        return role == Qt::EditRole ? QVariant(stylesheet->media()) : QVariant(stylesheet->mediaString());
    return {};
}

// Returns true only when the stylesheet was changed. A value equal to the present one is turned
// down before any setter runs, so closing an editor without a change has no effect.
bool VLStylesheetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const std::shared_ptr<VLXMLStylesheet> stylesheet = stylesheetAtRow(index.row());
    if (!stylesheet || role != Qt::EditRole)
        return false;
    const QString key = keys().value(index.column());
    if (key == u"URL") {
        // Spaces around the text are dropped first, so adding only those does not count as a new
        // address.
        const QUrl URL(value.toString().trimmed());
        if (URL == stylesheet->URL())
            return false;
        stylesheet->setURL(URL);
    } else if (key == u"type" && value.toInt() != stylesheetTypeChoice(*stylesheet)) {
        stylesheet->setType(value.toInt() == 0 ? VLXMLStylesheet::CSSType : VLXMLStylesheet::XSLType);
    } else if (key == u"media" && value.toInt() != stylesheet->media()) {
        stylesheet->setMedia(value.toInt());
    } else {
        // Reached for the Error column and for a type or media that is already set.
        return false;
    }
    // The URL may have changed the type as well.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

QVariant VLStylesheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString key = keys().value(section);
    if (key == u"URL")
        return tr("URL");
    if (key == u"type")
        return tr("Type");
    if (key == u"media")
        return tr("Media");
    // The Error column gets an empty header instead of its key.
    return QString();
}

Qt::ItemFlags VLStylesheetTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Matches setData, which accepts no value for the Error column.
    if (index.column() != columnForKey(QStringLiteral("Error")))
        flags |= Qt::ItemIsEditable;
    return flags;
}
