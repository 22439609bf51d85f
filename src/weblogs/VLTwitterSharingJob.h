#pragma once

#include "VLSharingJob.h"

class VLTwitterSettings;

// Posts one tweet text, unchanged (the tweet sheet has counted it and shortened its links), for an item.
class VLTwitterSharingJob : public VLSharingJob
{
public:
    // A job for the Twitter settings of the item's feed.
    static std::shared_ptr<VLTwitterSharingJob> twitterSharingJobWithText(const QString &text,
                                                                          const std::shared_ptr<VLFeedItem> &item);
    static std::shared_ptr<VLTwitterSharingJob> jobWithSettings(std::shared_ptr<VLTwitterSettings> settings,
                                                                const QString &text,
                                                                const std::shared_ptr<VLFeedItem> &item);

    const QString &tweetText() const { return m_tweetText; }
    const std::shared_ptr<VLFeedItem> &feedItem() const { return m_feedItem; }

    std::shared_ptr<VLSharingJob> jobToRerunFailedItems() const override;

protected:
    void start() override;
    void sharingConnectionDidEnd(VLSharingConnection &connection) override;

private:
    VLTwitterSharingJob() = default;

    QString m_tweetText;
    std::shared_ptr<VLFeedItem> m_feedItem;
};
