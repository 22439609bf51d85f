#pragma once

#include "VLFeedAddressSheet.h"

#include "platform/VLError.h"

#include <QList>
#include <QPointer>

#include <memory>

class VLFeed;
class VLURLSession;
class VLURLSessionTask;
struct VLURLResponse;

// The sheet that imports a feed from the web: it downloads the address the user gives, takes either a feed
// or a web page that announces one in its head, and makes a new, unsaved feed of the document. The sheet
// never touches the library: its window reads downloadedFeed() after the response 1.
class VLDownloadFeedPanel : public VLFeedAddressSheet
{
    Q_OBJECT

public:
    explicit VLDownloadFeedPanel(QWidget *parent = nullptr);
    ~VLDownloadFeedPanel() override;

    // Opens the sheet on the window with Download enabled and the address prefilled from the clipboard (else
    // the previous one); the handler gets 1 after a feed was made, 0 after Cancel.
    void showSheetForWindow(QWidget *parentWindow, CompletionHandler handler);

    // The feed made by the last successful download; cleared at the start of every attempt to read data.
    const std::shared_ptr<VLFeed> &downloadedFeed() const { return m_downloadedFeed; }
    // The address the data finally came from, and the MIME type of the last response.
    const QUrl &sourceURL() const { return m_sourceURL; }
    const QString &sourceURLType() const { return m_sourceURLType; }
    const QUrl &url() const { return m_url; }

    // The Download button's action.
    void import();
    void cancel() override;

private:
    void loadFeedOfType(const QString &type, const QUrl &url);
    void handleResponse(const QByteArray &data, const VLURLResponse &response, const VLError &error);
    void autoDiscoverFeedWithData(const QByteArray &data, const QUrl &url);
    void loadFeedFromData(const QByteArray &data);
    void reportError(const VLError &error);
    void endTransfer();

    bool willPerformHTTPRedirection(VLURLSessionTask &task, const VLURLResponse &response, const QUrl &newURL) override;

    QUrl m_url;
    std::shared_ptr<VLFeed> m_downloadedFeed;
    QUrl m_sourceURL;
    QString m_sourceURLType;
    std::unique_ptr<VLURLSession> m_session;
    QPointer<VLURLSessionTask> m_currentTask;
    // The pages searched for a feed link since Download was clicked.
    QList<QUrl> m_searchedPages;
};
