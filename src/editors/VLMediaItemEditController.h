#pragma once

#include "VLItemEditViewController.h"

#include "controls/VLFileDropTextFieldDelegate.h"
#include "publishing/ui/VLUploadMediaThumbnailPanel.h"

#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class VLFileDropTextField;

// The item editor's Media RSS pane: the item's thumbnail address, copied from the feed's or the item's
// artwork or the feed image, or a local picture uploaded with the feed, with that upload's settings. Made
// by the editor for feeds that use the Media RSS extension.
class VLMediaItemEditController : public VLItemEditViewController, public VLFileDropTextFieldDelegate
{
    Q_OBJECT

public:
    VLMediaItemEditController(std::shared_ptr<VLFeedItem> item, VLItemEditController &itemEditController);

    VLFileDropTextField *thumbnailField() const { return m_thumbnailField; }
    QMenu *thumbnailMenu() const { return m_thumbnailMenu; }
    QAction *uploadMenuItem() const { return m_uploadMenuItem; }
    VLUploadMediaThumbnailPanel *uploadSettingsPanel() const { return m_uploadSettingsPanel; }

    Q_INVOKABLE bool validateMenuItem(QAction *menuItem) const;
    bool validateAction(const QByteArray &action) const;

    bool fieldShouldAutoComplete(VLAutoCompleteField *field) override;
    QStringList completionsForField(VLAutoCompleteField *field) override;
    std::optional<bool> fileDropFieldShouldAcceptFiles(VLFileDropTextField *field, const QStringList &paths) override;
    bool fileDropFieldDidAcceptFiles(VLFileDropTextField *field, const QStringList &paths) override;

public slots:
    void insertItemITunesImageIntoThumbnail(QObject *sender = nullptr);
    void insertFeedITunesImageIntoThumbnail(QObject *sender = nullptr);
    void insertFeedImageIntoThumbnail(QObject *sender = nullptr);
    void chooseThumbnailImageFile(QObject *sender = nullptr);
    void editThumbnailUploadSettings(QObject *sender = nullptr);

private:
    void makeRow();
    // The ticks and enabled states of the field's menu, as it is about to show.
    void thumbnailMenuNeedsUpdate();
    void setThumbnailURL(const QUrl &url);
    // Runs the action once the item has a GUID, after asking to make one; nothing when the user declines.
    void runWithGUID(std::function<void()> action);
    void showChooseThumbnailFileSheet();
    void showUploadSettingsSheet();

    VLFileDropTextField *m_thumbnailField = nullptr;
    QMenu *m_thumbnailMenu = nullptr;
    QAction *m_uploadMenuItem = nullptr;
    QList<QAction *> m_menuActions;
    QPointer<VLUploadMediaThumbnailPanel> m_uploadSettingsPanel;
};
