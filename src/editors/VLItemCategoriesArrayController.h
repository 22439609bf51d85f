#pragma once

#include "controls/VLTableViewDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QSortFilterProxyModel;
class QWidget;
class VLCategory;
class VLCategoryTableModel;
class VLFeed;

// The list of the Item Categories window: the feed's item categories in the order the user sorted them,
// adding, committing and removing rows. Removing a category takes it off every item of the feed for good.
class VLItemCategoriesArrayController : public QObject, public VLTableViewDelegate
{
    Q_OBJECT

public:
    // The user default that keeps the table's order between windows and runs.
    static const QString SortDescriptorsKey;

    explicit VLItemCategoriesArrayController(const std::shared_ptr<VLFeed> &feed, QObject *parent = nullptr);

    // Connects the window's table and name field, restores the stored order and selects the first row.
    void awakeFromNib(QWidget *window, VLTableView *table, QWidget *nameField);

    VLCategoryTableModel *categoriesModel() const { return m_model; }
    // The categories in the table's order.
    QSortFilterProxyModel *arrangedObjects() const { return m_arranged; }
    VLTableView *tableView() const { return m_table; }

    std::shared_ptr<VLCategory> selectedObject() const;
    QList<std::shared_ptr<VLCategory>> selectedObjects() const;
    void selectCategory(const std::shared_ptr<VLCategory> &category);

    // Runs before every commit; answers false when the pending edit cannot be taken.
    void setPendingEditCommitter(std::function<bool()> committer)
    {
        m_pendingEditCommitter = std::move(committer);
    }

    void add();
    // Asks first; see the texts in the source.
    void remove();
    // Takes the pending edit; an empty category goes, one with a domain and no name is refused with a sheet.
    bool commitEditing();
    bool tableViewDeleteSelection(VLTableView *) override;
    // Keeps the table's order in SortDescriptorsKey.
    void windowWillClose();

    // The stored form of the order: JSON text of [{"key", "ascending", "caseInsensitive"}], the key "name" or
    // "domain". An empty key means the feed's own order; anything unreadable reads as that.
    struct SortDescriptor
    {
        QString key;
        bool ascending = true;
    };
    static SortDescriptor sortDescriptorFromJSON(const QString &text);
    static QString JSONFromSortDescriptor(const SortDescriptor &descriptor);

private:
    void removeCategories(const QList<std::shared_ptr<VLCategory>> &categories);
    SortDescriptor sortDescriptor() const;
    void setSortDescriptor(const SortDescriptor &descriptor);

    std::shared_ptr<VLFeed> m_feed;
    VLCategoryTableModel *m_model;
    QSortFilterProxyModel *m_arranged;
    QPointer<QWidget> m_window;
    QPointer<VLTableView> m_table;
    QPointer<QWidget> m_nameField;
    std::function<bool()> m_pendingEditCommitter;
};
