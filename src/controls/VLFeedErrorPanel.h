#pragma once

#include "controls/VLErrorPanel.h"
#include "platform/VLNotificationCenter.h"

#include <QList>

#include <memory>

class VLFeed;

// Lists every error of one feed: the channel's, its podcast, sharing and Flattr settings', then each
// item's. The list follows every validation of the feed while it is shown. A feed that leaves the library,
// or a library that closes, closes the panel and lets the feed go.
class VLFeedErrorPanel : public VLErrorPanel
{
    Q_OBJECT

public:
    explicit VLFeedErrorPanel(QWidget *parent = nullptr);
    ~VLFeedErrorPanel() override;

    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    // Moves the observation of validations to the feed (none: observes nothing).
    void setFeed(const std::shared_ptr<VLFeed> &feed);
    void showPanelForFeed(const std::shared_ptr<VLFeed> &feed);
    void refreshErrors() override;

private:
    void stopObservingFeed();
    void forgetFeed();

    std::shared_ptr<VLFeed> m_feed;
    QList<VLNotificationCenter::Token> m_feedObservers;
    VLNotificationCenter::Token m_libraryCloseObserver = 0;
};
