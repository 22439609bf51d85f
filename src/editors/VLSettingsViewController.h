/*
 * Declares a view that gathers six settings panes for one selected feed and gives callers typed
 * access to them. Setting the feed stores it through the base class, and the panes take it from
 * there.
 */
#pragma once

#include "VLFeedInfoPanesView.h"

// Forward declarations are enough, since the class just stores and returns pointers; a caller that
// uses a pane must include that pane's header.
class VLEditorSettingsInfoViewController;
class VLGeneralSettingsInfoViewController;
class VLPingSettingsInfoViewController;
class VLPublishSettingsInfoViewController;
class VLSharingSettingsInfoViewController;
class VLSparkleSettingsInfoViewController;

// The library window's Settings view: the library-side settings of the selected feed.
class VLSettingsViewController : public VLFeedInfoPanesView
{
    Q_OBJECT

public:
    explicit VLSettingsViewController(QWidget *parent = nullptr);

    // The panes follow; the outline is not reloaded.
    void setSelectedFeed(const std::shared_ptr<VLFeed> &feed) { storeSelectedFeed(feed); }

    // Select the pane's row, which shows the pane.
    void showSparkleSettings();
    void showSharingSettings();

    // This getter and those below lend out a pane that the view made in its constructor. The
    // caller must not delete it.
    VLGeneralSettingsInfoViewController *generalSettingsController() const
    {
        return m_generalSettingsController;
    }
    VLEditorSettingsInfoViewController *editorSettingsController() const
    {
        return m_editorSettingsController;
    }
    VLPublishSettingsInfoViewController *publishSettingsController() const
    {
        return m_publishSettingsController;
    }
    VLSparkleSettingsInfoViewController *sparkleSettingsController() const
    {
        return m_sparkleSettingsController;
    }
    VLPingSettingsInfoViewController *pingSettingsController() const { return m_pingSettingsController; }
    VLSharingSettingsInfoViewController *sharingSettingsController() const
    {
        return m_sharingSettingsController;
    }

private:
    // Plain pointers that do not delete what they point to. They are null until the constructor
    // body assigns them.
    VLGeneralSettingsInfoViewController *m_generalSettingsController = nullptr;
    VLEditorSettingsInfoViewController *m_editorSettingsController = nullptr;
    VLPublishSettingsInfoViewController *m_publishSettingsController = nullptr;
    VLSparkleSettingsInfoViewController *m_sparkleSettingsController = nullptr;
    VLPingSettingsInfoViewController *m_pingSettingsController = nullptr;
    VLSharingSettingsInfoViewController *m_sharingSettingsController = nullptr;
};
