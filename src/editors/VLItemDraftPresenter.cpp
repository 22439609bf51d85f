/*
 * Guards the file's URL with a mutex, since it may be read and set on different threads, and
 * forwards change reports to the main queue.
 */
#include "VLItemDraftPresenter.h"

#include "platform/VLMainQueue.h"

VLItemDraftPresenter::VLItemDraftPresenter(std::function<void()> draftDidChange)
    : m_draftDidChange(std::move(draftDidChange))
{
}

void VLItemDraftPresenter::setPresentedItemURL(const QUrl &url)
{
    std::lock_guard lock(m_mutex);
    m_url = url;
}

QUrl VLItemDraftPresenter::presentedItemURL() const
{
    std::lock_guard lock(m_mutex);
    return m_url;
}

void VLItemDraftPresenter::presentedItemDidChange()
{
    VLMainQueue::post(m_draftDidChange);
}
