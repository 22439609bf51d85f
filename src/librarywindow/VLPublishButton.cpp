/*
 * Keeps the toolbar's publish button in step with the selected feed's job. State arrives in two
 * ways: followManagersJob asks the manager when the feed changes or the button is shown, and
 * notifications report changes while it is visible. Both end in setPublishing, which switches
 * action and icon, and in updateForPublishJob, which sets the share that paintEvent draws as a
 * bar.
 */
#include "VLPublishButton.h"

#include "controls/VLControlAction.h"
#include "controls/VLTemplateIcon.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishManager.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal TrackInset = 3;
constexpr qreal TrackBottomOffset = 11;
constexpr qreal TrackHeight = 6;
constexpr qreal TrackRadius = 3;

} // namespace

VLPublishButton::VLPublishButton(QWidget *parent) : QToolButton(parent)
{
    setIconSize(QSize(VLTemplateIcon::ToolbarImageSize, VLTemplateIcon::ToolbarImageSize));
    setAutoRaise(true);
    setPublishing(false);
}

// The observers capture this button, so they must be gone before it is.
VLPublishButton::~VLPublishButton()
{
    stopObserving();
}

// The manager is asked at once, since a job of the new feed may have started long before and its
// notification has passed.
void VLPublishButton::setSelectedFeed(const std::shared_ptr<VLFeed> &feed)
{
    m_selectedFeed = feed;
    followManagersJob();
}

void VLPublishButton::setPublishing(bool publishing)
{
    m_publishing = publishing;
    VLControlAction::setAction(this, publishing ? "showPublishProgress" : "publish");
    updateIcon();
    update();
}

void VLPublishButton::setCompleted(double completed)
{
    m_completed = completed;
    update();
}

void VLPublishButton::updateForPublishJob(const VLPublishJob &job)
{
    const qint64 toWrite = job.bytesToWrite();
    // The test for less than 1 avoids a division by zero before the size is known. With 50 of 200
    // bytes written the share is 0.25.
    setCompleted(toWrite < 1 ? 0 : double(job.bytesWritten()) / double(toWrite));
}

QRectF VLPublishButton::trackRect(const QRectF &bounds)
{
    // In bounds 32 wide and 32 high at the origin, the track starts at 3, 21 and is 26 wide and 6
    // high, which leaves 5 below it.
    return QRectF(bounds.left() + TrackInset, bounds.top() + bounds.height() - TrackBottomOffset,
                  bounds.width() - 2 * TrackInset, TrackHeight);
}

QRectF VLPublishButton::barRect(const QRectF &bounds, double completed)
{
    const QRectF track = trackRect(bounds);
    // Written as a negation so that a NaN share also gives an empty bar.
    if (!(completed > 0))
        return {};
    // Rounded up so that the first progress already shows: on a track 26 wide, a share of 0.01
    // gives a bar of 1 and 0.5 gives 13. Rounding can pass the end of a track of fractional width,
    // so the result below is cut to the track.
    const qreal width = std::ceil(std::min(completed, 1.0) * track.width());
    if (width < 1)
        return {};
    return QRectF(track.topLeft(), QSizeF(std::min(width, track.width()), track.height()));
}

void VLPublishButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!m_publishing)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = trackRect(imageBounds());
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(track, TrackRadius, TrackRadius);

    // The whole track's rounded shape cut at the bar's width: rounded on the left, square on the right.
    const QRectF bar = barRect(imageBounds(), m_completed);
    if (bar.isEmpty())
        return;
    QPainterPath shape;
    shape.addRoundedRect(track, track.height() / 2, track.height() / 2);
    QPainterPath cut;
    cut.addRect(bar);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawPath(shape.intersected(cut));
}

QRectF VLPublishButton::imageBounds() const
{
    QRectF bounds = rect();
    // Other button styles, or an empty label, use the full height.
    if (toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !text().isEmpty())
        bounds.setHeight(bounds.height() - fontMetrics().height());
    return bounds;
}

void VLPublishButton::showEvent(QShowEvent *event)
{
    QToolButton::showEvent(event);
    // Observing starts before the manager is asked. What happened while the button was hidden is
    // then made up for by followManagersJob.
    startObserving();
    followManagersJob();
}

void VLPublishButton::hideEvent(QHideEvent *event)
{
    QToolButton::hideEvent(event);
    stopObserving();
}

void VLPublishButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcon();
}

void VLPublishButton::startObserving()
{
    // A filled list means the observers are in place; adding them twice would handle each
    // notification twice.
    if (!m_observers.isEmpty())
        return;
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    // Observers are not tied to a job. Each handler compares the feed when the notification
    // arrives, so selecting another feed needs no new registration.
    m_observers.append(center.addObserver(VLPublishManagerDidAddJobNotification, nullptr,
                                          [this](const VLNotification &note) {
                                              if (const VLPublishJob *job = selectedFeedsJob(note)) {
                                                  setPublishing(true);
                                                  updateForPublishJob(*job);
                                              }
                                          }));
    // An error, a cancel and a normal end all return the button to its idle state. This goes by
    // the notification alone, so it does not matter whether the manager still holds the job.
    for (const QString &name : {VLPublishJobDidEncounterErrorNotification, VLPublishJobDidCancelNotification,
                                VLPublishJobDidEndNotification})
        m_observers.append(center.addObserver(name, nullptr, [this](const VLNotification &note) {
            if (selectedFeedsJob(note))
                setPublishing(false);
        }));
    // Progress moves the bar without touching the publishing state, which spares a new action and
    // icon at every update.
    m_observers.append(center.addObserver(VLPublishJobDidUpdateProgressNotification, nullptr,
                                          [this](const VLNotification &note) {
                                              if (const VLPublishJob *job = selectedFeedsJob(note))
                                                  updateForPublishJob(*job);
                                          }));
}

void VLPublishButton::stopObserving()
{
    for (const VLNotificationCenter::Token token : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    // The empty list is what lets startObserving register again at the next show.
    m_observers.clear();
}

void VLPublishButton::followManagersJob()
{
    const std::shared_ptr<VLPublishJob> job =
        m_selectedFeed ? VLPublishManager::sharedManager().publishJobForFeed(m_selectedFeed) : nullptr;
    // Set in both cases, so a feed without a job clears the state left by the one before.
    setPublishing(job != nullptr);
    if (job)
        updateForPublishJob(*job);
}

// Feeds are compared by identity, not content. The pointer is borrowed from the notification and
// is used within the handler, not kept.
const VLPublishJob *VLPublishButton::selectedFeedsJob(const VLNotification &notification) const
{
    const auto *job = notification.objectAs<const VLPublishJob>();
    return job && m_selectedFeed && job->feed() == m_selectedFeed ? job : nullptr;
}

void VLPublishButton::updateIcon()
{
    setIcon(VLTemplateIcon::icon(m_publishing ? QStringLiteral("PublishWithProgressTemplate")
                                              : QStringLiteral("PublishTemplate"),
                                 *this));
}
