#pragma once

#include <QList>
#include <QString>

#include <memory>

class VLFeed;
class VLFeedItem;

// How an item list arranges the feed's items (or drafts): those that contain the search text, then only
// those with validation errors when asked, stably sorted by the sort descriptors. Widgetless, so that a
// list and a benchmark arrange alike.
//
// Every keystroke in the search field arranges again, so the work is linear in the content plus the sort:
// the item numbers come from the content's own order in one pass, an item's errors are found by its number,
// and a search text that extends the previous one searches only the previous matches.
class VLItemsArrangement
{
public:
    struct SortDescriptor
    {
        QString key; // "itemNumber", "title" or "pubDate"; other keys are kept but do not sort
        bool ascending = true;
        bool caseInsensitive = false;
        bool operator==(const SortDescriptor &) const = default;
    };
    // The stored form, "ItemTableSortDescriptors": JSON text of [{"key", "ascending", "caseInsensitive"}].
    static QList<SortDescriptor> sortDescriptorsFromJSON(const QString &text);
    static QString JSONFromSortDescriptors(const QList<SortDescriptor> &descriptors);
    // By item number, ascending: the feed's own order.
    static QList<SortDescriptor> defaultSortDescriptors();
    // Whether the lists sort by the key: "itemNumber", "title" or "pubDate".
    static bool isSortableKey(const QString &key);

    const QString &searchString() const { return m_searchString; }
    void setSearchString(const QString &searchString);
    bool showErrorsOnly() const { return m_showErrorsOnly; }
    void setShowErrorsOnly(bool showErrorsOnly) { m_showErrorsOnly = showErrorsOnly; }
    const QList<SortDescriptor> &sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(const QList<SortDescriptor> &descriptors) { m_sortDescriptors = descriptors; }

    // An arranged object by its position in the content; the content owns the item.
    struct Entry
    {
        qsizetype position = 0;
        VLFeedItem *item = nullptr;
    };
    // The arranged objects as entries of the content, which owns their items: a list holds them without
    // taking a reference to every item each time it arranges.
    struct Arranged
    {
        QList<std::shared_ptr<VLFeedItem>> content;
        QList<Entry> entries;
        // Whether the entries are the whole content in its own order.
        bool isWholeContent = false;
        // The arranged objects themselves, each holding its item.
        QList<std::shared_ptr<VLFeedItem>> objects() const;
    };

    // The content is the feed's items or its drafts, in the feed's order, so that an object's position in
    // it is its item number.
    Arranged arrangeEntries(const QList<std::shared_ptr<VLFeedItem>> &content, const VLFeed *feed);
    QList<std::shared_ptr<VLFeedItem>> arrange(const QList<std::shared_ptr<VLFeedItem>> &content,
                                               const VLFeed *feed)
    {
        return arrangeEntries(content, feed).objects();
    }
    // The content or its items' texts changed: the next arrangement searches the whole content.
    void contentDidChange() { m_narrowingValid = false; }

private:
    QList<Entry> searchMatches(const QList<std::shared_ptr<VLFeedItem>> &content) const;
    // Sorts by the descriptors; false when the entries are left in their order.
    bool sortEntries(QList<Entry> &entries) const;

    QString m_searchString;
    bool m_showErrorsOnly = false;
    QList<SortDescriptor> m_sortDescriptors = defaultSortDescriptors();
    // The matches of the last search, reused while the text only grows.
    QList<Entry> m_lastMatches;
    QList<std::shared_ptr<VLFeedItem>> m_lastContent;
    QString m_lastMatchedString;
    bool m_narrowingValid = false;
};
