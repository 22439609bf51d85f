/*
 * Moves a feed's addresses from one prefix to another. The Replace button runs commitEditing,
 * which turns the fields' texts into m_findURL and m_replaceURL, and then replaceLinksInFeed,
 * which derives the two encoded prefixes from them and goes through the channel, the items and the
 * drafts. Address values change only when they begin with the old prefix, descriptions wherever it
 * occurs. The channel and item steps and newURL rely on the prefix members, so these must be set
 * before any of them runs.
 */
#include "VLReplaceLinksController.h"

#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLLibraryManager.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns an empty QUrl for whatever cannot serve as a full address. Text such as "media/old"
// parses as a valid relative URL but has no scheme, so it is refused. Blanks around pasted text
// are dropped first.
QUrl replaceLinksAddressFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::TolerantMode);
    return trimmed.isEmpty() || !url.isValid() || url.scheme().isEmpty() ? QUrl() : url;
}

} // namespace

VLReplaceLinksController::VLReplaceLinksController(QWidget *parent) : VLSheetDialog(parent)
{
    setWindowTitle(tr("Replace Links"));
    // Wide enough for a whole address.
    setMinimumWidth(480);
    auto *layout = new QVBoxLayout(this);
    auto *explanation = new QLabel(tr("Replace every address in the feed and its items that begins with the "
                                      "old address with the new address."),
                                   this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    auto *form = new QFormLayout;
    m_findField = new QLineEdit(this);
    m_findField->setObjectName(QStringLiteral("findURL"));
    m_findField->setPlaceholderText(QStringLiteral("https://example.com/old/"));
    m_replaceField = new QLineEdit(this);
    m_replaceField->setObjectName(QStringLiteral("replaceURL"));
    m_replaceField->setPlaceholderText(QStringLiteral("https://example.com/new/"));
    form->addRow(tr("Old address:"), m_findField);
    form->addRow(tr("New address:"), m_replaceField);
    layout->addLayout(form);
    m_descriptionsCheckBox = new QCheckBox(tr("Also replace inside descriptions"), this);
    // Checked before the connection is made, so the lambda does not see this first change;
    // m_includeDescriptions starts as true to match.
    m_descriptionsCheckBox->setChecked(true);
    connect(m_descriptionsCheckBox, &QCheckBox::toggled, this, [this](bool on) { m_includeDescriptions = on; });
    layout->addWidget(m_descriptionsCheckBox);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *replace = buttons->addButton(tr("Replace"), QDialogButtonBox::AcceptRole);
    replace->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &VLReplaceLinksController::replaceLinks);
    connect(buttons, &QDialogButtonBox::rejected, this, &VLReplaceLinksController::cancel);
    layout->addWidget(buttons);
}

// Sets the address and its field together. The field has the last word, because commitEditing
// reads the text again before a replacement.
void VLReplaceLinksController::setFindURL(const QUrl &url)
{
    m_findURL = url;
    m_findField->setText(url.toString());
}

void VLReplaceLinksController::setReplaceURL(const QUrl &url)
{
    m_replaceURL = url;
    m_replaceField->setText(url.toString());
}

void VLReplaceLinksController::setIncludeDescriptions(bool include)
{
    m_includeDescriptions = include;
    m_descriptionsCheckBox->setChecked(include);
}

void VLReplaceLinksController::showSheetOnWindow(QWidget *window, const std::shared_ptr<VLFeed> &feed,
                                                 CompletionHandler handler)
{
    // Done before the sheet opens, so a found address is already in the field. When none is found,
    // the one from the last use stays.
    takeFindTextFromDesktop();
    m_feed = feed;
    beginSheet(window, std::move(handler));
    m_findField->setFocus();
}

void VLReplaceLinksController::takeFindTextFromDesktop()
{
    // Linux desktops share no find text; where the platform has one, an address in it is the likely old one.
    QClipboard *clipboard = QApplication::clipboard();
    if (!clipboard->supportsFindBuffer())
        return;
    const QMimeData *data = clipboard->mimeData(QClipboard::FindBuffer);
    if (!data)
        return;
    // The first address that is not a local file wins. If there is none, the plain text below is
    // tried.
    if (data->hasUrls()) {
        for (const QUrl &url : data->urls()) {
            if (!url.isLocalFile()) {
                setFindURL(url);
                return;
            }
        }
    }
    if (data->hasText()) {
        // Each matching line overwrites the one before, so the last one wins. Without a match this
        // stays a default QUrl, which is not valid, and the field is left alone.
        QUrl last;
        for (const QString &line : data->text().split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
                last = QUrl(line.trimmed());
        }
        if (last.isValid())
            setFindURL(last);
    }
}

