// A save after a few changes copies what the unchanged items kept, and the validation after it checks only
// the changed items: both must give exactly what a full rewrite and a full validation give.

#include "VLTestSupport.h"
#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLEnclosureUpload.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs one feed through rounds of seeded random edits and compares two results each time: the text
// saved or dumped straight after the edits, and the same text once every item has been told its
// values changed. KeptItemsEditor makes the edits, savedFeed and validationDump turn the feed into
// comparable text, and forgetWhatItemsKept separates the two runs. Order matters: the first save
// and validation of a round must come before anything is forgotten, and each round ends with
// another save and validation so the next one has something to reuse.
const QString KeptItemsFormatKey = QStringLiteral("VLFormatXMLFiles");

// Writes the feed and returns the bytes read back from disk. A failed write is recorded without
// stopping the test, and a file that cannot be opened gives an empty array. An existing file at
// the path is replaced.
QByteArray savedFeed(VLFeed &feed, const QString &path)
{
    VLError error;
    EXPECT_TRUE(VLFeedXMLWriter::writeXMLToFile(feed, path, &error)) << error.toString().toStdString();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reports a change on every item though no value differs, so the next save or validation has to
// work from the items themselves.
void forgetWhatItemsKept(const VLFeed &feed)
{
    for (const std::shared_ptr<VLFeedItem> &item : feed.items())
        item->itemValuesDidChange();
}

// An error dictionary as text, at every depth: key, domain, code, both descriptions and the reason.
QString errorsDump(const VLValidationErrors &errors, const QString &indent = {})
{
    QString dump;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it) {
        dump += indent + it.key() + u':';
        // A nested map is an inner dictionary, so it goes on its own lines with one more space of
        // indent; anything else is read as a single VLError.
        if (it.value().typeId() == QMetaType::QVariantMap) {
            dump += u'\n' + errorsDump(it.value().toMap(), indent + u' ');
            continue;
        }
        const VLError error = it.value().value<VLError>();
        // The three free texts go in through one arg() call, which replaces them in a single pass.
        // With chained calls, a "%1" inside a description would be taken for a placeholder.
        dump += QStringLiteral(" %1 %2 %3 | %4 | %5\n")
                    .arg(error.domain())
                    .arg(error.code())
                    .arg(error.localizedDescription(), error.userInfo().value(VLFeedOriginalErrorDescription).toString(),
                         error.localizedFailureReason());
    }
    return dump;
}

// Validates first and then reads the errors left on the feed. QMap iterates in ascending index
// order, so equal errors give equal text.
QString validationDump(VLFeed &feed)
{
    const bool valid = feed.validate();
    QString dump = QStringLiteral("valid %1\n").arg(valid) + errorsDump(feed.channelErrors());
    const QMap<qsizetype, VLValidationErrors> &itemErrors = feed.itemErrors();
    for (auto it = itemErrors.cbegin(); it != itemErrors.cend(); ++it)
        dump += QStringLiteral("item %1\n").arg(it.key()) + errorsDump(it.value(), QStringLiteral(" "));
    return dump;
}

// Changes the feed by draws from one seeded generator, so a seed repeats the same sequence of
// edits. Adding, removing or reordering a draw changes everything that follows for that seed. It
// holds a reference, so the feed must outlive it.
class KeptItemsEditor
{
public:
    KeptItemsEditor(VLFeed &feed, const QString &folder, quint32 seed)
        : m_feed(feed), m_folder(folder), m_random(seed)
    {
    }

