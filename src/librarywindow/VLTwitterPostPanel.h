#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class VLFeedItem;

// The sheet that posts one item to Twitter: the item's default tweet text, editable, counted as the
// service counts it; Post hands the text to a sharing job of the sharing manager, Cancel posts nothing.
// One shared instance.
class VLTwitterPostPanel : public QDialog
{
    Q_OBJECT

public:
    static constexpr qsizetype MaximumTweetLength = 280;

    static VLTwitterPostPanel &sharedPanel();

    // Shows the sheet for the item on the window (window-modal).
    void showPanelToAnnounceItem(const std::shared_ptr<VLFeedItem> &item, QWidget *window);

    const std::shared_ptr<VLFeedItem> &feedItem() const { return m_feedItem; }
    QString tweetText() const;
    void setTweetText(const QString &text);
    qsizetype characterCount() const;
    QString titleText() const;

public slots:
    // Posts unless the text is too long, which an alert says instead, keeping the sheet open.
    void postToTwitter();
    void cancelOperation();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit VLTwitterPostPanel(QWidget *parent = nullptr);
    void updateCharacterCount();

    std::shared_ptr<VLFeedItem> m_feedItem;
    QLabel *m_titleLabel = nullptr;
    QPlainTextEdit *m_tweetTextView = nullptr;
    QLabel *m_characterCountLabel = nullptr;
};
