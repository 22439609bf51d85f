#pragma once

#include "VLChannelListArrayController.h"

class VLCategory;
class VLCategoryTableModel;

// The channel categories table of a feed's Standard pane: a "Name" column edited in place and an "Error"
// column whose cell shows a category's validation errors and explains the first one when clicked.
class VLCategoryArrayController : public VLChannelListArrayController
{
    Q_OBJECT

public:
    VLCategoryArrayController(const std::shared_ptr<VLFeed> &feed, VLTableView *categoriesTable,
                              QObject *parent = nullptr);

    VLCategoryTableModel *categoriesModel() const { return m_model; }
    VLTableView *categoriesTable() const { return table(); }
    std::shared_ptr<VLCategory> selectedObject() const;

    void add();
    void remove() override;
    // Takes the pending edit; a selected category left without a name goes.
    bool commitEditing();

    // None for an empty category.
    VLValidationErrors errorsForRow(int row) const override;

private:
    VLCategoryTableModel *m_model;
};