// Parses both texts before storing either, so a failed commit leaves the previous pair of
// addresses as it was.
bool VLReplaceLinksController::commitEditing()
{
    const QUrl find = replaceLinksAddressFromText(m_findField->text());
    const QUrl replace = replaceLinksAddressFromText(m_replaceField->text());
    if (find.isEmpty() || replace.isEmpty())
        return false;
    m_findURL = find;
    m_replaceURL = replace;
    return true;
}

void VLReplaceLinksController::replaceLinks()
{
    // Has to come first, since replaceLinksInFeed takes its prefixes from the addresses committed
    // here. On failure the sheet stays open for the user to correct the fields.
    if (!commitEditing()) {
        QApplication::beep();
        return;
    }
    replaceLinksInFeed();
    endSheet(1);
}

void VLReplaceLinksController::cancel()
{
    endSheet(0);
}

// Compares in the fully encoded form, in which replaceLinksInFeed also makes both prefixes. The
// match goes by characters and not by path parts: with an old prefix ending in /old and a new one
// ending in /new, an address ending in /old/a.mp3 comes to end in /new/a.mp3, and one ending in
// /older in /newer.
QUrl VLReplaceLinksController::newURLForURL(const QUrl &url, const QString &oldPrefix, const QString &newPrefix)
{
    // Every string begins with an empty prefix, so without this test the new prefix would be put
    // before each address.
    if (url.isEmpty() || oldPrefix.isEmpty())
        return url;
    const QString text = url.toString(QUrl::FullyEncoded);
    if (!text.startsWith(oldPrefix, Qt::CaseInsensitive))
        return url;
    return QUrl(newPrefix + text.mid(oldPrefix.size()), QUrl::TolerantMode);
}

// The counterpart of newURLForURL for values kept as plain text, such as GUIDs and category
// domains. They are compared as they stand, without encoding, and what follows the prefix is kept
// character by character.
QString VLReplaceLinksController::textWithReplacedPrefix(const QString &text, const QString &oldPrefix,
                                                         const QString &newPrefix)
{
    if (oldPrefix.isEmpty() || !text.startsWith(oldPrefix, Qt::CaseInsensitive))
        return text;
    return newPrefix + text.mid(oldPrefix.size());
}

QString VLReplaceLinksController::textWithReplacedOccurrences(const QString &text, const QString &oldPrefix,
                                                              const QString &newPrefix)
{
    // An empty search text would match between all the characters and scatter the new prefix
    // through the text.
    if (oldPrefix.isEmpty())
        return text;
    // QString::replace works in place, hence the copy. It does not search again in what it has
    // inserted, so a new prefix may contain the old one: replacing /a/ with /a/b/ turns /a/x into
    // /a/b/x and stops there.
    QString result = text;
    return result.replace(oldPrefix, newPrefix, Qt::CaseInsensitive);
}

// Also works without the sheet, once the two addresses and the feed are set through the setters.
// Without a feed it does nothing at all.
void VLReplaceLinksController::replaceLinksInFeed()
{
    if (!m_feed)
        return;
    // Encoded like the text newURLForURL compares with; in a decoded form, a prefix with an
    // escaped blank would miss the addresses that contain it.
    m_oldURLPrefix = m_findURL.toString(QUrl::FullyEncoded);
    m_replacementURLPrefix = m_replaceURL.toString(QUrl::FullyEncoded);
    VLFeed &feed = *m_feed;
    replaceLinksInChannel(feed);
    for (const std::shared_ptr<VLFeedItem> &item : feed.items())
        replaceLinksInItem(feed, *item);
    // Drafts find their items by GUID, and the GUIDs change here: the drafts change with them, or they
    // would lose their items. Each is written back, under its new file name when its GUID changed.
    for (const std::shared_ptr<VLFeedItem> &draft : feed.drafts()) {
        // Taken before the rewrite, because the file's address can change along with the GUID.
        const QUrl oldFile = draft->draftsFileURL();
        replaceLinksInItem(feed, *draft);
        const QUrl newFile = draft->draftsFileURL();
        // With no file address there is nowhere to write to, so such a draft is changed in memory
        // only.
        if (newFile.isEmpty())
            continue;
        VLError error;
        // The old file is removed only once the new one has been written, and only when their
        // addresses differ, or the file just written would be deleted. If writing fails, the old
        // file stays and the loop goes on with the next draft.
        if (!draft->writeDraftToURL(newFile, &error))
            VLLog::log("Error writing draft after replacing links: %@", error);
        else if (oldFile != newFile)
            QFile::remove(oldFile.toLocalFile());
    }
    // Undoing an earlier step could bring back values from before the replacement. The manager is
    // the library's and not the feed's, so the whole history goes.
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->removeAllActions();
    feed.save();
}