    // One random change of the kinds a user makes: item fields, the enclosure, shared categories, the
    // extension objects, the order and number of items, and the feed switches items are written by.
    void edit()
    {
        const std::function<void(VLFeedItem &)> edits[] = {
            [&](VLFeedItem &item) { item.setTitle(pick({QString(), QStringLiteral("A & <b>"), word()})); },
            [&](VLFeedItem &item) {
                // The "]]>" would end a CDATA section early, so this text tests the escaping in
                // the copied items too.
                item.setDescriptionText(pick({QString(), QStringLiteral("<p>x]]>y</p>"), word()}));
            },
            [&](VLFeedItem &item) { item.setAuthor(pick({QStringLiteral("a@b.example (A)"), word()})); },
            [&](VLFeedItem &item) { item.setGuid(pick({anyItem().guid(), uniqueWord()})); },
            [&](VLFeedItem &item) { item.setIsPermaLink(!item.isPermaLink()); },
            [&](VLFeedItem &item) {
                item.setPubDate(QDateTime::fromSecsSinceEpoch(1700000000 + m_random.bounded(100000), Qt::UTC));
            },
            [&](VLFeedItem &item) {
                item.enclosure()->setURL(pick({QUrl(), QUrl(QStringLiteral("ftp://example.com/a.mp3")),
                                               QUrl(QStringLiteral("http://example.com/") + word())}));
                item.enclosure()->setLength(m_random.bounded(1000));
            },
            [&](VLFeedItem &) {
                // Renames the category through the feed without touching an item, yet every item
                // holding that object is affected.
                const QList<std::shared_ptr<VLCategory>> &shared = m_feed.itemCategories();
                if (!shared.isEmpty())
                    shared.at(m_random.bounded(int(shared.size())))->setName(pick({QString(), word()}));
            },
            [&](VLFeedItem &item) {
                // An item without categories always gets one, so index 0 exists whenever the other
                // branch removes it.
                if (item.categories().isEmpty() || m_random.bounded(2))
                    item.addCategory(sharedCategory());
                else
                    item.removeObjectFromCategoriesAtIndex(0);
            },
            [&](VLFeedItem &item) {
                item.iTunesAttributes()->setSubtitle(pick({QString(), word(), QString(300, u'x')}));
                item.iTunesAttributes()->setEpisode(m_random.bounded(5));
            },
            [&](VLFeedItem &item) { item.iTunesAttributes()->duration()->setMinutes(m_random.bounded(90)); },
            [&](VLFeedItem &item) { item.dublinCoreAttributes()->setCreator(word()); },
            [&](VLFeedItem &item) {
                item.mediaAttributes()->setThumbnailURL(QUrl(QStringLiteral("https://example.com/") + word()));
            },
            [&](VLFeedItem &item) { item.weblogAttributes()->setTags({word()}); },
            // The enclosure's upload record is checked against its file, which comes and goes outside.
            [&](VLFeedItem &item) {
                // Items share this one path. The first call on an item attaches a record; later
                // calls delete the file or create it empty, which also changes what other items'
                // records find, with no setter called on them.
                const QString path = m_folder + QStringLiteral("/episode.mp3");
                if (!item.itemAttributes()->enclosureUpload())
                    item.itemAttributes()->setEnclosureUpload(VLEnclosureUpload::enclosureUploadForFile(path));
                else if (QFile::exists(path))
                    QFile::remove(path);
                else
                    QFile(path).open(QIODevice::WriteOnly);
            },
            [&](VLFeedItem &item) { m_feed.moveItem(item.shared_from_this(), m_random.bounded(int(m_feed.countOfItems()))); },
            [&](VLFeedItem &) {
                // The item passed in may be the one removed, so it is not used here.
                if (m_random.bounded(2))
                    m_feed.removeObjectFromItemsAtIndex(m_random.bounded(int(m_feed.countOfItems())));
                else
                    addItem();
            },
            [&](VLFeedItem &) {
                // This and the next two edits change settings outside the items, so no item's own
                // setter runs.
                m_feed.feedAttributes()->setIncludeOrderTag(!m_feed.feedAttributes()->includeOrderTag());
            },
            [&](VLFeedItem &) {
                if (m_random.bounded(2))
                    m_feed.setUseDublinCoreExtension(!m_feed.useDublinCoreExtension());
                else
                    m_feed.setUseMediaExtension(!m_feed.useMediaExtension());
            },
            [&](VLFeedItem &) {
                VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
                defaults.setObject(!defaults.boolForKey(KeptItemsFormatKey), KeptItemsFormatKey);
            },
        };
        edits[m_random.bounded(int(std::size(edits)))](anyItem());
    }

