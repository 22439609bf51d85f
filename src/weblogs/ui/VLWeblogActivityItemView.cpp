/*
 * Shows the progress of a weblog job in an activity row. A nested delegate receives the job's
 * calls and turns them into the row's texts and its progress bar. While posts are removed, the
 * bar's own value is the count of posts done, so no second counter has to be kept in step. The row
 * owns the delegate and the delegate points back without owning, so a job that outlives the row
 * does not keep it.
 */
#include "VLWeblogActivityItemView.h"

#include "publishing/ui/VLJobProgressBar.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogConnection.h"
#include "weblogs/VLWeblogJob.h"
#include "weblogs/VLWeblogManager.h"

#include <QPointer>

class VLWeblogActivityItemView::Delegate : public VLWeblogJobDelegate
{
public:
    explicit Delegate(VLWeblogActivityItemView *row) : m_row(row) {}

    void weblogJobDidStart(VLWeblogJob &) override
    {
        // Takes away the "Preparing..." that setJob put there.
        if (m_row)
            m_row->setInformativeText({});
    }

    void weblogJobWillStartGettingTags(VLWeblogJob &) override
    {
        if (m_row)
            m_row->setMessageText(VLWeblogActivityItemView::tr("Fetching tags from \"%1\"").arg(m_row->weblogName()));
    }

    void weblogJobWillGetRecentPosts(VLWeblogJob &) override
    {
        if (m_row)
            m_row->setMessageText(VLWeblogActivityItemView::tr("Getting posts from \"%1\"").arg(m_row->weblogName()));
    }

    void weblogJobWillDeleteEntries(VLWeblogJob &, qsizetype count) override
    {
        // Gives the bar its total and starts it at 0; the calls for the single posts read both
        // numbers back from it.
        if (m_row)
            m_row->progressIndicator()->setDeterminate(count, 0);
    }

    void weblogJobWillDeleteEntry(VLWeblogJob &, const VLWeblogEntryPointer &entry) override
    {
        if (!m_row)
            return;
        const QString title = entry ? entry->title : QString();
        m_row->setMessageText(title.isEmpty() ? VLWeblogActivityItemView::tr("Removing post...")
                                              : VLWeblogActivityItemView::tr("Removing \"%1\"").arg(title));
        // The value counts the posts already removed, hence the 1 added below. With 3 posts the
        // first reads "1 of 3" at value 0, then weblogJobDidDeleteEntry makes it 1 and the next
        // reads "2 of 3".
        const VLJobProgressBar *bar = m_row->progressIndicator();
        m_row->setInformativeText(
            VLWeblogActivityItemView::tr("%1 of %2 posts").arg(bar->jobValue() + 1).arg(bar->jobMaximum()));
    }

    void weblogJobDidDeleteEntry(VLWeblogJob &, const VLWeblogEntryPointer &) override
    {
        if (m_row)
            m_row->progressIndicator()->setJobValue(m_row->progressIndicator()->jobValue() + 1);
    }

    void weblogJobDidEncounterError(VLWeblogJob &job, const VLError &error) override
    {
        if (!m_row)
            return;
        const QString message =
            job.requestType() == VLWeblogConnection::GetCategoriesRequest
                ? VLWeblogActivityItemView::tr("Error getting categories from \"%1\"").arg(m_row->weblogName())
                : VLWeblogActivityItemView::tr("An error occurred.");
        m_row->showError(message, error.localizedDescription());
    }

    void weblogJobDidEnd(VLWeblogJob &) override
    {
        // Only the animation stops here; the row itself stays.
        if (m_row)
            m_row->progressIndicator()->stopAnimation();
    }

private:
    // Becomes null when the row is deleted, which is why the calls check it before use.
    QPointer<VLWeblogActivityItemView> m_row;
};

VLWeblogActivityItemView::VLWeblogActivityItemView(QWidget *parent)
    : VLJobActivityItemView(parent), m_delegate(std::make_shared<Delegate>(this))
{
}

VLWeblogActivityItemView::~VLWeblogActivityItemView() = default;

void VLWeblogActivityItemView::setJob(const VLActivityJob &job)
{
    VLActivityItemView::setJob(job);
    // std::get throws if the variant holds another kind of job, so this row may only be given
    // weblog jobs.
    m_weblogJob = std::get<std::shared_ptr<VLWeblogJob>>(job);
    if (!m_weblogJob)
        return;
    m_weblogJob->setDelegate(m_delegate);
    if (m_weblogJob->requestType() == VLWeblogConnection::GetCategoriesRequest)
        setMessageText(tr("Fetching categories from \"%1\"").arg(weblogName()));
    else if (m_weblogJob->requestType() == VLWeblogConnection::DeletePostRequest)
        setMessageText(tr("Removing posts from \"%1\"").arg(weblogName()));
    setInformativeText(tr("Preparing..."));
}

QString VLWeblogActivityItemView::weblogName() const
{
    return m_weblogJob && m_weblogJob->weblog() ? m_weblogJob->weblog()->name() : QString();
}

void VLWeblogActivityItemView::cancelJob()
{
    // The local copy keeps the job alive through cancel, even if a call made from there changes
    // the row's own pointer.
    if (const std::shared_ptr<VLWeblogJob> job = m_weblogJob) {
        job->cancel();
        removeFromActivityView();
    }
}

void VLWeblogActivityItemView::rerunWithManager()
{
    if (const std::shared_ptr<VLWeblogJob> job = m_weblogJob)
        VLWeblogManager::sharedManager().rerunJob(job);
}
