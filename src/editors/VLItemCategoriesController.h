#pragma once

#include "controls/VLAutoCompleteFieldDelegate.h"

#include <QWidget>

#include <memory>

class VLAutoCompleteField;
class VLFeed;
class VLItemCategoriesArrayController;
class VLItemEditManager;
class VLTableView;
class VLUndoManager;

// Posted (sender: the removed VLCategory) when a category leaves the feed's list of item categories.
inline const QString VLItemCategoryRemovedNotification = QStringLiteral("VLItemCategoryRemovedNotification");

// The window that edits a feed's list of item categories: the list, the selected category's name and domain
// with completion, add and remove. One per feed, kept by VLItemEditManager.
class VLItemCategoriesController : public QWidget, public VLAutoCompleteFieldDelegate
{
    Q_OBJECT

public:
    VLItemCategoriesController(const std::shared_ptr<VLFeed> &feed, VLItemEditManager *editManager);

    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    VLItemEditManager *editManager() const { return m_editManager; }
    // The window's close button.
    void closeWindow() { close(); }
    bool commitEditing();

    VLItemCategoriesArrayController *categoriesArrayController() const { return m_categoriesArrayController; }
    VLTableView *categoriesTable() const { return m_table; }
    VLAutoCompleteField *nameField() const { return m_nameField; }
    VLAutoCompleteField *domainField() const { return m_domainField; }
    // The list is a feed-level object: its changes are undone with the application's other feed changes.
    static VLUndoManager *undoManager();

    bool fieldShouldAutoComplete(VLAutoCompleteField *field) override;
    QStringList completionsForField(VLAutoCompleteField *field) override;
    // The values the feed's item categories hold under the key ("name", "domain"), in list order.
    QStringList possibleValuesForFieldWithKey(const QString &key) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void showSelectedCategory();
    // Writes the fields into the selected category where they differ.
    void takeFieldValues();

    std::shared_ptr<VLFeed> m_feed;
    VLItemEditManager *m_editManager;
    VLItemCategoriesArrayController *m_categoriesArrayController;
    VLTableView *m_table = nullptr;
    VLAutoCompleteField *m_nameField = nullptr;
    VLAutoCompleteField *m_domainField = nullptr;
    bool m_closed = false;
};
