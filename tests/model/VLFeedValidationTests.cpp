/*
 * Checks feed validation at three levels: the static field validators, the channel's own check,
 * which fills a map the caller passes, and a full validate run, which stores channel errors and
 * item errors separately and posts a notification. Item errors are keyed by item number counted
 * from 1 and carry that number as a text prefix, with the plain text kept in the error's user
 * info. The fixture's helpers build feeds without other faults and turn duplicate-GUID errors into
 * number pairs, so the result can be held against a plain pairwise search.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLMediaItemAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"

#include <QRegularExpression>

#include <map>
#include <random>

namespace {

const QString DuplicateReason =
    QStringLiteral("Change one of the items' Unique IDs to be unique for this feed.");
const QString EmailReasonStart = QStringLiteral(
    "Enter an email address, or remove everything from the field. To include both an email address and a "
    "name, place the name in parentheses after the email address, like so: ");

// Media values that always report one error, standing in for checks the extension may add.
class FaultyMediaAttributes : public VLMediaItemAttributes
{
public:
    // Ignores the stored values, so an item carrying this object fails as soon as its media
    // attributes are checked. That makes it a probe for whether the feed's media extension switch
    // is obeyed.
    bool isValid(VLValidationErrors &errors) override
    {
        VLValidation::addError(errors, QStringLiteral("thumbnailURL"),
                               VLError::withDescription(QStringLiteral("Media"), 1, QStringLiteral("Bad.")));
        return false;
    }
};

// Feeds outside any library: inserting items then writes and schedules nothing.
class VLFeedValidationTest : public VLLibraryTestFixture
{
protected:
    // A loaded feed whose channel and items pass every check but the GUID test, so that a test sees
    // only the faults it makes.
    static std::shared_ptr<VLFeed> feedWithGUIDs(const QStringList &guids)
    {
        auto feed = VLLibraryObject::create<VLFeed>();
        feed->setIsLoaded(true);
        feed->setTitle(QStringLiteral("Title"));
        feed->setLink(QUrl(QStringLiteral("https://example.com/")));
        feed->setDescriptionText(QStringLiteral("Description"));
        for (const QString &guid : guids) {
            auto item = VLFeedItem::initWithFeed(feed);
            item->setTitle(QStringLiteral("Item"));
            item->setGuid(guid);
            // Inserting at the current count appends, so the GUID at list index 1 belongs to item
            // 2, the number that error texts and itemErrors keys use.
            feed->insertObjectInItemsAtIndex(item, feed->countOfItems());
        }
        return feed;
    }

    static VLValidationErrors channelErrorsOf(VLFeed &feed)
    {
        // Collects the errors in a local map rather than reading the feed's stores. Each call also
        // checks that the return value and the map agree: true has to mean an empty map, so
        // callers need to look at the map alone.
        VLValidationErrors errors;
        const bool valid = feed.isValid(errors);
        EXPECT_EQ(valid, errors.isEmpty());
        return errors;
    }

    // Item number → the item number its duplicate-GUID error names, as the validation loop is written
    // down: every item with a GUID compared with every other item.
    static std::map<qsizetype, qsizetype> duplicatesByPairwiseComparison(const VLFeed &feed)
    {
        // An item already named by an earlier one names nothing itself, and a later match
        // overwrites an earlier one. For the GUIDs a, empty, a, a, item 1 first names 3, then 4;
        // both go into namedAsDuplicates, so items 3 and 4 are passed over and the result is the
        // single pair 1 → 4.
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
                    // Each match is recorded, not just the last one that stays in the map;
                    // otherwise item 3 of a, empty, a, a would go on to name item 4.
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
            // An item with errors but no duplicate text is entered as -1, which no pair from the
            // comparison can equal, as item numbers start at 1. An unrelated error thus fails the
            // test instead of dropping out of sight.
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
    // The GUID changed is that of item 5, at index 4. Item 2 itself is untouched, so its error can
    // vanish only if the run drops the earlier results.
    EXPECT_TRUE(feed->validate());
    EXPECT_TRUE(feed->itemErrors().isEmpty());
    EXPECT_FALSE(feed->itemsHaveValidationErrors());
    EXPECT_EQ(*checked, 2);
}

TEST_F(VLFeedValidationTest, ItemsWithoutGUIDsAreNeverCompared)
{
    // Three items share the empty GUID, which would form a group if empty values counted. The
    // passing result also shows that the helper's feeds have no other faults.
    const auto feed = feedWithGUIDs({"", "", "g3", ""});
    EXPECT_TRUE(feed->validate());
    EXPECT_TRUE(feed->itemErrors().isEmpty());
    EXPECT_TRUE(feed->channelErrors().isEmpty());
    EXPECT_FALSE(feed->hasValidationErrors());
}

TEST_F(VLFeedValidationTest, AGroupsFirstItemNamesItsLastAndTheOthersGetNothing)
{
    // The groups x (items 1, 3, 4) and y (items 2, 5) are interleaved, so they have to be tracked
    // side by side. Item 1 names 4 and not 3; items 3, 4 and 5 have no errors, and z stands alone.
    const auto feed = feedWithGUIDs({"x", "y", "x", "x", "y", "z"});
    EXPECT_FALSE(feed->validate());
    const std::map<qsizetype, qsizetype> expected{{1, 4}, {2, 5}};
    EXPECT_EQ(duplicatesFromItemErrors(*feed), expected);
}

TEST_F(VLFeedValidationTest, TheGroupedTestGivesWhatComparingEveryPairGives)
{
    // The fixed seed gives the same 200 lists in each run, so a failure can be repeated. Taking
    // remainders of the raw numbers keeps this true across standard libraries, as the standard
    // fixes the output of mt19937 but not that of its distributions.
    std::mt19937 random(20240229);
    // Five values for up to 12 items make repeats common: from six items on, some value must occur
    // twice. The empty string is among them, so items without a GUID are mixed in too.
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
        // Holds because the helper's feeds have no other faults: a feed is valid exactly when no
        // duplicate is found.
        EXPECT_EQ(valid, expected.empty());
    }
}

TEST_F(VLFeedValidationTest, EveryErrorIsPrefixedAtAnyDepthAndKeepsItsPlainText)
{
    // The three errors go to three depths: directly under a field, inside a sub-object's map, and
    // inside a map of maps keyed by identifier. Prefixing has to descend to each of them.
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

TEST_F(VLFeedValidationTest, AnEmptyChannelGetsTheThreeRequiredFieldErrors)
{
    // A bare feed rather than one from feedWithGUIDs, as that helper fills in just the three
    // fields that are to be missed here.
    const auto feed = VLLibraryObject::create<VLFeed>();
    QStringList announced;
    feed->addValidationObserver([&announced](const QString &key) { announced.append(key); });

    EXPECT_FALSE(feed->validate());

    const struct
    {
        const char *key;
        const char *description;
        const char *reason;
    } expected[] = {
        {"title", "Title is empty.", "Enter a descriptive title for the feed."},
        {"link", "Link is empty.", "Enter the URL for the web page where this feed can be found."},
        {"descriptionText", "Description is empty.", "Enter a brief description for this feed."},
    };
    EXPECT_EQ(feed->channelErrors().size(), 3);
    for (const auto &field : expected) {
        SCOPED_TRACE(field.key);
        const VLError error =
            VLValidation::errorForKey(feed->channelErrors(), QString::fromLatin1(field.key));
        EXPECT_EQ(error.domain(), QStringLiteral("Feed"));
        // 20004 marks an error found by validating the channel; the field validators report the
        // same empty fields under 20002 with other descriptions.
        EXPECT_EQ(error.code(), 20004);
        EXPECT_EQ(error.localizedDescription(), QString::fromLatin1(field.description));
        EXPECT_EQ(error.localizedFailureReason(), QString::fromLatin1(field.reason));
    }
    EXPECT_TRUE(feed->hasValidationErrors());
    EXPECT_FALSE(feed->itemsHaveValidationErrors());
    // Both keys are announced once, in this order, though itemsHaveValidationErrors is still
    // false: observers hear of the run even where the value they watch stays the same.
    EXPECT_EQ(announced, (QStringList{"hasValidationErrors", "itemsHaveValidationErrors"}));
}

TEST_F(VLFeedValidationTest, WebmasterAndManagingEditorNeedAnEmailAddressWhenSet)
{
    // What passes is an empty value or some text on both sides of the @: a@b is enough without a
    // dot, and a name may follow in parentheses. The values x, @x and x@ each lack a part.
    const struct
    {
        const char *value;
        bool isError;
    } cases[] = {
        {"", false},  {"x", true},    {"@x", true},
        {"x@", true}, {"a@b", false}, {"jane@example.com (Jane)", false},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.value);
        const auto feed = feedWithGUIDs({});
        feed->setWebMaster(QString::fromLatin1(testCase.value));
        feed->setManagingEditor(QString::fromLatin1(testCase.value));
        const VLValidationErrors errors = channelErrorsOf(*feed);
        if (!testCase.isError) {
            EXPECT_TRUE(errors.isEmpty());
            continue;
        }
        EXPECT_EQ(errors.keys(), (QStringList{"managingEditor", "webMaster"}));
        const VLError webMaster = VLValidation::errorForKey(errors, QStringLiteral("webMaster"));
        const VLError editor = VLValidation::errorForKey(errors, QStringLiteral("managingEditor"));
        EXPECT_EQ(webMaster.code(), 20004);
        EXPECT_EQ(webMaster.localizedDescription(),
                  QStringLiteral("Webmaster does not contain an email address."));
        EXPECT_EQ(editor.localizedDescription(),
                  QStringLiteral("Managing Editor does not contain an email address."));
        // One example: an address at example.com, a name in parentheses, a full stop.
        const QString reason = webMaster.localizedFailureReason();
        EXPECT_TRUE(reason.startsWith(EmailReasonStart)) << reason.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\S+@example\\.com \\([^()]+\\)\\.$"))
                        .match(reason.mid(EmailReasonStart.size()))
                        .hasMatch())
            << reason.toStdString();
        EXPECT_EQ(editor.localizedFailureReason(), reason);
    }
}

TEST_F(VLFeedValidationTest, ChannelSubObjectsAreCheckedOnlyWhenNotEmpty)
{
    const auto feed = feedWithGUIDs({});
    // One category is wholly empty, the other has just a name; both pass. It is a domain without a
    // name that is a fault, as domainOnly below shows.
    feed->addCategory(VLCategory::categoryWithName({}, {}));
    feed->addCategory(VLCategory::categoryWithName(QStringLiteral("News"), {}));
    EXPECT_TRUE(channelErrorsOf(*feed).isEmpty());

    // URL, title and link are filled in so that the width is the one fault: 150 is above the 144
    // pixels RSS 2.0 allows, while 100 is within the 400 allowed for height.
    auto image = std::make_shared<VLFeedImage>();
    image->setUrl(QUrl(QStringLiteral("https://example.com/logo.png")));
    image->setTitle(QStringLiteral("Logo"));
    image->setLink(feed->link());
    image->setWidth(150);
    image->setHeight(100);
    feed->setImage(image);
    auto cloud = std::make_shared<VLFeedCloud>();
    // One field set is enough to make the cloud count as not empty, and its four other fields are
    // then reported.
    cloud->setProtocol(QStringLiteral("xml-rpc"));
    feed->setCloud(cloud);
    const auto domainOnly = VLCategory::categoryWithName({}, QStringLiteral("https://example.com/tags"));
    feed->addCategory(domainOnly);

    const VLValidationErrors errors = channelErrorsOf(*feed);

    EXPECT_EQ(errors.keys(), (QStringList{"categories", "cloud", "image"}));
    EXPECT_EQ(VLValidation::errorsForKey(errors, QStringLiteral("image")).keys(), QStringList{"width"});
    EXPECT_EQ(VLValidation::errorsForKey(errors, QStringLiteral("cloud")).keys(),
              (QStringList{"domain", "path", "port", "registerProcedure"}));
    const VLValidationErrors categories = VLValidation::errorsForKey(errors, QStringLiteral("categories"));
    // Errors are keyed by the category's identifier, and the two faultless categories must have no
    // entry, not even an empty one.
    ASSERT_EQ(categories.keys(), QStringList{domainOnly->identifier()});
    EXPECT_EQ(VLValidation::errorsForKey(categories, domainOnly->identifier()).keys(), QStringList{"name"});
}

TEST_F(VLFeedValidationTest, TheFieldValidatorsRefuseOnlyEmptyValues)
{
    // One error object goes through three passing calls and must still be null, so success may
    // write nothing to it.
    VLError error;
    EXPECT_TRUE(VLFeed::validateTitle(QStringLiteral("T"), &error));
    EXPECT_TRUE(VLFeed::validateDescriptionText(QStringLiteral("D"), &error));
    // A relative URL passes, since this check asks for no scheme or host.
    EXPECT_TRUE(VLFeed::validateLink(QUrl(QStringLiteral("x")), &error));
    EXPECT_TRUE(error.isNull());

    // The title is refused as a null string and the description as an empty one that is not null,
    // so both kinds of emptiness are tried.
    const struct
    {
        std::function<bool(VLError *)> validate;
        const char *description;
        const char *reason;
    } refusals[] = {
        {[](VLError *e) { return VLFeed::validateTitle({}, e); }, "Feed title must not be empty.",
         "Enter a descriptive title for the feed."},
        {[](VLError *e) { return VLFeed::validateDescriptionText(QStringLiteral(""), e); },
         "Feed description must not be empty.", "Enter a brief description for this feed."},
        {[](VLError *e) { return VLFeed::validateLink({}, e); }, "Feed link must be specified.",
         "Enter the URL for the web page where this feed can be found."},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.description);
        // The error pointer is optional: with null the value is still refused and the details are
        // dropped.
        EXPECT_FALSE(refusal.validate(nullptr));
        VLError refused;
        EXPECT_FALSE(refusal.validate(&refused));
        EXPECT_EQ(refused.domain(), QStringLiteral("Feed"));
        EXPECT_EQ(refused.code(), 20002);
        EXPECT_EQ(refused.localizedDescription(), QString::fromLatin1(refusal.description));
        EXPECT_EQ(refused.localizedFailureReason(), QString::fromLatin1(refusal.reason));
    }
}

TEST_F(VLFeedValidationTest, ItemErrorsOfEveryDepthArePrefixedAndOnlyForUsedExtensions)
{
    const auto feed = feedWithGUIDs({});
    for (int index = 0; index < 3; ++index) {
        auto item = VLFeedItem::initWithFeed(feed);
        item->setTitle(QStringLiteral("Item"));
        item->setMediaAttributes(std::make_shared<FaultyMediaAttributes>());
        feed->insertObjectInItemsAtIndex(item, index);
    }
    const auto nameless = VLCategory::categoryWithName({}, QStringLiteral("https://example.com/tags"));
    feed->objectInItemsAtIndex(2)->addCategory(nameless);

    EXPECT_FALSE(feed->validate());
    // With the extension off, the media errors of items 1 and 2 must not appear, leaving item 3
    // and its nameless category.
    ASSERT_EQ(feed->itemErrors().keys(), QList<qsizetype>{3});
    EXPECT_EQ(feed->itemErrors().value(3).keys(), QStringList{"categories"});

    feed->setUseMediaExtension(true);
    EXPECT_FALSE(feed->validate());
    // Kept to compare with another run. Were the stored errors prefixed a second time, a text
    // would read "Item 3: Item 3: Bad." and the comparison would fail.
    const auto first = feed->itemErrors();
    EXPECT_EQ(feed->validate(), false);
    EXPECT_EQ(feed->itemErrors(), first);

    ASSERT_EQ(first.keys(), (QList<qsizetype>{1, 2, 3}));
    const VLValidationErrors third = first.value(3);
    EXPECT_EQ(third.keys(), (QStringList{"categories", "media"}));
    const VLError name = VLValidation::errorForKey(
        VLValidation::errorsForKey(VLValidation::errorsForKey(third, QStringLiteral("categories")),
                                   nameless->identifier()),
        QStringLiteral("name"));
    EXPECT_EQ(name.localizedDescription(), QStringLiteral("Item 3: Category name is empty."));
    EXPECT_EQ(name.userInfo().value(VLFeedOriginalErrorDescription).toString(),
              QStringLiteral("Category name is empty."));
    const VLError media = VLValidation::errorForKey(
        VLValidation::errorsForKey(third, QStringLiteral("media")), QStringLiteral("thumbnailURL"));
    EXPECT_EQ(media.localizedDescription(), QStringLiteral("Item 3: Bad."));
    EXPECT_FALSE(feed->hasValidationErrors());
}

} // namespace
