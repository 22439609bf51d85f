/*
 * Parses a stored item order and compares two items by it. Each JSON key is looked up in a fixed
 * table of comparisons built from the item's getters, and becomes a descriptor with its direction
 * and case rule. lessThan asks the descriptors in turn until one tells the items apart, so their
 * order in the text is their priority.
 */
#include "VLItemSortDescriptors.h"

#include "model/VLFeedItem.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <type_traits>

namespace {

template <typename V> int compareSortValues(const V &first, const V &second, Qt::CaseSensitivity sensitivity)
{
    if constexpr (std::is_same_v<V, QString>) {
        // Compares by character code, not by the rules of a language: case-sensitively, "Z" comes
        // before "a".
        return QString::compare(first, second, sensitivity);
    } else if constexpr (std::is_same_v<V, QUrl>) {
        return QString::compare(first.toString(), second.toString(), sensitivity);
    } else if constexpr (std::is_same_v<V, QDateTime>) {
        // Items without a date come first, as an empty text does.
        if (first.isValid() != second.isValid())
            return first.isValid() ? 1 : -1;
        return first < second ? -1 : (second < first ? 1 : 0);
    } else {
        // Needs nothing but "<" from the type; for a bool, false comes before true.
        return first < second ? -1 : (second < first ? 1 : 0);
    }
}

template <typename R> VLItemSortDescriptors::Comparison sortComparison(R (VLFeedItem::*getter)() const)
{
    return [getter](const VLFeedItem &first, const VLFeedItem &second, Qt::CaseSensitivity sensitivity) {
        // The value type is deduced without const or reference, so a getter returning a const
        // QString reference still reaches the text branch.
        return compareSortValues((first.*getter)(), (second.*getter)(), sensitivity);
    };
}

// The item's fields that an order may name.
const QHash<QString, VLItemSortDescriptors::Comparison> &itemSortComparisons()
{
    static const QHash<QString, VLItemSortDescriptors::Comparison> comparisons{
        {QStringLiteral("title"), sortComparison(&VLFeedItem::title)},
        {QStringLiteral("link"), sortComparison(&VLFeedItem::link)},
        {QStringLiteral("descriptionText"), sortComparison(&VLFeedItem::descriptionText)},
        {QStringLiteral("author"), sortComparison(&VLFeedItem::author)},
        {QStringLiteral("comments"), sortComparison(&VLFeedItem::comments)},
        {QStringLiteral("guid"), sortComparison(&VLFeedItem::guid)},
        {QStringLiteral("isPermaLink"), sortComparison(&VLFeedItem::isPermaLink)},
        {QStringLiteral("source"), sortComparison(&VLFeedItem::source)},
        {QStringLiteral("sourceURL"), sortComparison(&VLFeedItem::sourceURL)},
        {QStringLiteral("pubDate"), sortComparison(&VLFeedItem::pubDate)},
        {QStringLiteral("pubDateDate"), sortComparison(&VLFeedItem::pubDateDate)},
        {QStringLiteral("pubDateTime"), sortComparison(&VLFeedItem::pubDateTime)},
    };
    return comparisons;
}

} // namespace

VLItemSortDescriptors VLItemSortDescriptors::fromJSON(const QString &text)
{
    VLItemSortDescriptors descriptors;
    // Text that is no JSON, or no array, gives an empty array and so an order without descriptors,
    // for which isEmpty is true.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonArray entries = document.array();
    for (const QJsonValue &entry : entries) {
        // An entry of another kind becomes an empty object, whose missing key is not in the table,
        // so the test below skips it.
        const QJsonObject object = entry.toObject();
        const auto comparison =
            itemSortComparisons().constFind(object.value(QStringLiteral("key")).toString());
        if (comparison == itemSortComparisons().constEnd())
            continue;
        Descriptor descriptor;
        descriptor.compare = *comparison;
        // A missing or non-boolean value takes the default: an entry with only the key "title"
        // sorts ascending and case-sensitively.
        descriptor.ascending = object.value(QStringLiteral("ascending")).toBool(true);
        descriptor.caseSensitivity = object.value(QStringLiteral("caseInsensitive")).toBool(false)
                                         ? Qt::CaseInsensitive
                                         : Qt::CaseSensitive;
        descriptors.m_descriptors.append(descriptor);
    }
    return descriptors;
}

bool VLItemSortDescriptors::lessThan(const VLFeedItem &first, const VLFeedItem &second) const
{
    for (const Descriptor &descriptor : m_descriptors) {
        const int order = descriptor.compare(first, second, descriptor.caseSensitivity);
        // With titles "a" and "b" the order is negative: ascending answers true, descending false.
        // A 0 leaves the decision to the next descriptor.
        if (order != 0)
            return descriptor.ascending ? order < 0 : order > 0;
    }
    // Items equal in every descriptor must answer false both ways, as sorting algorithms require;
    // a stable sort then keeps their previous order.
    return false;
}
