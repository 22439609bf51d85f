#pragma once

#include "controls/VLTableViewDelegate.h"
#include "model/VLValidationErrors.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QModelIndex;
class VLChannelListTableModel;
class VLFeed;

// The base of the controllers of the Standard pane's tables over a feed's channel lists: one column
// edited in place (Return starts editing it, a new row gets edited a moment after it is added), Delete
// removes the selection, and an "Error" column marks the rows with validation errors and explains the first
// one when clicked. The table is redrawn after each validation of the feed, and of no other.
class VLChannelListArrayController : public QObject, public VLTableViewDelegate
{
    Q_OBJECT

public:
    // How long after adding a row it starts being edited, so that the new row is shown first.
    static constexpr int EditInsertedRowDelay = 100;

    ~VLChannelListArrayController() override;

    virtual void remove() = 0;
    // The validation errors of the row's object.
    virtual VLValidationErrors errorsForRow(int row) const = 0;

    bool tableViewEnterKeyPressed(VLTableView *) override;
    bool tableViewDeleteSelection(VLTableView *) override;
    void tableClicked(const QModelIndex &index);

protected:
    // Puts the model into the table and the error cell into the error column.
    VLChannelListArrayController(const std::shared_ptr<VLFeed> &feed, VLTableView *table,
                                 VLChannelListTableModel *model, int editedColumn, int errorColumn,
                                 QObject *parent);

    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    VLTableView *table() const { return m_table; }
    int editedColumn() const { return m_editedColumn; }
    // In selection order; the first one, or -1.
    QList<int> selectedRows() const;
    int selectedRow() const;
    // Selects the row just added and edits it after EditInsertedRowDelay.
    void didAddRow(int row);
    void editSelectedRow();

private:
    std::shared_ptr<VLFeed> m_feed;
    QPointer<VLTableView> m_table;
    int m_editedColumn;
    int m_errorColumn;
    quint64 m_validationObserver = 0;
};
