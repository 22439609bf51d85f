// Items as RSS items on the pasteboard, for other instances of the program and other applications.

#include "VLFeed.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLPasteboardTypes.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QMimeData>

#include <optional>

namespace {

// The writing and reading methods below share these keys, so changing one breaks pastes between
// instances that do not both use it.
const QString RSSItemTitleKey = QStringLiteral("rssItemTitle");
const QString RSSItemLinkKey = QStringLiteral("rssItemLink");
const QString RSSItemDescriptionKey = QStringLiteral("rssItemDescription");
const QString RSSItemSourceNameKey = QStringLiteral("sourceName");
const QString RSSItemSourceHomeURLKey = QStringLiteral("sourceHomeURL");

// A null text leaves its key out; a text that is empty but not null is still written.
void insertPasteboardText(QVariantMap &dictionary, const QString &key, const QString &text)
{
    if (!text.isNull())
        dictionary.insert(key, text);
}

// The URL goes out percent-encoded, a form the strict parsing in pastedURL takes back.
void insertPasteboardURL(QVariantMap &dictionary, const QString &key, const QUrl &url)
{
    if (!url.isEmpty())
        dictionary.insert(key, url.toString(QUrl::FullyEncoded));
}

// Pasted data comes from any program: only text counts as a value.
QString pastedText(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Parses strictly, so malformed text gives an empty URL instead of being repaired as QUrl's
// tolerant mode would do. A value that is missing or not text ends the same way.
QUrl pastedURL(const QVariantMap &dictionary, const QString &key)
{
    const QString text = pastedText(dictionary, key);
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

} // namespace

QString VLFeed::RSSItemPboardType()
{
    return VLPasteboardTypes::RSSItemsMimeType;
}

QVariantList VLFeed::prepareItemsForPasteboard(const QList<std::shared_ptr<VLFeedItem>> &items) const
{
    QVariantList dictionaries;
    dictionaries.reserve(items.size());
    for (const auto &item : items) {
        QVariantMap dictionary;
        insertPasteboardText(dictionary, RSSItemTitleKey, item->title());
        // An item without a link of its own goes out with the feed's link, and after a paste it
        // holds that link as its own.
        insertPasteboardURL(dictionary, RSSItemLinkKey, item->link().isEmpty() ? m_link : item->link());
        insertPasteboardText(dictionary, RSSItemDescriptionKey, item->descriptionText());
        insertPasteboardText(dictionary, RSSItemSourceNameKey, m_title);
        insertPasteboardURL(dictionary, RSSItemSourceHomeURLKey, m_link);
        dictionaries.append(dictionary);
    }
    return dictionaries;
}

void VLFeed::writeItemsToPasteboard(const QList<std::shared_ptr<VLFeedItem>> &items,
                                    QMimeData &pasteboard) const
{
    VLError error;
    const QByteArray data = VLPropertyList::binaryData(prepareItemsForPasteboard(items), &error);
    // An empty result counts as a failure: it is logged, and what the pasteboard already holds
    // stays as it was.
    if (data.isEmpty()) {
        VLLog::log("Error writing items to the pasteboard: %@", error);
        return;
    }
    pasteboard.setData(RSSItemPboardType(), data);
}

// Adds an item for each dictionary in the pasted list and returns how many were added. Entries of
// another type are skipped: a dictionary, a number and a dictionary give two items. A dictionary
// that lacks some of the keys, or all of them, still becomes an item, with those values empty.
qsizetype VLFeed::importItemsFromPasteboard(const QMimeData &pasteboard)
{
    if (!pasteboard.hasFormat(RSSItemPboardType()))
        return 0;
    VLError error;
    const QVariant list = VLPropertyList::propertyListFromData(pasteboard.data(RSSItemPboardType()), &error);
    if (list.typeId() != QMetaType::QVariantList) {
        VLLog::log("Ignoring pasted RSS items that are no list of items: %@", error);
        return 0;
    }

    qsizetype added = 0;
    {
        // Each addition would rewrite the whole file; a paste of many items writes it once, below.
        std::optional<VLFeedXMLFileManager::SaveSuspension> suspension;
        if (m_feedXMLFileManager)
            suspension.emplace(*m_feedXMLFileManager);
        const std::shared_ptr<VLFeed> self = sharedFeed();
        for (const QVariant &entry : list.toList()) {
            if (entry.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap dictionary = entry.toMap();
            const auto item = VLFeedItem::initWithFeed(self);
            item->setTitle(pastedText(dictionary, RSSItemTitleKey));
            item->setLink(pastedURL(dictionary, RSSItemLinkKey));
            item->setDescriptionText(pastedText(dictionary, RSSItemDescriptionKey));
            item->setSource(pastedText(dictionary, RSSItemSourceNameKey));
            item->setSourceURL(pastedURL(dictionary, RSSItemSourceHomeURLKey));
            // The dictionaries carry no date, so a pasted item is dated here with the time of the
            // paste, and only when the feed's setting asks for it.
            if (m_feedAttributes->autoUpdateItemPubDates())
                item->setPubDate(QDateTime::currentDateTimeUtc());
            addItem(item);
            ++added;
        }
    }
    // The inner block has ended and destroyed the suspension, so it no longer holds back this
    // write. A paste that added nothing writes nothing.
    if (added > 0)
        saveFeedFile();
    return added;
}
