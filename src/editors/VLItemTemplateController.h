#pragma once

#include "VLTemplateView.h"
#include "VLTemplateViewControllerDelegate.h"

#include "platform/VLNotificationCenter.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QListView;
class QStandardItemModel;
class QWidget;
class VLFeed;
class VLFeedItem;
class VLItemTemplateControllerDelegate;
class VLItemTemplateViewController;
class VLMediaTemplateViewController;
class VLSidebarInfoCell;
class VLSparkleTemplateViewController;
class VLTemplate;
class VLTemplateHeaderView;
class VLTemplateViewController;
class VLWordPressTemplateViewController;
class VLDublinCoreTemplateViewController;
class VLiTunesTemplateViewController;

// The template editing view: the list of extension panes on the left, the selected pane under its header
// on the right. It edits a working copy of one template (setItemTemplate); its owner reads itemTemplate
// after a successful commitEditing. It is the content of the item editor's Template mode (with
// createCustomTemplates on: the first change turns the copy into the feed's own template) and of the
// template sheet of the preferences (off).
class VLItemTemplateController : public QObject, public VLTemplateViewControllerDelegate
{
    Q_OBJECT

public:
    explicit VLItemTemplateController(QObject *parent = nullptr);
    ~VLItemTemplateController() override;

    // Whether a feed's weblog is WordPress software, so that the WordPress pane is listed.
    static bool feedPostsToWordPress(const VLFeed *feed);

    QWidget *view() const { return m_view; }
    QListView *extensionsTable() const { return m_extensionsTable; }
    VLTemplateHeaderView *templateHeaderView() const { return m_templateHeaderView; }
    VLTemplateView *templateView() const { return m_templateView; }

    // The six panes in list order.
    const QList<VLTemplateViewController *> &templateControllers() const { return m_templateControllers; }
    // Those listed: all, or all but the WordPress pane when the item's feed does not post to WordPress.
    QList<VLTemplateViewController *> arrangedTemplateControllers() const;
    VLTemplateViewController *currentTemplateController() const { return m_currentTemplateController; }
    // Refused (false) while the current pane cannot commit its editing.
    bool setCurrentTemplateController(VLTemplateViewController *controller);

    const std::shared_ptr<VLFeedItem> &item() const { return m_item; }
    void setItem(const std::shared_ptr<VLFeedItem> &item);
    bool createCustomTemplates() const { return m_createCustomTemplates; }
    void setCreateCustomTemplates(bool create) { m_createCustomTemplates = create; }
    VLItemTemplateControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLItemTemplateControllerDelegate *delegate) { m_delegate = delegate; }

    const std::shared_ptr<VLTemplate> &originalTemplate() const { return m_originalTemplate; }
    const std::shared_ptr<VLTemplate> &currentTemplate() const { return m_currentTemplate; }
    const std::shared_ptr<VLTemplate> &itemTemplate() const { return m_currentTemplate; }
    // Begins editing a fresh copy of the template.
    void setItemTemplate(const std::shared_ptr<VLTemplate> &itemTemplate);
    // The working copy becomes a copy of originalTemplate; every pane validates.
    void loadSettings();

    // The current pane commits, then every pane validates (all of them); true when all are valid.
    bool commitEditing();
    bool hasUnsavedChanges();

    bool canEnableSelectedExtension() const;
    bool isUsingSelectedExtension() const;
    void setIsUsingSelectedExtension(bool isUsing);

    // The actions.
    void save();
    void cancel();
    // Asks first; "Reset" makes the working copy a copy of originalTemplate again.
    void reset();

    void templateViewControllerDidChangeTemplate(VLTemplateViewController &controller) override;
    void templateViewControllerDidValidateTemplate(VLTemplateViewController &controller,
                                                   VLTemplate *validated) override;
    void templateViewControllerDidFailToValidateTemplate(VLTemplateViewController &controller,
                                                         VLTemplate *validated) override;

signals:
    void hasUnsavedChangesChanged();

private:
    void buildView();
    void reloadPaneList();
    void refreshPaneRow(VLTemplateViewController &controller);
    void extensionsSelectionChanged();
    void selectRowOfCurrentPane();
    void giveTemplateToPanes();
    void itemTemplateChanged(const VLNotification &notification);
    void itemTemplateDeleted(const VLNotification &notification);
    void feedWeblogDidChange(const VLNotification &notification);

    VLItemTemplateViewController *m_itemController;
    VLiTunesTemplateViewController *m_iTunesController;
    VLSparkleTemplateViewController *m_sparkleController;
    VLDublinCoreTemplateViewController *m_dublinCoreController;
    VLMediaTemplateViewController *m_mediaController;
    VLWordPressTemplateViewController *m_weblogController;
    QList<VLTemplateViewController *> m_templateControllers;
    VLTemplateViewController *m_currentTemplateController = nullptr;

    std::shared_ptr<VLTemplate> m_originalTemplate;
    std::shared_ptr<VLTemplate> m_currentTemplate;
    std::shared_ptr<VLFeedItem> m_item;
    bool m_createCustomTemplates = false;
    VLItemTemplateControllerDelegate *m_delegate = nullptr;

    QPointer<QWidget> m_view;
    QListView *m_extensionsTable = nullptr;
    QStandardItemModel *m_paneListModel = nullptr;
    VLSidebarInfoCell *m_paneCell = nullptr;
    VLTemplateHeaderView *m_templateHeaderView = nullptr;
    QPointer<VLTemplateView> m_templateView;
    bool m_selectingRow = false;
    QList<quint64> m_observers;
};
