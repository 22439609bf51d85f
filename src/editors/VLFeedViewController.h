#pragma once

#include "VLFeedInfoPanesView.h"
#include "platform/VLNotificationCenter.h"

class QModelIndex;
class VLDublinCoreInfoViewController;
class VLFlattrInfoViewController;
class VLMediaInfoViewController;
class VLSparkleInfoViewController;
class VLStandardInfoViewController;
class VLiTunesInfoViewController;

// The library window's Feed view: the selected feed's channel information, one pane per namespace. A
// pane whose fields have validation errors shows a warning button in its outline row.
class VLFeedViewController : public VLFeedInfoPanesView
{
    Q_OBJECT

public:
    explicit VLFeedViewController(QWidget *parent = nullptr);
    ~VLFeedViewController() override;

    // Follows the new feed's validation; the outline reloads.
    void setSelectedFeed(const std::shared_ptr<VLFeed> &feed);
    // Saves the selected feed; NO without one or when saving failed.
    bool saveFeed();

    // The pane's errors in the shared popup at its row's warning button: the one error, or a summary.
    void showErrors(VLFeedInfoViewController *pane, const QRect &buttonRect);

    VLStandardInfoViewController *standardInfoController() const { return m_standardInfoController; }
    VLiTunesInfoViewController *iTunesInfoController() const { return m_iTunesInfoController; }
    VLSparkleInfoViewController *sparkleInfoController() const { return m_sparkleInfoController; }
    VLDublinCoreInfoViewController *dublinCoreInfoController() const { return m_dublinCoreInfoController; }
    VLMediaInfoViewController *mediaInfoController() const { return m_mediaInfoController; }
    VLFlattrInfoViewController *flattrInfoController() const { return m_flattrInfoController; }

private:
    void feedDidCheckValidation();

    VLStandardInfoViewController *m_standardInfoController = nullptr;
    VLiTunesInfoViewController *m_iTunesInfoController = nullptr;
    VLSparkleInfoViewController *m_sparkleInfoController = nullptr;
    VLDublinCoreInfoViewController *m_dublinCoreInfoController = nullptr;
    VLMediaInfoViewController *m_mediaInfoController = nullptr;
    VLFlattrInfoViewController *m_flattrInfoController = nullptr;
    VLNotificationCenter::Token m_validationObserver = 0;
};
