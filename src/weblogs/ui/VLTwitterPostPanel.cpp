/*
 * Lets the user edit and post a tweet for one feed item in a window-modal sheet. A change of the
 * text runs one pass that marks the links and counts what is left, while shortened links come back
 * later and are written into the same text. A showing number and a pending count tie those answers
 * to the sheet that asked for them. The item must be set before the text, and the text before
 * shortening starts, since each step reads the one before. Post, Cancel and Escape end in done,
 * which voids late answers and calls the handler.
 */
#include "VLTwitterPostPanel.h"

#include "VLTextEditLinks.h"

#include "editing/ui/VLHTMLSyntaxHighlighter.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLAlert.h"
#include "platform/VLError.h"
#include "platform/VLSpellChecker.h"
#include "platform/VLUserDefaults.h"
#include "weblogs/VLBitlyURLShortenerConnection.h"
#include "weblogs/VLFeedItemSharing.h"
#include "weblogs/VLSharingManager.h"
#include "weblogs/VLTemporaryLinks.h"
#include "weblogs/VLTweetText.h"
#include "weblogs/VLTwitterSettings.h"
#include "weblogs/VLTwitterSharingJob.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

VLTwitterPostPanel &VLTwitterPostPanel::sharedPanel()
{
    // Shown as a sheet, the panel is its window's child for the while: a window closed under it takes it
    // along, and the next use makes a new one.
    static QPointer<VLTwitterPostPanel> panel;
    if (!panel)
        panel = new VLTwitterPostPanel;
    return *panel;
}

VLTwitterPostPanel::VLTwitterPostPanel(QWidget *parent) : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_tweetTextView = new QTextEdit(this);
    // The tweet is plain text: pasted markup arrives as its text.
    m_tweetTextView->setAcceptRichText(false);
    m_tweetTextView->setTabChangesFocus(true);
    m_tweetTextView->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    m_tweetTextView->installEventFilter(this);
    // Without tracking, a mouse move reaches the viewport only while a button is held, and
    // eventFilter could not change the cursor over a link. Mouse events go to the viewport and
    // keys to the text view itself, hence a filter on both.
    m_tweetTextView->viewport()->setMouseTracking(true);
    m_tweetTextView->viewport()->installEventFilter(this);
    connect(m_tweetTextView, &QTextEdit::textChanged, this, &VLTwitterPostPanel::tweetTextDidChange);
    // Without a colouring pass the highlighter only underlines misspelt words.
    m_spelling = new VLHTMLSyntaxHighlighter(this);
    m_spelling->attachToDocument(m_tweetTextView->document());
    m_characterCountLabel = new QLabel(this);
    m_characterCountLabel->setAlignment(Qt::AlignRight);
    m_progress = new QProgressBar(this);
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(80);
    m_progressText = new QLabel(tr("Shortening links\u2026"), this);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("Post"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &VLTwitterPostPanel::postToTwitter);
    connect(buttons, &QDialogButtonBox::rejected, this, &VLTwitterPostPanel::cancelOperation);

    auto *status = new QHBoxLayout;
    status->addWidget(m_progress);
    status->addWidget(m_progressText);
    status->addStretch(1);
    status->addWidget(m_characterCountLabel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_tweetTextView);
    layout->addLayout(status);
    layout->addWidget(buttons);
    setShortening(0);
    resize(420, 240);
}

VLTwitterPostPanel::~VLTwitterPostPanel() = default;

void VLTwitterPostPanel::showPanelToAnnounceItem(const std::shared_ptr<VLFeedItem> &item, QWidget *window,
                                                 CompletionHandler handler)
{
    // Comes first, so that answers to an earlier showing no longer match. The first sheet is 1,
    // closing it makes 2 and the next sheet is 3, so an answer still carrying 1 is dropped.
    ++m_showing;
    m_feedItem = item;
    m_completionHandler = std::move(handler);
    setShortening(0);
    updateSpellChecking();
    setTweetText(item ? VLFeedItemSharing::defaultLinkAndText(*item) : QString());
    m_titleLabel->setText(titleText());
    startShorteningLinks();
    // Changing the parent hides a widget, so open, which shows it again, has to come after this.
    setParent(window, windowFlags() | Qt::Sheet);
    m_tweetTextView->setFocus();
    open();
}

