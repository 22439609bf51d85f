/*
 * Shows a sharing job's progress in its activity row. setJob registers a Delegate with the job,
 * and the job's calls then become texts and bar changes: the total first, then for each item a
 * title and count before posting and a step of the bar after it. An end without error removes the
 * row, while an error switches it to the error view.
 */
#include "VLSharingActivityItemView.h"

#include "model/VLFeedItem.h"
#include "publishing/ui/VLActivityView.h"
#include "publishing/ui/VLJobProgressBar.h"
#include "weblogs/VLSharingJob.h"
#include "weblogs/VLSharingManager.h"

#include <QPointer>

// Stands between job and widget: the guarded pointer turns null with the row, so each callback
// checks it before touching anything.
class VLSharingActivityItemView::Delegate : public VLSharingJobDelegate
{
public:
    explicit Delegate(VLSharingActivityItemView *row) : m_row(row) {}

    void sharingJobDidStart(VLSharingJob &) override
    {
        // Clears the "Preparing..." that setJob put there.
        if (m_row)
            m_row->setInformativeText({});
    }

    void sharingJobWillPostUpdates(VLSharingJob &, qsizetype count) override
    {
        // Must come before the first item, whose count reads the total back from the bar.
        if (m_row)
            m_row->progressIndicator()->setDeterminate(count, 0);
    }

    void sharingJobWillPostUpdateForItem(VLSharingJob &, const std::shared_ptr<VLFeedItem> &item) override
    {
        if (!m_row)
            return;
        m_row->setMessageText(
            VLSharingActivityItemView::tr("Sending update for \"%1\"").arg(item ? item->title() : QString()));
        const VLJobProgressBar *bar = m_row->progressIndicator();
        // The bar itself is the counter and holds the updates already posted: with 2 of 5 done,
        // the line reads "3 of 5 updates".
        m_row->setInformativeText(
            VLSharingActivityItemView::tr("%1 of %2 updates").arg(bar->jobValue() + 1).arg(bar->jobMaximum()));
    }

    void sharingJobDidPostUpdateForItem(VLSharingJob &, const std::shared_ptr<VLFeedItem> &) override
    {
        // Moves on only after the posting, so an update under way is not counted as done.
        if (m_row)
            m_row->progressIndicator()->setJobValue(m_row->progressIndicator()->jobValue() + 1);
    }

    void sharingJobDidEncounterError(VLSharingJob &, const VLError &error) override
    {
        if (m_row)
            m_row->showError(VLSharingActivityItemView::tr("Error sending updates to %1").arg(m_row->serviceName()),
                             error.localizedDescription());
    }

    void sharingJobDidEnd(VLSharingJob &job) override
    {
        // A failed job's row stays with its error.
        if (!m_row || job.isError())
            return;
        m_row->progressIndicator()->stopAnimation();
        // The row may not be in an activity view, in which case there is nothing to remove it
        // from.
        if (VLActivityView *activity = m_row->activityView())
            activity->removeEndedJob(&job);
    }

private:
    QPointer<VLSharingActivityItemView> m_row;
};

VLSharingActivityItemView::VLSharingActivityItemView(QWidget *parent)
    : VLJobActivityItemView(parent), m_delegate(std::make_shared<Delegate>(this))
{
}

VLSharingActivityItemView::~VLSharingActivityItemView() = default;

void VLSharingActivityItemView::setJob(const VLActivityJob &job)
{
    VLActivityItemView::setJob(job);
    // Expects a sharing job: std::get throws when the variant holds another kind. A null job is
    // accepted and leaves the texts as they were.
    m_sharingJob = std::get<std::shared_ptr<VLSharingJob>>(job);
    if (!m_sharingJob)
        return;
    m_sharingJob->setDelegate(m_delegate);
    setMessageText(tr("Sending updates to %1").arg(serviceName()));
    setInformativeText(tr("Preparing..."));
}

QString VLSharingActivityItemView::serviceName() const
{
    return m_sharingJob ? m_sharingJob->localizedServiceName() : QString();
}

void VLSharingActivityItemView::cancelJob()
{
    if (!m_sharingJob)
        return;
    m_sharingJob->cancel();
    // The row is not removed here; that waits for the job's end to reach the delegate. Until then
    // the count means nothing, so the bar turns indeterminate.
    progressIndicator()->setIndeterminate();
    setMessageText(tr("Cancelling..."));
    setInformativeText({});
}

void VLSharingActivityItemView::rerunWithManager()
{
    // The local copy keeps the job alive during the call, even if the row lets go of it meanwhile.
    if (const std::shared_ptr<VLSharingJob> job = m_sharingJob)
        VLSharingManager::sharedManager().rerunJob(job);
}
