#pragma once

#include "platform/VLError.h"

#include <QUrl>

#include <atomic>
#include <memory>

class VLFileCopyOperation;

// Hears how one copy goes. Called on the copying thread, one callback at a time and in order; each returns
// once the delegate has dealt with it, so a delegate that hands the callback to main waits for it there.
class VLFileCopyOperationDelegate
{
public:
    virtual ~VLFileCopyOperationDelegate() = default;

    virtual void fileCopyOperationDidStart(VLFileCopyOperation &operation) = 0;
    // One chunk, not a running total.
    virtual void fileCopyOperationDidCopyDataOfLength(VLFileCopyOperation &operation, quint64 length) = 0;
    virtual void fileCopyOperationDidEncounterError(VLFileCopyOperation &operation, const VLError &error) = 0;
    virtual void fileCopyOperationDidEnd(VLFileCopyOperation &operation) = 0;
};

// Copies one local file over another in chunks of 1 MiB. The copy goes to a temporary file beside the
// destination that replaces it only once complete, so a failed or cancelled copy leaves the old file whole.
class VLFileCopyOperation
{
public:
    static constexpr qint64 ChunkSize = 1048576;

    static std::shared_ptr<VLFileCopyOperation> fileCopyOperationToCopyFileAtURL(const QUrl &source,
                                                                                 const QUrl &destination);

    const QUrl &originalFileURL() const { return m_originalFileURL; }
    const QUrl &destinationFileURL() const { return m_destinationFileURL; }
    // Held strongly until the operation is released.
    void setDelegate(std::shared_ptr<VLFileCopyOperationDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // The whole run: start, copy, then the error or the end; a cancelled copy reports nothing more. An
    // exception becomes an error of VLFileCopyOperationErrorDomain.
    void main();
    // The copy loop: YES when done or cancelled, NO with the error.
    bool copyFile(VLError *error);

    // Any thread; the copy stops before its next chunk.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

private:
    VLFileCopyOperation(QUrl source, QUrl destination);
    void reportError(const VLError &error);

    const QUrl m_originalFileURL;
    const QUrl m_destinationFileURL;
    std::shared_ptr<VLFileCopyOperationDelegate> m_delegate;
    std::atomic<bool> m_cancelled{false};
};
