/*
 * Runs the sheet that edits and sends one tweet. Showing it stores the item, fills the editor with
 * the default text and opens the sheet; each text change then refreshes the count. Posting, by the
 * button or the Enter key, checks the length, closes the sheet and queues a sharing job. The panel
 * is reused between showings, so item, text and title are all replaced each time.
 */
#include "VLTwitterPostPanel.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLAlert.h"
#include "weblogs/VLFeedItemSharing.h"
#include "weblogs/VLSharingManager.h"
#include "weblogs/VLTweetText.h"
#include "weblogs/VLTwitterSettings.h"
#include "weblogs/VLTwitterSharingJob.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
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
    m_tweetTextView = new QPlainTextEdit(this);
    m_tweetTextView->setTabChangesFocus(true);
    // The filter sees key presses before the editor does, which lets eventFilter take Enter away
    // from it.
    m_tweetTextView->installEventFilter(this);
    // Text set by setTweetText raises this signal too, so the count needs no separate refresh. The
    // count label must exist before any text is set.
    connect(m_tweetTextView, &QPlainTextEdit::textChanged, this, &VLTwitterPostPanel::updateCharacterCount);
    m_characterCountLabel = new QLabel(this);
    m_characterCountLabel->setAlignment(Qt::AlignRight);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("Post"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &VLTwitterPostPanel::postToTwitter);
    connect(buttons, &QDialogButtonBox::rejected, this, &VLTwitterPostPanel::cancelOperation);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_tweetTextView);
    layout->addWidget(m_characterCountLabel);
    layout->addWidget(buttons);
    resize(420, 220);
}

void VLTwitterPostPanel::showPanelToAnnounceItem(const std::shared_ptr<VLFeedItem> &item, QWidget *window)
{
    // Stored before the title is built, because titleText reads the account name through this
    // item.
    m_feedItem = item;
    setTweetText(item ? VLFeedItemSharing::defaultLinkAndText(*item) : QString());
    m_titleLabel->setText(titleText());
    // Passing the flags keeps the panel a window of its own; setParent with the parent alone would
    // reset them and embed it in the window. Reparenting also hides a widget, so open() has to
    // come afterwards.
    setParent(window, windowFlags() | Qt::Sheet);
    m_tweetTextView->setFocus();
    open();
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
    m_tweetTextView->setPlainText(text);
}

qsizetype VLTwitterPostPanel::characterCount() const
{
    return VLTweetText::lengthOfStringWithTwitterShortURLs(tweetText());
}

void VLTwitterPostPanel::updateCharacterCount()
{
    // Shows what is left, and goes below zero when the text is too long: a count of 250 shows 30,
    // a count of 290 shows -10.
    m_characterCountLabel->setText(QString::number(MaximumTweetLength - characterCount()));
}

void VLTwitterPostPanel::postToTwitter()
{
    // Exactly 280 still posts; 281 is the first length refused.
    if (characterCount() > MaximumTweetLength) {
        VLAlert{tr("Cannot post the tweet because it is too long!"), QString(), {tr("OK")}}.runModal();
        return;
    }
    // Item and text are taken before accept(), whose signals may run other code that refills this
    // shared panel. The job thus gets what was on show when the user posted.
    const std::shared_ptr<VLFeedItem> item = m_feedItem;
    const QString text = tweetText();
    accept();
    if (item)
        VLSharingManager::sharedManager().addJob(VLTwitterSharingJob::twitterSharingJobWithText(text, item));
}

void VLTwitterPostPanel::cancelOperation()
{
    reject();
}

bool VLTwitterPostPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Enter posts; Return stays a line break of the text.
    if (watched == m_tweetTextView && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter) {
        postToTwitter();
        // Consumed even when the text was too long to post, so Enter never adds a line break.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
