#pragma once

#include "VLFeedAddressSheet.h"

#include "platform/VLError.h"

#include <QPointer>

#include <memory>

class VLFeed;
class VLURLSession;
class VLURLSessionTask;
struct VLURLResponse;

// The sheet that replaces a library feed by a fresh download of its source: channel and items are read again
// (local edits to them are lost), the feed's library-side settings and per-item records stay.
class VLReloadFeedPanel : public VLFeedAddressSheet
{
    Q_OBJECT

public:
    explicit VLReloadFeedPanel(QWidget *parent = nullptr);
    ~VLReloadFeedPanel() override;

    // Opens the sheet on the window for the feed, the address prefilled from its record's source URL; the
    // handler gets 1 after a reload attempt that got data (successful or not), 0 after Cancel.
    void showSheetOnWindow(QWidget *parentWindow, const std::shared_ptr<VLFeed> &feed, CompletionHandler handler);

    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    const QUrl &url() const { return m_url; }

    // The Reload button's action.
    void reload();
    void cancel() override;

private:
    void handleResponse(const QByteArray &data, const VLURLResponse &response, const VLError &error);
    void reloadFeedFromData(const QByteArray &data);
    void reportError(const VLError &error);

    std::shared_ptr<VLFeed> m_feed;
    QUrl m_url;
    std::unique_ptr<VLURLSession> m_session;
    QPointer<VLURLSessionTask> m_currentTask;
};
