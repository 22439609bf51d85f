#pragma once

#include "controls/VLToolbarController.h"

#include <memory>

class QLineEdit;
class QMenu;
class QToolButton;
class VLPublishButton;

// The library window's toolbar: New Feed (opening the add-feed menu), New Item, the Links and Share menus
// side by side, Reload, Publish and the search field; Remove is offered in the customise dialog only. The
// buttons send `newItem`, `reloadFeed`, `removeSelectedItems` and the Publish button's actions to whatever
// answers them; items nobody answers are disabled. The arrangement is kept under "LibraryToolbar".
class VLLibraryToolbarController : public VLToolbarController
{
    Q_OBJECT

public:
    explicit VLLibraryToolbarController(QObject *parent = nullptr);
    ~VLLibraryToolbarController() override;

    QStringList defaultItemIdentifiers() const override;

    QToolButton *addFeedButton() const { return m_addFeedButton; }
    QToolButton *addItemButton() const { return m_addItemButton; }
    QToolButton *linksButton() const { return m_linksButton; }
    QToolButton *shareButton() const { return m_shareButton; }
    QToolButton *reloadButton() const { return m_reloadButton; }
    VLPublishButton *publishButton() const { return m_publishButton; }
    QLineEdit *searchField() const { return m_searchField; }
    QToolButton *removeItemButton() const { return m_removeItemButton; }
    // Empty until the window fills them.
    QMenu *addFeedMenu() const { return m_addFeedMenu.get(); }
    QMenu *shareMenu() const { return m_shareMenu.get(); }
    QMenu *linksMenu() const { return m_linksMenu.get(); }

private:
    void createToolbar();
    QToolButton *makeButton(const QString &templateImageName, const QByteArray &action);
    void addShareGroup();

    // Declared first: the buttons and menu forms that show them go before them.
    std::unique_ptr<QMenu> m_addFeedMenu;
    std::unique_ptr<QMenu> m_shareMenu;
    std::unique_ptr<QMenu> m_linksMenu;
    QToolButton *m_addFeedButton = nullptr;
    QToolButton *m_addItemButton = nullptr;
    QToolButton *m_linksButton = nullptr;
    QToolButton *m_shareButton = nullptr;
    QToolButton *m_reloadButton = nullptr;
    VLPublishButton *m_publishButton = nullptr;
    QLineEdit *m_searchField = nullptr;
    QToolButton *m_removeItemButton = nullptr;
};
