#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class VLFeed;
class VLPreviewWebPage;
class VLPreviewWebView;

// The sheet that previews a podcast feed as its store page. One shared panel serves the program; links
// clicked in the page open outside it, and the page stays.
class VLiTunesPodcastPreviewPanel : public QDialog
{
    Q_OBJECT

public:
    static VLiTunesPodcastPreviewPanel &sharedPanel();

    using CompletionHandler = std::function<void(int result)>;
    // Builds the page from the feed, loads it and shows the panel as a sheet over the window.
    void showPreviewForFeed(const std::shared_ptr<VLFeed> &feed, QWidget *parentWindow,
                            CompletionHandler completionHandler = {});
    // Ends the sheet and leaves an empty page behind.
    void close();

    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    VLPreviewWebView *webView() const { return m_webView; }
    const QUrl &pageURL() const { return m_pageURL; }

private:
    explicit VLiTunesPodcastPreviewPanel(QWidget *parent = nullptr);
    void loadPublished(const QByteArray &html);
    void linkClicked(const QUrl &url, bool opened);

    std::shared_ptr<VLFeed> m_feed;
    VLPreviewWebView *m_webView = nullptr;
    VLPreviewWebPage *m_page = nullptr;
    QUrl m_pageURL;
    QUrl m_artworkURL;
    CompletionHandler m_completionHandler;
};
