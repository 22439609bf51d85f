#pragma once

#include "platform/VLNotificationCenter.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QMenu;
class QToolButton;
class QTreeView;
class VLActionButton;
class VLiTunesCategoriesModel;
class VLiTunesCategory;
class VLiTunesChannelAttributes;

// The editor of a podcast feed's directory categories: an outline of the chosen categories, a menu of
// every known category on the add button, and buttons to remove and reorder the selected entry. Every
// change is one undo step of the application-wide undo manager, named here.
class VLiTunesCategoriesController : public QObject
{
    Q_OBJECT

public:
    explicit VLiTunesCategoriesController(QObject *parent = nullptr);
    ~VLiTunesCategoriesController() override;

    // Where the known category's menu item is enabled: a category with list subcategories until the feed
    // has chosen all of them, one without only while the feed lacks it.
    static bool canAddCategory(const VLiTunesChannelAttributes &attributes,
                               const VLiTunesCategory &listCategory);
    // Enabled unless the feed already has the subcategory under its category.
    static bool canAddSubcategory(const VLiTunesChannelAttributes &attributes,
                                  const VLiTunesCategory &listSubcategory);
    // Where a new top-level category goes: right after the selected category (a selected subcategory's
    // parent), first without a selection.
    static qsizetype insertionIndex(const VLiTunesChannelAttributes &attributes,
                                    const VLiTunesCategory *selectedCategory);

    // The widget holding the outline and its buttons.
    QWidget *view() const { return m_view; }
    QTreeView *outlineView() const { return m_outlineView; }
    VLActionButton *addCategoryButton() const { return m_addCategoryButton; }
    QToolButton *removeButton() const { return m_removeButton; }
    QToolButton *moveUpButton() const { return m_moveUpButton; }
    QToolButton *moveDownButton() const { return m_moveDownButton; }
    QMenu *categoryMenu() const { return m_categoryMenu; }
    VLiTunesCategoriesModel *model() const { return m_model; }

    const std::shared_ptr<VLiTunesChannelAttributes> &iTunesAttributes() const;
    void setITunesAttributes(const std::shared_ptr<VLiTunesChannelAttributes> &attributes);
    std::shared_ptr<VLiTunesCategory> selectedCategory() const { return m_selectedCategory; }

    void addCategory(const std::shared_ptr<VLiTunesCategory> &listCategory);
    void addSubcategory(const std::shared_ptr<VLiTunesCategory> &listSubcategory);
    void removeCategory();
    void moveCategoryUp();
    void moveCategoryDown();
    bool canRemoveCategory() const;
    bool canMoveCategoryUp() const;
    bool canMoveCategoryDown() const;

    // Enables the menu's items for the selected feed's categories.
    void validateMenuItems();
    // The outline reloads, every entry expanded, the selection kept where its entry still is.
    void reloadData();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCategoryMenu();
    void selectCategory(const VLiTunesCategory *category);
    void selectionDidChange();
    void updateButtons();
    void moveCategory(qsizetype offset, const QString &actionName);
    void nameUndoAction(const QString &actionName) const;

    QPointer<QWidget> m_view;
    QTreeView *m_outlineView = nullptr;
    VLActionButton *m_addCategoryButton = nullptr;
    QToolButton *m_removeButton = nullptr;
    QToolButton *m_moveUpButton = nullptr;
    QToolButton *m_moveDownButton = nullptr;
    QMenu *m_categoryMenu = nullptr;
    VLiTunesCategoriesModel *m_model = nullptr;
    std::shared_ptr<VLiTunesCategory> m_selectedCategory;
    QList<VLNotificationCenter::Token> m_observers;
};