    void addItem()
    {
        const auto item = VLFeedItem::initWithFeed(m_feed.sharedFeed());
        item->setTitle(word());
        item->setGuid(uniqueWord());
        item->setPubDate(QDateTime::fromSecsSinceEpoch(1700000000 + m_random.bounded(100000), Qt::UTC));
        item->addCategory(sharedCategory());
        // bounded() excludes its limit, so the added 1 allows insertion at the end, and an empty
        // feed gives index 0.
        m_feed.insertObjectInItemsAtIndex(item, m_random.bounded(int(m_feed.countOfItems()) + 1));
    }

private:
    // Only 400 values, so repeats among items are expected; uniqueWord() draws from 32 bits to
    // make them unlikely.
    QString word() { return QStringLiteral("w%1").arg(m_random.bounded(400)); }
    QString uniqueWord() { return QStringLiteral("u%1").arg(m_random.generate()); }
    template <typename T> T pick(std::initializer_list<T> values)
    {
        // All the values are built before one is chosen, so each word() in the list uses up a draw
        // even if it is not picked.
        return *(values.begin() + m_random.bounded(int(values.size())));
    }
    // Needs at least one item. The test starts with 500 and makes 100 edits per seed, each
    // removing at most one, so at least 400 remain.
    VLFeedItem &anyItem() { return *m_feed.items().at(m_random.bounded(int(m_feed.countOfItems()))); }
    std::shared_ptr<VLCategory> sharedCategory()
    {
        // Eight names spread over hundreds of items make most categories shared. After a rename
        // the old name may no longer be found, and a new category is then added under it.
        const QString name = QStringLiteral("c%1").arg(m_random.bounded(8));
        if (std::shared_ptr<VLCategory> shared = m_feed.itemCategoryWithName(name, QString()))
            return shared;
        std::shared_ptr<VLCategory> category = VLCategory::categoryWithName(name, QString());
        m_feed.addItemCategory(category);
        return category;
    }

    VLFeed &m_feed;
    const QString m_folder;
    QRandomGenerator m_random;
};

} // namespace

TEST(VLFeedKeptItemsTest, SavesAndValidationsAfterRandomEditsEqualFullOnes)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const quint32 seeds[] = {7, 1234};
    for (const quint32 seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        auto feed = VLLibraryObject::create<VLFeed>();
        // With both automatic dates off, two saves of the same feed should not differ merely
        // because time has passed.
        feed->feedAttributes()->setAutoUpdatePubDate(false);
        feed->feedAttributes()->setAutoUpdateLastBuildDate(false);
        feed->setUseiTunesExtension(true);
        feed->setTitle(QStringLiteral("Kept"));
        KeptItemsEditor editor(*feed, folder, seed);
        while (feed->countOfItems() < 500)
            editor.addItem();

        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            // Gives 1, 2, 3, 4 edits and then starts again: round 6 makes 1 + 6 % 4 = 3. So few
            // changes leave nearly all items as they were.
            for (int edits = 1 + round % 4; edits > 0; --edits)
                editor.edit();
            const QByteArray kept = savedFeed(*feed, folder + QStringLiteral("/kept.xml"));
            const QString keptValidation = validationDump(*feed);
            forgetWhatItemsKept(*feed);
            ASSERT_EQ(kept.toStdString(), savedFeed(*feed, folder + QStringLiteral("/full.xml")).toStdString());
            // The full save just above may have made the items keep values again, so they are
            // cleared once more before the full validation.
            forgetWhatItemsKept(*feed);
            ASSERT_EQ(keptValidation.toStdString(), validationDump(*feed).toStdString());
            // Both kinds are kept again for the next round.
            savedFeed(*feed, folder + QStringLiteral("/kept.xml"));
            validationDump(*feed);
        }
    }
    // The edits flip this key in the process-wide defaults, so it is removed to keep it from
    // reaching other tests.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(KeptItemsFormatKey);
}