void VLTwitterPostPanel::startShorteningLinks()
{
    const std::shared_ptr<VLFeed> feed = m_feedItem ? m_feedItem->feed() : nullptr;
    const std::shared_ptr<VLTwitterSettings> settings = feed ? feed->feedAttributes()->twitterSettings() : nullptr;
    if (!settings || !settings->isURLShortenerConfigured())
        return;
    const QString imageURL = settings->includeImageURL()
                                 ? VLFeedItemSharing::defaultThumbnailForSharing(*m_feedItem).toString()
                                 : QString();
    // The connection is kept between showings and replaced when the user name or key differs, so
    // that an item of another feed is not shortened on the previous feed's account.
    if (!m_urlShortener || m_urlShortener->userName() != settings->shortenerUsername() ||
        m_urlShortener->apiKey() != settings->shortenerAPIKey())
        m_urlShortener = std::make_unique<VLBitlyURLShortenerConnection>(settings->shortenerUsername(),
                                                                        settings->shortenerAPIKey());
    QStringList links;
    for (const QString &link : linksInText()) {
        const bool asked = std::any_of(links.begin(), links.end(), [&](const QString &other) {
            return other.compare(link, Qt::CaseInsensitive) == 0;
        });
        if (!asked && link != imageURL)
            links.append(link);
    }
    for (const QString &link : std::as_const(links))
        shortenLink(link);
}

// Counts the request before sending it. Three links take the count from 0 to 3, and each answer
// takes one off, so the indicator disappears with the last one.
void VLTwitterPostPanel::shortenLink(const QString &link)
{
    setShortening(m_pendingShortenings + 1);
    // The answer may arrive after the panel is gone, so it holds a guarded pointer. The pointer is
    // looked at again when the queued call runs, since the panel can be deleted in between.
    QPointer<VLTwitterPostPanel> panel(this);
    const quint64 showing = m_showing;
    m_urlShortener->shortenURL(QUrl(link), [panel, showing, link](const QUrl &shortURL, const VLError &error) {
        // Answers may come on the shortener's thread; the text is edited on the main thread only.
        if (panel)
            QMetaObject::invokeMethod(panel, [panel, showing, link, shortURL, error] {
                if (panel)
                    panel->linkWasShortened(showing, link, shortURL, error);
            }, Qt::QueuedConnection);
    });
}

void VLTwitterPostPanel::linkWasShortened(quint64 showing, const QString &link, const QUrl &shortURL,
                                          const VLError &error)
{
    // The sheet closed, or shows another item by now.
    if (showing != m_showing)
        return;
    // The count falls for a failed link too, and before the alert, so the indicator does not wait
    // for an answer that is already in. An outdated answer has returned above without touching the
    // count, which belongs to a newer showing by then.
    setShortening(m_pendingShortenings - 1);
    if (!error.isNull()) {
        VLAlert{tr("Unable to shorten the URL \"%1\"").arg(link), error.localizedDescription(), {tr("OK")}}.runModal();
        return;
    }
    if (!shortURL.isEmpty() && shortURL.toString() != link)
        replaceLink(link, shortURL.toString());
}

void VLTwitterPostPanel::replaceLink(const QString &longLink, const QString &shortLink)
{
    // Setting the text runs tweetTextDidChange at once, and that clears all formats, so the tool
    // tips can only be put on afterwards.
    setTweetText(VLTweetText::replacingLink(tweetText(), longLink, shortLink));
    // The short link tells the long one until the links are marked again.
    const QString text = tweetText();
    QTextCharFormat toolTip;
    toolTip.setToolTip(longLink);
    // Merging a format fires textChanged. The flag keeps that from marking the links again, which
    // would wipe the tool tips just set.
    m_markingLinks = true;
    // The search goes on behind each hit: a short link of 20 characters found at 5 is next looked
    // for from 25.
    for (qsizetype at = text.indexOf(shortLink); at >= 0; at = text.indexOf(shortLink, at + shortLink.size())) {
        QTextCursor cursor(m_tweetTextView->document());
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + shortLink.size()), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(toolTip);
    }
    m_markingLinks = false;
}

void VLTwitterPostPanel::setShortening(int pending)
{
    // Held at 0 or above, because a count of -1 would swallow the next request and leave the
    // indicator hidden while it runs.
    m_pendingShortenings = std::max(0, pending);
    m_progress->setVisible(m_pendingShortenings > 0);
    m_progressText->setVisible(m_pendingShortenings > 0);
}

QString VLTwitterPostPanel::titleText() const
{
    const std::shared_ptr<VLFeed> feed = m_feedItem ? m_feedItem->feed() : nullptr;
    const QString accountName = feed ? feed->feedAttributes()->twitterSettings()->accountName() : QString();
    return tr("Post to Twitter (%1):").arg(accountName);
}

QString VLTwitterPostPanel::tweetText() const
{
    return m_tweetTextView->toPlainText();
}

void VLTwitterPostPanel::setTweetText(const QString &text)
{
    // This fires textChanged, so the link marks and the character count follow by themselves,
    // whoever sets the text.
    m_tweetTextView->setPlainText(text);
}

