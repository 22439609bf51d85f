#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QTextEdit;
class QUrl;
class VLBitlyURLShortenerConnection;
class VLError;
class VLFeedItem;
class VLHTMLSyntaxHighlighter;

// The sheet that posts one item to Twitter: the item's default tweet text, editable, its links marked and,
// with the feed's bit.ly account set up, shortened while the user watches; counted as the service counts it.
// Post (or Enter) hands the text to a sharing job of the sharing manager; Cancel (or Escape) posts nothing.
// One shared instance.
class VLTwitterPostPanel : public QDialog
{
    Q_OBJECT

public:
    static constexpr qsizetype MaximumTweetLength = 280;
    // The sheet's response: 1 when posted, 0 when cancelled.
    using CompletionHandler = std::function<void(int response)>;

    static VLTwitterPostPanel &sharedPanel();
    ~VLTwitterPostPanel() override;

    // Shows the sheet for the item on the window (window-modal); the handler hears how it ended.
    void showPanelToAnnounceItem(const std::shared_ptr<VLFeedItem> &item, QWidget *window,
                                 CompletionHandler handler = {});

    const std::shared_ptr<VLFeedItem> &feedItem() const { return m_feedItem; }
    QString tweetText() const;
    void setTweetText(const QString &text);
    qsizetype characterCount() const;
    QString titleText() const;
    QStringList linksInText() const;
    // The shortener of the last shown item's bit.ly account; none without one.
    VLBitlyURLShortenerConnection *urlShortener() const { return m_urlShortener.get(); }
    // Links are being shortened: the indicator spins and says so.
    bool isShortening() const { return m_pendingShortenings > 0; }
    QTextEdit *tweetTextView() const { return m_tweetTextView; }

public slots:
    // Posts unless the text is too long, which an alert says instead, keeping the sheet open.
    void postToTwitter();
    void cancelOperation();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int response) override;

private:
    explicit VLTwitterPostPanel(QWidget *parent = nullptr);
    void tweetTextDidChange();
    // Marks the links afresh in the link colour, underlined, as links to click.
    void markLinks();
    // Spelling is checked while "VLAutoCheckSpelling" is on, never inside a detected link.
    void updateSpellChecking();
    bool isInDetectedLink(qsizetype position) const;
    void startShorteningLinks();
    void shortenLink(const QString &link);
    void linkWasShortened(quint64 showing, const QString &link, const QUrl &shortURL, const VLError &error);
    void replaceLink(const QString &longLink, const QString &shortLink);
    void setShortening(int pending);

    std::shared_ptr<VLFeedItem> m_feedItem;
    CompletionHandler m_completionHandler;
    std::unique_ptr<VLBitlyURLShortenerConnection> m_urlShortener;
    // Counts the showings, so that a link shortened for an earlier one edits nothing.
    quint64 m_showing = 0;
    int m_pendingShortenings = 0;
    bool m_markingLinks = false;
    QLabel *m_titleLabel = nullptr;
    QTextEdit *m_tweetTextView = nullptr;
    VLHTMLSyntaxHighlighter *m_spelling = nullptr;
    QLabel *m_characterCountLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
};
