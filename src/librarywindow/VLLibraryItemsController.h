#pragma once

#include "platform/VLNotificationCenter.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class VLFeed;
class VLFeedItem;
class VLItemsArrayController;
class VLItemsViewController;
class VLLandscapeViewController;
class VLPortraitViewController;
class VLPreviewContainerView;
class VLPreviewView;
class VLSeasonsViewController;
class VLSidebarController;

// The library window's Items and Drafts view. It owns the three layouts of the item list (portrait,
// landscape, and seasons for serial podcasts), shows the one that suits the selected feed, moves the one
// preview container into it, and carries the pane's commands: errors only, drafts, duplicate, open
// enclosure, Twitter, sharing, and the titles of the Items and Editor menus. Item commands go to the
// array controller of the layout shown. It follows the sidebar's selection itself.
class VLLibraryItemsController : public QWidget
{
    Q_OBJECT

public:
    // "PreviewOrientation": 0 landscape, any other value (or none) portrait.
    static const QString PreviewOrientationKey;

    VLLibraryItemsController(VLSidebarController *sidebarController, QWidget *parent = nullptr);
    ~VLLibraryItemsController() override;

    const std::shared_ptr<VLFeed> &selectedFeed() const { return m_selectedFeed; }
    void setSelectedFeed(const std::shared_ptr<VLFeed> &feed);
    bool showDrafts() const { return m_showDrafts; }
    void setShowDrafts(bool showDrafts);
    bool showErrorsOnly() const { return m_showErrorsOnly; }
    void setShowErrorsOnly(bool showErrorsOnly);
    // A serial podcast.
    bool shouldShowSeasonsView() const;

    // The array controller of the layout shown: every item command goes to it.
    VLItemsArrayController *itemsArrayController() const;
    VLPortraitViewController *portraitViewController();
    VLLandscapeViewController *landscapeViewController();
    VLSeasonsViewController *seasonsViewController();
    // The layout shown, or none before the first layout choice.
    VLItemsViewController *shownViewController() const { return m_shownViewController; }

    QWidget *itemsViewContainer() const { return m_itemsViewContainer; }
    VLPreviewContainerView *previewContainerView() const { return m_previewContainerView; }
    VLPreviewView *previewView() const;
    QLabel *enclosureNameField() const { return m_enclosureNameField; }
    QLabel *previewArtworkView() const { return m_previewArtworkView; }
    QAbstractButton *sidebarButton() const;
    QLabel *statusField() const { return m_statusField; }
    // The toolbar's search field, whose text filters the lists.
    QLineEdit *searchField() const { return m_searchField; }
    void setSearchField(QLineEdit *searchField);

    // The items of the current drag out of the list, and the copies of the last cut or copy.
    const QList<std::shared_ptr<VLFeedItem>> &draggedItems() const { return m_draggedItems; }
    void setDraggedItems(const QList<std::shared_ptr<VLFeedItem>> &items) { m_draggedItems = items; }
    const QList<std::shared_ptr<VLFeedItem>> &copiedItems() const { return m_copiedItems; }
    void setCopiedItems(const QList<std::shared_ptr<VLFeedItem>> &items) { m_copiedItems = items; }

    // --- Layouts.
    void updateLayoutForFeed();
    void showPortraitPreview();
    void showLandscapePreview();
    void showSeasonsView();
    // Called by the list's refresh: the list, or the placeholder over an empty feed.
    void showItemsView();
    void showPlaceholderView();

    // --- Sharing: each selected item's title (when it has one), then its link for sharing, in selection
    // order.
    QStringList itemsForSharing() const;

    // --- Menus.
    void updateItemsMenu(QMenu *menu) const;
    void updateEditorMenu(QMenu *menu, quint64 textFormat) const;
    void updateShareMenu(QMenu *menu);
    // The selected feed's editor text format (the Editor menu's when no item editor is in front).
    quint64 effectiveEditorTextFormat() const;
    bool validateAction(const QByteArray &action) const;

    Q_INVOKABLE bool canDuplicateItems() const;
    Q_INVOKABLE bool canPostToTwitter() const;
    Q_INVOKABLE bool canPerformSharingService() const;
    Q_INVOKABLE bool canShowPortraitPreview() const;
    Q_INVOKABLE bool canShowLandscapePreview() const;
    Q_INVOKABLE bool canOpenEnclosureURL() const;

    // The landscape list's order, stored when the program ends.
    void saveSortDescriptors() const;

public slots:
    void toggleShowErrorsOnly();
    void duplicateItems();
    // The selected item's enclosure, opened by the desktop: web addresses, or the item's own local file.
    void openEnclosureURL();
    void postToTwitter();
    // The View menu's choices: they switch only when the stored orientation differs.
    void showPortraitPreview(QObject *sender);
    void showLandscapePreview(QObject *sender);

signals:
    void showErrorsOnlyChanged(bool showErrorsOnly);

private:
    VLItemsViewController *prepareViewController(VLItemsViewController *controller);
    void showListLayout(VLItemsViewController *shown, VLItemsViewController *other, bool portrait);
    void placeLayout(VLItemsViewController *shown);
    QList<VLItemsViewController *> createdViewControllers() const;
    void observeNotifications();
    void observeFeed(const std::shared_ptr<VLFeed> &previous, const std::shared_ptr<VLFeed> &feed);
    void searchFieldDidChange();
    void selectionDidChange();
    void updateEnclosureStrip();
    QWidget *makeFunctionBar();
    QWidget *makeEnclosureStrip();

    VLSidebarController *m_sidebarController;
    std::shared_ptr<VLFeed> m_selectedFeed;
    bool m_showDrafts = false;
    bool m_showErrorsOnly = false;
    VLPortraitViewController *m_portraitViewController = nullptr;
    VLLandscapeViewController *m_landscapeViewController = nullptr;
    VLSeasonsViewController *m_seasonsViewController = nullptr;
    VLItemsViewController *m_shownViewController = nullptr;
    QWidget *m_itemsViewContainer = nullptr;
    VLPreviewContainerView *m_previewContainerView = nullptr;
    QLabel *m_previewArtworkView = nullptr;
    QLabel *m_enclosureNameField = nullptr;
    QLabel *m_statusField = nullptr;
    QPointer<QLineEdit> m_searchField;
    QList<std::shared_ptr<VLFeedItem>> m_draggedItems;
    QList<std::shared_ptr<VLFeedItem>> m_copiedItems;
    QList<VLNotificationCenter::Token> m_observers;
    VLNotificationCenter::Token m_podcastTypeObserver = 0;
    qint64 m_validationObserver = 0;
};
