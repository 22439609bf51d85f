/*
 * Turns a feed's item list into the rows a list shows, in steps run by arrangeEntries:
 * searchMatches keeps the items holding the search text, an optional pass keeps those with errors,
 * and sortEntries orders the rest. The steps work on entries of position and raw pointer, which
 * stay valid as long as the content list that travels with them in Arranged. The matches of the
 * last search are kept between calls, so a caller that changes item texts must call
 * contentDidChange before arranging again.
 */
#include "VLItemsArrangement.h"

#include "model/VLFeed.h"
#include "model/VLFeedItem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

const QString ItemNumberSortKey = QStringLiteral("itemNumber");
const QString TitleSortKey = QStringLiteral("title");
const QString PubDateSortKey = QStringLiteral("pubDate");

enum class VLArrangedSortKey { ItemNumber, Title, PubDate, None };

VLArrangedSortKey arrangedSortKey(const QString &key)
{
    if (key == ItemNumberSortKey)
        return VLArrangedSortKey::ItemNumber;
    if (key == TitleSortKey)
        return VLArrangedSortKey::Title;
    if (key == PubDateSortKey)
        return VLArrangedSortKey::PubDate;
    return VLArrangedSortKey::None;
}

// A sort descriptor with its key resolved once, not in every comparison.
struct VLArrangedSortDescriptor
{
    VLArrangedSortKey key;
    bool ascending;
};

// What one item is sorted by, taken once before sorting rather than in every comparison.
struct VLArrangedSortValues
{
    qsizetype position = 0;
    QString title;
    qint64 date = std::numeric_limits<qint64>::min(); // a missing date sorts first
};

// Compares with < rather than by subtracting, since the smallest qint64, which stands for a
// missing date, could overflow the difference. Titles are compared by case here, because
// sortEntries has already folded them when asked to.
int compareArrangedValues(const VLArrangedSortValues &first, const VLArrangedSortValues &second,
                          VLArrangedSortKey key)
{
    switch (key) {
    case VLArrangedSortKey::ItemNumber:
        return first.position < second.position ? -1 : (second.position < first.position ? 1 : 0);
    case VLArrangedSortKey::Title:
        return first.title.compare(second.title);
    case VLArrangedSortKey::PubDate:
        return first.date < second.date ? -1 : (second.date < first.date ? 1 : 0);
    case VLArrangedSortKey::None:
        break;
    }
    return 0;
}

} // namespace

QList<VLItemsArrangement::SortDescriptor> VLItemsArrangement::sortDescriptorsFromJSON(const QString &text)
{
    QList<SortDescriptor> descriptors;
    // Text that is not a JSON array gives an empty array, and so an empty list, with which
    // sortEntries leaves the items in feed order.
    const QJsonArray entries = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        const QString key = object.value(QStringLiteral("key")).toString();
        if (key.isEmpty())
            continue;
        // Missing flags take their defaults: {"key": "title"} alone becomes an ascending,
        // case-sensitive title sort.
        descriptors.append({key, object.value(QStringLiteral("ascending")).toBool(true),
                            object.value(QStringLiteral("caseInsensitive")).toBool(false)});
    }
    return descriptors;
}

