#pragma once

#include "platform/VLNotificationCenter.h"

#include <QList>
#include <QToolButton>

#include <memory>

class VLFeed;
class VLPublishJob;

// The toolbar's Publish button. It follows the selected feed: while the publish manager holds a job of
// that feed it shows "PublishWithProgressTemplate", draws the job's upload progress under its image and
// sends `showPublishProgress`; otherwise it shows "PublishTemplate" and sends `publish`. It follows jobs
// only while shown, and catches up with the manager whenever it is shown again.
class VLPublishButton : public QToolButton
{
    Q_OBJECT

public:
    explicit VLPublishButton(QWidget *parent = nullptr);
    ~VLPublishButton() override;

    std::shared_ptr<VLFeed> selectedFeed() const { return m_selectedFeed; }
    void setSelectedFeed(const std::shared_ptr<VLFeed> &feed);
    bool isPublishing() const { return m_publishing; }
    void setPublishing(bool publishing);
    // The share of the job's bytes written, from 0.
    double completed() const { return m_completed; }
    void setCompleted(double completed);
    // Takes the job's progress: bytes written over bytes to write, 0 while there is nothing to write.
    void updateForPublishJob(const VLPublishJob &job);

    // Where the progress is drawn within the image's bounds: the track, and the part of it the bar covers
    // (empty while nothing is completed).
    static QRectF trackRect(const QRectF &bounds);
    static QRectF barRect(const QRectF &bounds, double completed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The button without the label under its image, so the progress never covers the label.
    QRectF imageBounds() const;
    void startObserving();
    void stopObserving();
    void followManagersJob();
    // The job of the notification when it belongs to the selected feed.
    const VLPublishJob *selectedFeedsJob(const VLNotification &notification) const;
    void updateIcon();

    std::shared_ptr<VLFeed> m_selectedFeed;
    bool m_publishing = false;
    double m_completed = 0;
    QList<VLNotificationCenter::Token> m_observers;
};
