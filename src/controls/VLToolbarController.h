#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;
class VLToolbar;
class VLToolbarItem;

// The one way the program builds a window toolbar. A subclass makes its items with the factory below
// (which records them in creation order and by identifier), then its VLToolbar, and names the default
// arrangement; the toolbar asks the controller for its items by identifier, always getting the same object.
class VLToolbarController : public QObject
{
    Q_OBJECT

public:
    explicit VLToolbarController(QObject *parent = nullptr);
    ~VLToolbarController() override;

    VLToolbar *toolbar() const;
    QStringList itemIdentifiersArray() const { return m_itemIdentifiersArray; }
    QHash<QString, VLToolbarItem *> itemsDict() const { return m_itemsDict; }

    // The item made for the identifier, the same object every time; null for one never made.
    VLToolbarItem *itemForItemIdentifier(const QString &itemIdentifier) const;
    // The items made, in creation order, then a flexible space and a space.
    QStringList allowedItemIdentifiers() const;
    virtual QStringList defaultItemIdentifiers() const = 0;

    // The last object asked in validation and for a control without target: the application controller.
    QObject *applicationController() const { return m_applicationController; }
    void setApplicationController(QObject *controller);
    // Validates every item the toolbar shows now.
    void validateVisibleItems();

protected:
    // An item showing the control; a button gets a menu form sending its action, titled with the label.
    virtual VLToolbarItem *createToolbarItemWithIdentifier(const QString &itemIdentifier, QWidget *view,
                                                           const QString &label);
    // Records an item made some other way (a group), after the items made before it.
    void recordItem(VLToolbarItem *item);
    // The controller deletes the toolbar unless a window has taken it.
    void setToolbar(VLToolbar *toolbar);

private:
    QPointer<VLToolbar> m_toolbar;
    QStringList m_itemIdentifiersArray;
    QHash<QString, VLToolbarItem *> m_itemsDict;
    QPointer<QObject> m_applicationController;
};
