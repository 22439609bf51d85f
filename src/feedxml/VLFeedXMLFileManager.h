#pragma once

#include "platform/VLError.h"
#include "platform/VLFilePresenter.h"
#include "platform/VLNotificationCenter.h"

#include <QString>
#include <QUrl>

#include <memory>

class VLFeed;

// Posted, with the feed as object, after the feed's RSS file was written; at most once per feed in one
// turn of the event loop, however many writes the turn made.
inline const QString VLFeedDidSaveNotification = QStringLiteral("VLFeedDidSaveNotification");

// The one object that reads and writes a feed's RSS file: every change of the feed that reaches the XML
// ends in saveFeed, which rewrites the whole file. Writing is suspended while the manager writes or loads,
// so the feed's setters, which all ask it to save, start no nested write. The feed owns its manager.
// Main thread only.
class VLFeedXMLFileManager : public VLFilePresenter, public std::enable_shared_from_this<VLFeedXMLFileManager>
{
public:
    // A manager for the feed, registered as presenter of the feed's file when the feed has a file name and
    // a parent folder.
    static std::shared_ptr<VLFeedXMLFileManager> initWithFeed(VLFeed *feed);
    ~VLFeedXMLFileManager() override;
    VLFeedXMLFileManager(const VLFeedXMLFileManager &) = delete;
    VLFeedXMLFileManager &operator=(const VLFeedXMLFileManager &) = delete;

    VLFeed *feed() const { return m_feed; }
    // Stops presenting the old feed's file, then presents the new feed's when it has a file name and a
    // parent folder.
    void setFeed(VLFeed *feed);

    bool suspendSaveOperations() const { return m_suspendSaveOperations; }
    // A flag, not a counter: the innermost resume ends a suspension.
    void setSuspendSaveOperations(bool suspend) { m_suspendSaveOperations = suspend; }
    bool libraryIsClosing() const { return m_libraryIsClosing; }

    // Rewrites the feed's file (absoluteFilename) atomically under file coordination, then enqueues
    // VLFeedDidSaveNotification. YES without writing while saving is suspended or the feed is not loaded:
    // only a feed whose file was read as RSS (or that was made here) may replace that file.
    bool saveFeed(VLError *error);
    // Reads the feed from its file with saving suspended; on failure logs
    // "Error loading feed at path %@: %@" and hands out the error.
    bool loadFeed(VLError *error);

    // A file URL of the feed's absoluteFilename; empty while the feed has no file name.
    QUrl presentedItemURL() const override;
    // None: the manager takes in no outside change of the file, so it needs no callbacks.
    VLOperationQueue *presentedItemOperationQueue() override { return nullptr; }

private:
    VLFeedXMLFileManager();

    void registerAsPresenter();
    void libraryManagerWillCloseLibrary();

    VLFeed *m_feed = nullptr;
    bool m_suspendSaveOperations = false;
    bool m_libraryIsClosing = false;
    bool m_registered = false;
    VLNotificationCenter::Token m_closeObserver = 0;
};
