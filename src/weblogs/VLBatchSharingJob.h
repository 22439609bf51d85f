#pragma once

#include "VLSharingJob.h"

#include <QList>

class VLFeed;
class VLTwitterSettings;

// Posts several items one after another, each as its title and sharing link. A failed batch keeps
// currentItem at the failed item; its rerun starts there.
class VLBatchSharingJob : public VLSharingJob
{
public:
    // A Twitter batch for the feed's Twitter settings.
    static std::shared_ptr<VLBatchSharingJob> twitterSharingJobForFeed(const VLFeed &feed,
                                                                       const QList<std::shared_ptr<VLFeedItem>> &items);

    const QList<std::shared_ptr<VLFeedItem>> &itemsToPost() const { return m_itemsToPost; }
    void setItemsToPost(const QList<std::shared_ptr<VLFeedItem>> &items) { m_itemsToPost = items; }
    const std::shared_ptr<VLFeedItem> &currentItem() const { return m_currentItem; }

    std::shared_ptr<VLSharingJob> jobToRerunFailedItems() const override;

protected:
    VLBatchSharingJob() = default;
    // A new batch of the same service for the settings.
    virtual std::shared_ptr<VLBatchSharingJob> makeJobWithSettings(
        const std::shared_ptr<VLFeedSharingSettings> &settings) const = 0;

    void start() override;
    void sharingConnectionDidEnd(VLSharingConnection &connection) override;

private:
    void postItem(const std::shared_ptr<VLFeedItem> &item);

    QList<std::shared_ptr<VLFeedItem>> m_itemsToPost;
    std::shared_ptr<VLFeedItem> m_currentItem;
};

// The batch on Twitter.
class VLTwitterBatchSharingJob : public VLBatchSharingJob
{
public:
    static std::shared_ptr<VLTwitterBatchSharingJob> jobWithSettings(std::shared_ptr<VLTwitterSettings> settings);

protected:
    std::shared_ptr<VLBatchSharingJob> makeJobWithSettings(
        const std::shared_ptr<VLFeedSharingSettings> &settings) const override;

private:
    VLTwitterBatchSharingJob() = default;
};
