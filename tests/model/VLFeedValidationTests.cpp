#include "VLLibraryTestFixture.h"

#include "model/VLFeedItem.h"

#include <QRegularExpression>

#include <map>
#include <random>

namespace {

const QString DuplicateReason =
    QStringLiteral("Change one of the items' Unique IDs to be unique for this feed.");

// Feeds outside any library: inserting items then writes and schedules nothing.
class VLFeedValidationTest : public VLLibraryTestFixture
{
protected:
    static std::shared_ptr<VLFeed> feedWithGUIDs(const QStringList &guids)
    {
        auto feed = VLLibraryObject::create<VLFeed>();
        feed->setIsLoaded(true);
        for (const QString &guid : guids) {
            auto item = VLFeedItem::initWithFeed(feed);
            item->setGuid(guid);
            feed->insertObjectInItemsAtIndex(item, feed->countOfItems());
        }
        return feed;
    }

    // Item number → the item number its duplicate-GUID error names, as the validation loop is written
    // down: every item with a GUID compared with every other item.
    static std::map<qsizetype, qsizetype> duplicatesByPairwiseComparison(const VLFeed &feed)
    {
        std::map<qsizetype, qsizetype> named;
        QList<const VLFeedItem *> namedAsDuplicates;
        const auto &items = feed.items();
        for (qsizetype index = 0; index < items.size(); ++index) {
            const auto &item = items.at(index);
            if (item->guid().isEmpty())
                continue;
            for (qsizetype other = 0; other < items.size(); ++other) {
                if (items.at(other) == item)
                    continue;
                if (!namedAsDuplicates.contains(item.get()) && items.at(other)->guid() == item->guid()) {
                    named[index + 1] = other + 1;
                    namedAsDuplicates.append(items.at(other).get());
                }
            }
        }
        return named;
    }

