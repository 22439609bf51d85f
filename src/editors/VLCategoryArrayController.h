#pragma once

#include "controls/VLTableViewDelegate.h"
#include "model/VLValidationErrors.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QModelIndex;
class VLCategory;
class VLCategoryTableModel;
class VLFeed;

// The channel categories table of a feed's Standard pane: a "Name" column edited in place and an "Error"
// column whose cell shows a category's validation errors and explains the first one when clicked.
class VLCategoryArrayController : public QObject, public VLTableViewDelegate
{
    Q_OBJECT

public:
    // How long after adding a row its name starts being edited, so that the new row is shown first.
    static constexpr int EditInsertedRowDelay = 100;

    VLCategoryArrayController(const std::shared_ptr<VLFeed> &feed, VLTableView *categoriesTable,
                              QObject *parent = nullptr);
    ~VLCategoryArrayController() override;

    VLCategoryTableModel *categoriesModel() const { return m_model; }
    VLTableView *categoriesTable() const { return m_table; }
    std::shared_ptr<VLCategory> selectedObject() const;

    void add();
    void editInsertedRow();
    void remove();
    // Takes the pending edit; a selected category left without a name goes.
    bool commitEditing();
    bool tableViewEnterKeyPressed(VLTableView *) override;
    bool tableViewDeleteSelection(VLTableView *) override;
    void tableClicked(const QModelIndex &index);

    // The validation errors of the row's category; none for an empty category.
    VLValidationErrors errorsForRow(int row) const;

private:
    void editSelectedName();

    std::shared_ptr<VLFeed> m_feed;
    VLCategoryTableModel *m_model;
    QPointer<VLTableView> m_table;
    quint64 m_validationObserver = 0;
};