void VLReplaceLinksController::replaceLinksInChannel(VLFeed &feed)
{
    feed.setLink(newURL(feed.link()));
    // A description is running text that can hold addresses anywhere, so every occurrence counts
    // here, not just a leading one.
    if (m_includeDescriptions)
        feed.setDescriptionText(textWithReplacedOccurrences(feed.descriptionText(), m_oldURLPrefix,
                                                            m_replacementURLPrefix));
    if (const std::shared_ptr<VLFeedImage> &image = feed.image())
        image->setLink(newURL(image->link()));
    // Domains are strings, so they take the text version of the prefix test; one that does not
    // begin with the old address stays as it is.
    for (const std::shared_ptr<VLCategory> &category : feed.categories())
        category->setDomain(textWithReplacedPrefix(category->domain(), m_oldURLPrefix, m_replacementURLPrefix));
    if (const std::shared_ptr<VLFeedCloud> &cloud = feed.cloud())
        cloud->setDomain(textWithReplacedPrefix(cloud->domain(), m_oldURLPrefix, m_replacementURLPrefix));
    for (const std::shared_ptr<VLXMLStylesheet> &stylesheet : feed.stylesheets())
        stylesheet->setURL(newURL(stylesheet->URL()));
    const std::shared_ptr<VLiTunesChannelAttributes> &iTunes = feed.iTunesAttributes();
    // The iTunes values are rewritten only while the feed uses the extension; while it is off,
    // attributes that exist keep their old addresses.
    if (feed.useiTunesExtension() && iTunes) {
        iTunes->setImageURL(newURL(iTunes->imageURL()));
        if (m_includeDescriptions) {
            iTunes->setSummary(textWithReplacedOccurrences(iTunes->summary(), m_oldURLPrefix, m_replacementURLPrefix));
            iTunes->setSubtitle(
                textWithReplacedOccurrences(iTunes->subtitle(), m_oldURLPrefix, m_replacementURLPrefix));
        }
    }
}

// Serves items and drafts alike. The feed is only asked which extensions are in use.
void VLReplaceLinksController::replaceLinksInItem(const VLFeed &feed, VLFeedItem &item)
{
    item.setLink(newURL(item.link()));
    if (const std::shared_ptr<VLItemEnclosure> &enclosure = item.enclosure())
        enclosure->setURL(newURL(enclosure->url()));
    item.setSourceURL(newURL(item.sourceURL()));
    item.setComments(newURL(item.comments()));
    for (const std::shared_ptr<VLCategory> &category : item.categories())
        category->setDomain(textWithReplacedPrefix(category->domain(), m_oldURLPrefix, m_replacementURLPrefix));
    // A GUID need not be an address: "episode-12" does not begin with the prefix and is kept.
    // Items and drafts go through the same rule, so a draft and its item with equal GUIDs still
    // have equal ones afterwards.
    item.setGuid(textWithReplacedPrefix(item.guid(), m_oldURLPrefix, m_replacementURLPrefix));
    const std::shared_ptr<VLiTunesItemAttributes> &iTunes = item.iTunesAttributes();
    if (feed.useiTunesExtension() && iTunes)
        iTunes->setImageURL(newURL(iTunes->imageURL()));
    if (feed.useMediaExtension() && item.mediaAttributes())
        item.mediaAttributes()->setThumbnailURL(newURL(item.mediaAttributes()->thumbnailURL()));
    // The addresses above change in any case; the description, the Markdown text and the iTunes
    // summary and subtitle below change only when descriptions are included.
    if (!m_includeDescriptions)
        return;
    item.setDescriptionText(textWithReplacedOccurrences(item.descriptionText(), m_oldURLPrefix,
                                                        m_replacementURLPrefix));
    const std::shared_ptr<VLFeedItemAttributes> &attributes = item.itemAttributes();
    // For this format the Markdown original is rewritten together with the description, so that
    // both hold the same addresses.
    if (attributes && attributes->effectiveEditorTextFormat() == 2)
        attributes->setOriginalMarkdownText(
            textWithReplacedOccurrences(attributes->originalMarkdownText(), m_oldURLPrefix, m_replacementURLPrefix));
    if (feed.useiTunesExtension() && iTunes) {
        iTunes->setSummary(textWithReplacedOccurrences(iTunes->summary(), m_oldURLPrefix, m_replacementURLPrefix));
        iTunes->setSubtitle(textWithReplacedOccurrences(iTunes->subtitle(), m_oldURLPrefix, m_replacementURLPrefix));
    }
    if (feed.useSparkleExtension() && item.sparkleAttributes())
        item.sparkleAttributes()->setReleaseNotesLink(newURL(item.sparkleAttributes()->releaseNotesLink()));
}
