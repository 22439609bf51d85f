#pragma once

#include "platform/VLFilePresenter.h"
#include "platform/VLOperationQueue.h"

#include <QUrl>

#include <functional>
#include <mutex>

// Presents an item editor's draft file: hears when another process changes it and hands that to the main
// thread. The file follows the edited item's GUID, so the editor sets it anew whenever it takes a copy.
class VLItemDraftPresenter : public VLFilePresenter
{
public:
    // Runs on the main thread for each outside change of the file.
    explicit VLItemDraftPresenter(std::function<void()> draftDidChange);

    void setPresentedItemURL(const QUrl &url);
    QUrl presentedItemURL() const override;
    VLOperationQueue *presentedItemOperationQueue() override { return &m_operationQueue; }
    void presentedItemDidChange() override;

private:
    std::function<void()> m_draftDidChange;
    mutable std::mutex m_mutex;
    QUrl m_url;
    VLOperationQueue m_operationQueue{1};
};