    // The same, read from the feed's item errors.
    static std::map<qsizetype, qsizetype> duplicatesFromItemErrors(const VLFeed &feed)
    {
        static const QRegularExpression text(QStringLiteral("^Unique ID is same as for Item (\\d+)\\.$"));
        std::map<qsizetype, qsizetype> named;
        for (auto it = feed.itemErrors().cbegin(); it != feed.itemErrors().cend(); ++it) {
            const VLError error = VLValidation::errorForKey(it.value(), QStringLiteral("guid"));
            const auto match = text.match(error.userInfo().value(VLFeedOriginalErrorDescription).toString());
            named[it.key()] = match.hasMatch() ? match.captured(1).toLongLong() : -1;
        }
        return named;
    }
};

TEST_F(VLFeedValidationTest, TheFirstOfTwoItemsSharingAGUIDNamesTheOther)
{
    const auto feed = feedWithGUIDs({"g1", "same", "g3", "g4", "same", "g6"});
    const auto checked = countNotifications(VLFeedDidCheckValidationNotification);
    const void *sender = nullptr;
    observe(VLFeedDidCheckValidationNotification, [&sender](const VLNotification &n) { sender = n.object; });

    EXPECT_FALSE(feed->validate());

    EXPECT_EQ(*checked, 1);
    EXPECT_EQ(sender, feed.get());
    ASSERT_EQ(feed->itemErrors().keys(), QList<qsizetype>{2});
    const VLValidationErrors &errors = feed->itemErrors().value(2);
    ASSERT_EQ(errors.keys(), QStringList{"guid"});
    const VLError error = VLValidation::errorForKey(errors, QStringLiteral("guid"));
    EXPECT_EQ(error.domain(), QStringLiteral("Feed"));
    EXPECT_EQ(error.code(), 20007);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Item 2: Unique ID is same as for Item 5."));
    EXPECT_EQ(error.userInfo().value(VLFeedOriginalErrorDescription).toString(),
              QStringLiteral("Unique ID is same as for Item 5."));
    EXPECT_EQ(error.localizedFailureReason(), DuplicateReason);
    EXPECT_TRUE(feed->itemsHaveValidationErrors());
    // Item errors are not the channel's.
    EXPECT_FALSE(feed->hasValidationErrors());

    // A fresh run starts from empty stores.
    feed->objectInItemsAtIndex(4)->setGuid(QStringLiteral("g5"));
    EXPECT_TRUE(feed->validate());
    EXPECT_TRUE(feed->itemErrors().isEmpty());
    EXPECT_FALSE(feed->itemsHaveValidationErrors());
    EXPECT_EQ(*checked, 2);
}

TEST_F(VLFeedValidationTest, ItemsWithoutGUIDsAreNeverCompared)
{
    const auto feed = feedWithGUIDs({"", "", "g3", ""});
    EXPECT_TRUE(feed->validate());
    EXPECT_TRUE(feed->itemErrors().isEmpty());
    EXPECT_TRUE(feed->channelErrors().isEmpty());
    EXPECT_FALSE(feed->hasValidationErrors());
}

TEST_F(VLFeedValidationTest, AGroupsFirstItemNamesItsLastAndTheOthersGetNothing)
{
    const auto feed = feedWithGUIDs({"x", "y", "x", "x", "y", "z"});
    EXPECT_FALSE(feed->validate());
    const std::map<qsizetype, qsizetype> expected{{1, 4}, {2, 5}};
    EXPECT_EQ(duplicatesFromItemErrors(*feed), expected);
}

TEST_F(VLFeedValidationTest, TheGroupedTestGivesWhatComparingEveryPairGives)
{
    std::mt19937 random(20240229);
    const QStringList pool{"", "a", "b", "c", "d"};
    for (int round = 0; round < 200; ++round) {
        QStringList guids;
        const int count = int(random() % 13);
        for (int index = 0; index < count; ++index)
            guids.append(pool.at(qsizetype(random() % pool.size())));
        SCOPED_TRACE(guids.join(u',').toStdString());
        const auto feed = feedWithGUIDs(guids);

        const bool valid = feed->validate();

        const auto expected = duplicatesByPairwiseComparison(*feed);
        EXPECT_EQ(duplicatesFromItemErrors(*feed), expected);
        EXPECT_EQ(valid, expected.empty());
    }
}

TEST_F(VLFeedValidationTest, EveryErrorIsPrefixedAtAnyDepthAndKeepsItsPlainText)
{
    const VLError title = VLError::withDescription(
        QStringLiteral("Feed Item"), 10001, QStringLiteral("Title is empty."), QStringLiteral("Enter one."));
    const VLError url =
        VLError::withDescription(QStringLiteral("Item Enclosure"), 10001, QStringLiteral("No URL."));
    const VLError name =
        VLError::withDescription(QStringLiteral("Category"), 10001, QStringLiteral("No name."));
    VLValidationErrors errors;
    VLValidation::addError(errors, QStringLiteral("title"), title);
    VLValidationErrors enclosure;
    VLValidation::addError(enclosure, QStringLiteral("url"), url);
    errors.insert(QStringLiteral("enclosure"), enclosure);
    VLValidationErrors category;
    VLValidation::addError(category, QStringLiteral("name"), name);
    errors.insert(QStringLiteral("categories"), QVariantMap{{QStringLiteral("C-1"), category}});

    VLFeed::prefixErrorsWithItemNumber(errors, 7);

    const VLError prefixedTitle = VLValidation::errorForKey(errors, QStringLiteral("title"));
    EXPECT_EQ(prefixedTitle.domain(), title.domain());
    EXPECT_EQ(prefixedTitle.code(), title.code());
    EXPECT_EQ(prefixedTitle.localizedDescription(), QStringLiteral("Item 7: Title is empty."));
    EXPECT_EQ(prefixedTitle.localizedFailureReason(), QStringLiteral("Enter one."));
    EXPECT_EQ(prefixedTitle.userInfo().value(VLFeedOriginalErrorDescription).toString(),
              QStringLiteral("Title is empty."));
    const VLError prefixedURL = VLValidation::errorForKey(
        VLValidation::errorsForKey(errors, QStringLiteral("enclosure")), QStringLiteral("url"));
    EXPECT_EQ(prefixedURL.localizedDescription(), QStringLiteral("Item 7: No URL."));
    const VLValidationErrors categories = VLValidation::errorsForKey(errors, QStringLiteral("categories"));
    const VLError prefixedName = VLValidation::errorForKey(
        VLValidation::errorsForKey(categories, QStringLiteral("C-1")), QStringLiteral("name"));
    EXPECT_EQ(prefixedName.localizedDescription(), QStringLiteral("Item 7: No name."));
    EXPECT_EQ(prefixedName.userInfo().value(VLFeedOriginalErrorDescription).toString(),
              QStringLiteral("No name."));
}

} // namespace
