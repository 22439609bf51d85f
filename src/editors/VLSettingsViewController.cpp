/*
 * Builds six settings panes once, in the constructor, and hands them to the base view in a fixed
 * order. The two show methods then ask the base to select a pane it was given there.
 */
#include "VLSettingsViewController.h"

#include "VLEditorSettingsInfoViewController.h"
#include "VLGeneralSettingsInfoViewController.h"
#include "VLPingSettingsInfoViewController.h"
#include "VLPublishSettingsInfoViewController.h"
#include "VLSharingSettingsInfoViewController.h"
#include "VLSparkleSettingsInfoViewController.h"

VLSettingsViewController::VLSettingsViewController(QWidget *parent) : VLFeedInfoPanesView(parent)
{
    // The panes are made without a parent and this class deletes none of them; it keeps the
    // pointers for its getters and show methods.
    m_generalSettingsController = new VLGeneralSettingsInfoViewController;
    m_editorSettingsController = new VLEditorSettingsInfoViewController;
    m_publishSettingsController = new VLPublishSettingsInfoViewController;
    m_sparkleSettingsController = new VLSparkleSettingsInfoViewController;
    m_pingSettingsController = new VLPingSettingsInfoViewController;
    m_sharingSettingsController = new VLSharingSettingsInfoViewController;
    setPanes({m_generalSettingsController, m_editorSettingsController, m_publishSettingsController,
              m_sparkleSettingsController, m_pingSettingsController, m_sharingSettingsController});
}

void VLSettingsViewController::showSparkleSettings()
{
    selectPane(m_sparkleSettingsController);
}

void VLSettingsViewController::showSharingSettings()
{
    selectPane(m_sharingSettingsController);
}