QString VLItemsArrangement::JSONFromSortDescriptors(const QList<SortDescriptor> &descriptors)
{
    QJsonArray entries;
    for (const SortDescriptor &descriptor : descriptors) {
        entries.append(QJsonObject{{QStringLiteral("key"), descriptor.key},
                                   {QStringLiteral("ascending"), descriptor.ascending},
                                   {QStringLiteral("caseInsensitive"), descriptor.caseInsensitive}});
    }
    return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

QList<VLItemsArrangement::SortDescriptor> VLItemsArrangement::defaultSortDescriptors()
{
    return {{ItemNumberSortKey, true, false}};
}

bool VLItemsArrangement::isSortableKey(const QString &key)
{
    return arrangedSortKey(key) != VLArrangedSortKey::None;
}

void VLItemsArrangement::setSearchString(const QString &searchString)
{
    m_searchString = searchString;
}

QList<VLItemsArrangement::Entry>
VLItemsArrangement::searchMatches(const QList<std::shared_ptr<VLFeedItem>> &content) const
{
    QList<Entry> matches;
    // The previous matches point into the previous content, which m_lastContent keeps alive: they are
    // reused only for that very list.
    const bool sameContent =
        content.constData() == m_lastContent.constData() && content.size() == m_lastContent.size();
    // An item holding the longer text also holds the shorter one: after "pod", the text "podcast"
    // needs to look only at the old matches, while "pad" starts over. An empty last text matched
    // everything, so reusing its matches would save nothing.
    const bool narrowing = m_narrowingValid && sameContent && !m_lastMatchedString.isEmpty() &&
                           m_searchString.contains(m_lastMatchedString);
    if (narrowing) {
        for (const Entry &entry : m_lastMatches) {
            if (entry.item->containsString(m_searchString))
                matches.append(entry);
        }
        return matches;
    }
    if (m_searchString.isEmpty()) {
        matches.resize(content.size());
        Entry *entry = matches.data();
        for (qsizetype position = 0; position < content.size(); ++position, ++entry)
            *entry = {position, content.at(position).get()};
        return matches;
    }
    for (qsizetype position = 0; position < content.size(); ++position) {
        VLFeedItem *item = content.at(position).get();
        if (item->containsString(m_searchString))
            matches.append({position, item});
    }
    return matches;
}

QList<std::shared_ptr<VLFeedItem>> VLItemsArrangement::Arranged::objects() const
{
    // The whole content in its own order is the content itself, shared rather than copied.
    if (isWholeContent)
        return content;
    QList<std::shared_ptr<VLFeedItem>> objects;
    objects.reserve(entries.size());
    for (const Entry &entry : entries)
        objects.append(content.at(entry.position));
    return objects;
}

VLItemsArrangement::Arranged VLItemsArrangement::arrangeEntries(const QList<std::shared_ptr<VLFeedItem>> &content,
                                                                const VLFeed *feed)
{
    QList<Entry> entries = searchMatches(content);
    // Kept before the error filter and the sort, so that the next search can narrow all the text
    // matches, still in item order.
    m_lastMatches = entries;
    // Holding the list keeps the raw pointers in m_lastMatches valid. It also keeps the list's
    // buffer from being freed and its address reused, which the address comparison in
    // searchMatches depends on.
    m_lastContent = content;
    m_lastMatchedString = m_searchString;
    m_narrowingValid = true;

    if (m_showErrorsOnly) {
        // The feed keeps each item's errors under its number, the content position counted from 1.
        const QMap<qsizetype, VLValidationErrors> noErrors;
        const QMap<qsizetype, VLValidationErrors> &itemErrors = feed ? feed->itemErrors() : noErrors;
        // Position 0 is looked up as item number 1. An item with no errors recorded, or an empty
        // set of them, is removed; without a feed that is every item.
        entries.removeIf([&itemErrors](const Entry &entry) {
            const auto errors = itemErrors.constFind(entry.position + 1);
            return errors == itemErrors.constEnd() || errors->isEmpty();
        });
    }
    const bool sorted = sortEntries(entries);
    // Unsorted entries are a subset in content order, so an equal count means they are the whole
    // content.
    const bool wholeContent = !sorted && entries.size() == content.size();
    return {content, std::move(entries), wholeContent};
}

bool VLItemsArrangement::sortEntries(QList<Entry> &entries) const
{
    QList<VLArrangedSortDescriptor> descriptors;
    bool needsTitle = false;
    bool needsDate = false;
    // One case-insensitive title descriptor folds the titles for every title descriptor: two of different
    // cases make no useful order.
    bool foldTitles = false;
    // Also notes which values the comparisons will need, so that titles and dates are fetched only
    // when a descriptor uses them.
    for (const SortDescriptor &descriptor : m_sortDescriptors) {
        const VLArrangedSortKey key = arrangedSortKey(descriptor.key);
        if (key == VLArrangedSortKey::None)
            continue;
        descriptors.append({key, descriptor.ascending});
        needsTitle = needsTitle || key == VLArrangedSortKey::Title;
        needsDate = needsDate || key == VLArrangedSortKey::PubDate;
        foldTitles = foldTitles || (key == VLArrangedSortKey::Title && descriptor.caseInsensitive);
    }
    // The entries come in item order, and item numbers are unique: the first item-number descriptor
    // decides every comparison, so the order is the item order or its reverse.
    if (descriptors.isEmpty())
        return false;
    if (descriptors.first().key == VLArrangedSortKey::ItemNumber) {
        if (descriptors.first().ascending)
            return false;
        // The entries are ascending here, so reversing them needs no comparisons: positions 0, 2,
        // 5 become 5, 2, 0.
        std::reverse(entries.begin(), entries.end());
        return true;
    }

    std::vector<VLArrangedSortValues> values(entries.size());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const VLFeedItem &item = *entries.at(index).item;
        VLArrangedSortValues &value = values[index];
        value.position = entries.at(index).position;
        if (needsTitle)
            value.title = foldTitles ? item.title().toCaseFolded() : item.title();
        if (needsDate && item.pubDate().isValid())
            value.date = item.pubDate().toMSecsSinceEpoch();
    }

    // Indexes are sorted instead of the entries, so that values[i] goes on belonging to entries[i]
    // while the sort runs.
    std::vector<qsizetype> order(entries.size());
    for (qsizetype index = 0; index < entries.size(); ++index)
        order[index] = index;
    // A later descriptor counts only when the earlier ones tie. Descending flips the test, not the
    // finished list, so equal items keep their item order: two items of the same date at positions
    // 1 and 4 stay 1, 4 in both directions. Missing dates come first when ascending and last when
    // descending.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype first, qsizetype second) {
        for (const VLArrangedSortDescriptor &descriptor : descriptors) {
            const int comparison = compareArrangedValues(values[first], values[second], descriptor.key);
            if (comparison != 0)
                return descriptor.ascending ? comparison < 0 : comparison > 0;
        }
        return false;
    });
    QList<Entry> sorted;
    sorted.reserve(entries.size());
    for (qsizetype index : order)
        sorted.append(entries.at(index));
    entries = std::move(sorted);
    return true;
}