QStringList VLTwitterPostPanel::linksInText() const
{
    return VLTweetText::linksInText(tweetText());
}

qsizetype VLTwitterPostPanel::characterCount() const
{
    return VLTweetText::lengthOfStringWithTwitterShortURLs(tweetText());
}

void VLTwitterPostPanel::tweetTextDidChange()
{
    // Marking the links changes formats only, which tells this again.
    if (m_markingLinks)
        return;
    // markLinks changes formats while a textChanged is still being handled. Without the flag each
    // of those changes would start another pass inside this one.
    m_markingLinks = true;
    markLinks();
    m_markingLinks = false;
    // The label tells what is left and may go below zero: a count of 290 shows -10 and
    // postToTwitter refuses it, while 280 shows 0 and still posts.
    m_characterCountLabel->setText(QString::number(MaximumTweetLength - characterCount()));
}

void VLTwitterPostPanel::markLinks()
{
    // The text starts over plain, so that a link edited into plain text loses its colour too.
    QTextDocument &document = *m_tweetTextView->document();
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    all.setCharFormat(QTextCharFormat());
    // Has to run on the cleared text: the link property that the loop below looks for can only
    // come from this call.
    VLTextEditLinks::checkForLinks(*m_tweetTextView);
    QTextCharFormat linkLook;
    linkLook.setForeground(palette().color(QPalette::Link));
    linkLook.setFontUnderline(true);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (!piece.charFormat().boolProperty(VLTemporaryLinks::TemporaryLinkProperty))
                continue;
            QTextCursor link(&document);
            link.setPosition(piece.position());
            link.setPosition(piece.position() + piece.length(), QTextCursor::KeepAnchor);
            // Merging adds the colour and underline and keeps the rest of the format, above all
            // the link property that isInDetectedLink reads later.
            link.mergeCharFormat(linkLook);
        }
    }
}

void VLTwitterPostPanel::updateSpellChecking()
{
    // The setting is read once for each showing, so a change made while the sheet is open takes
    // effect the next time it is shown.
    const bool checking = VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("VLAutoCheckSpelling"));
    m_spelling->setSpellChecker(checking ? VLSpellChecker::sharedChecker() : nullptr,
                                [this](qsizetype position) { return !isInDetectedLink(position); });
}

// Finds the run of equal format at a document position. The end is exclusive: a link at 10 with
// length 5 covers 10 to 14, and 15 is outside. A position without a run, such as the end of a
// line, counts as no link.
bool VLTwitterPostPanel::isInDetectedLink(qsizetype position) const
{
    const QTextBlock block = m_tweetTextView->document()->findBlock(int(position));
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        const QTextFragment piece = fragment.fragment();
        if (position >= piece.position() && position < piece.position() + piece.length())
            return piece.charFormat().boolProperty(VLTemporaryLinks::TemporaryLinkProperty);
    }
    return false;
}

void VLTwitterPostPanel::postToTwitter()
{
    if (characterCount() > MaximumTweetLength) {
        VLAlert{tr("Cannot post the tweet because it is too long!"), QString(), {tr("OK")}}.runModal();
        return;
    }
    // The item and the text are copied before done, because the handler it calls may show the
    // shared panel for another item and replace both.
    const std::shared_ptr<VLFeedItem> item = m_feedItem;
    const QString text = tweetText();
    done(Accepted);
    if (item)
        VLSharingManager::sharedManager().addJob(VLTwitterSharingJob::twitterSharingJobWithText(text, item));
}

void VLTwitterPostPanel::cancelOperation()
{
    done(Rejected);
}

// The common way out: Post and Cancel call it directly, and QDialog brings Escape here through
// reject.
void VLTwitterPostPanel::done(int response)
{
    // Whatever is still being shortened belongs to this showing only.
    ++m_showing;
    setShortening(0);
    QDialog::done(response);
    // The handler leaves the member before it is called, so it runs once and may show the panel
    // again with a handler of its own.
    if (CompletionHandler handler = std::exchange(m_completionHandler, {}))
        handler(response);
}

bool VLTwitterPostPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Enter posts; Return stays a line break of the text.
    if (watched == m_tweetTextView && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter) {
        postToTwitter();
        // Qt tells the keypad's Enter from the main Return key, and only the first is caught.
        // Returning true keeps the key from the text view, which would add a line break.
        return true;
    }
    // The move is only looked at, not consumed, so selecting text with the mouse goes on working.
    if (watched == m_tweetTextView->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
        m_tweetTextView->viewport()->setCursor(m_tweetTextView->anchorAt(position).isEmpty() ? Qt::IBeamCursor
                                                                                          : Qt::PointingHandCursor);
    }
    return QDialog::eventFilter(watched, event);
}
