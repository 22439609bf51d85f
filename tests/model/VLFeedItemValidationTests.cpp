/*
 * Checks how a feed item validates itself: under which keys its errors are filed, what they say,
 * and when its enclosure, categories and extension attributes get a say. The cases start from an
 * item that passes, break a chosen part of it and read the resulting error map. Where key lists
 * are compared, the whole list must match, so a check that fires needlessly fails the test just as
 * a missing one does. The item consults the feed it was made with, which is why the fixture keeps
 * that feed at hand to flip its extension switches. The last test covers the static validators,
 * which clean a text in place instead of judging it.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"

#include <QRegularExpression>

#include <functional>

namespace {

// Reports one error under its own key, standing in for the checks an extension may add.
template <typename Base> class FaultyAttributes : public Base
{
public:
    // Fails whatever the attributes hold and does not call Base::isValid, so the extension's real
    // checks cannot influence the result.
    bool isValid(VLValidationErrors &errors) override
    {
        VLValidation::addError(
            errors, QStringLiteral("value"),
            VLError::withDescription(QStringLiteral("Extension"), 1, QStringLiteral("Bad.")));
        return false;
    }
};

// Gives each test its own feed, so extension switches turned on in one test do not leak into the
// next.
class VLFeedItemValidationTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_feed = VLLibraryObject::create<VLFeed>();
    }

    // An item of the feed that passes every check until a case changes it.
    std::shared_ptr<VLFeedItem> validItem() const
    {
        // A title alone is enough to pass, because the title check accepts either a title or a
        // description.
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->setTitle(QStringLiteral("Title"));
        return item;
    }

    // Validates into a fresh map and checks on the way that the verdict agrees with it: true
    // exactly when no error was added. This has to be EXPECT and not ASSERT, because a fatal
    // assertion cannot be used in a function that returns a value.
    static VLValidationErrors errorsOf(VLFeedItem &item)
    {
        VLValidationErrors errors;
        const bool valid = item.isValid(errors);
        EXPECT_EQ(valid, errors.isEmpty());
        return errors;
    }

    std::shared_ptr<VLFeed> m_feed;
};

TEST_F(VLFeedItemValidationTest, OwnFieldChecksReportUnderTheirKeys)
{
    const QUrl web(QStringLiteral("https://example.com/source"));
    const struct
    {
        const char *name;
        std::function<void(VLFeedItem &)> change;
        // The complete list of expected keys in alphabetical order, since the comparison depends
        // on order. An empty list means that the item must pass.
        QStringList keys;
    } cases[] = {
        {"valid", [](VLFeedItem &) {}, {}},
        {"no title, no description", [](VLFeedItem &item) { item.setTitle(QStringLiteral("")); }, {"title"}},
        {"description only",
         [](VLFeedItem &item) {
             item.setTitle({});
             item.setDescriptionText(QStringLiteral("Text"));
         },
         {}},
        {"author plain name",
         [](VLFeedItem &item) { item.setAuthor(QStringLiteral("Jane Doe")); },
         {"author"}},
        {"author address and name",
         [](VLFeedItem &item) { item.setAuthor(QStringLiteral("jane@example.com (Jane Doe)")); },
         {}},
        {"author at sign first",
         [](VLFeedItem &item) { item.setAuthor(QStringLiteral("@jane")); },
         {"author"}},
        {"permalink URN",
         [](VLFeedItem &item) {
             // The GUID itself is acceptable. The same URN passes further down with the flag off,
             // so it is the combination with PermaLink that is reported.
             item.setGuid(QStringLiteral("urn:uuid:1"));
             item.setIsPermaLink(true);
         },
         {"guid"}},
        {"permalink without GUID", [](VLFeedItem &item) { item.setIsPermaLink(true); }, {"guid"}},
        {"permalink web address",
         [](VLFeedItem &item) {
             item.setGuid(QStringLiteral("https://example.com/1"));
             item.setIsPermaLink(true);
         },
         {}},
        {"URN not a permalink",
         [](VLFeedItem &item) {
             item.setGuid(QStringLiteral("urn:uuid:1"));
             item.setIsPermaLink(false);
         },
         {}},
        {"source without URL",
         [](VLFeedItem &item) { item.setSource(QStringLiteral("Paper")); },
         {"sourceURL"}},
        {"URL without source", [web](VLFeedItem &item) { item.setSourceURL(web); }, {"source"}},
        {"source and URL",
         [web](VLFeedItem &item) {
             // With both halves set neither key appears. With only one set, the error goes under
             // the key of the half that is absent: a source alone reports "sourceURL", a URL alone
             // reports "source".
             item.setSource(QStringLiteral("Paper"));
             item.setSourceURL(web);
         },
         {}},
        {"every own fault",
         [](VLFeedItem &item) {
             item.setTitle({});
             // An at sign with nothing after it does not count as an address, just as "@jane" with
             // nothing before it does not.
             item.setAuthor(QStringLiteral("x@"));
             // No GUID is set here, so the flag alone triggers the "guid" error. All four faults
             // must show up together, which proves that no check cuts the others short.
             item.setIsPermaLink(true);
             item.setSource(QStringLiteral("Paper"));
         },
         {"author", "guid", "sourceURL", "title"}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new item for each case keeps the change made by one row from reaching the next.
        const auto item = validItem();
        testCase.change(*item);
        const VLValidationErrors errors = errorsOf(*item);
        EXPECT_EQ(errors.keys(), testCase.keys);
        for (auto it = errors.cbegin(); it != errors.cend(); ++it) {
            // The item's own checks store a VLError directly under the key, whereas sub-objects
            // store a nested map there.
            const VLError error = it.value().value<VLError>();
            // Domain and code are the same for all of the item's own checks, so only the key and
            // the texts tell the errors apart.
            EXPECT_EQ(error.domain(), QStringLiteral("Feed Item"));
            EXPECT_EQ(error.code(), 10001);
            EXPECT_FALSE(error.localizedFailureReason().isEmpty());
        }
    }
}

// Four faults fit on one item. The missing source URL needs a second item, because "source" and
// "sourceURL" errors exclude each other.
TEST_F(VLFeedItemValidationTest, OwnFieldErrorsCarryTheirTexts)
{
    const auto item = validItem();
    item->setTitle({});
    item->setAuthor(QStringLiteral("Jane"));
    item->setIsPermaLink(true);
    item->setSourceURL(QUrl(QStringLiteral("https://example.com/")));
    const VLValidationErrors errors = errorsOf(*item);

    const struct
    {
        const char *key;
        const char *description;
        const char *reason; // empty: checked below
    } expected[] = {
        {"title", "Either Title or Description must not be empty.",
         "Enter a title or description for this item."},
        {"guid", "Unique ID is a PermaLink but not a web address.",
         "When Unique ID is a PermaLink it should point to an address that can be opened in a web browser. "
         "Enter "
         "a valid web address or uncheck PermaLink."},
        {"source", "Source URL is specified, but not source.",
         "Enter a source or delete the text from the source URL field."},
        {"author", "Author does not contain an email address.", ""},
    };
    for (const auto &field : expected) {
        SCOPED_TRACE(field.key);
        const VLError error = VLValidation::errorForKey(errors, QString::fromLatin1(field.key));
        EXPECT_EQ(error.localizedDescription(), QString::fromLatin1(field.description));
        if (*field.reason) {
            EXPECT_EQ(error.localizedFailureReason(), QString::fromLatin1(field.reason));
        }
    }
    // The author's reason ends in a sample address, so only its beginning is compared literally
    // and the remainder is matched by a pattern.
    const QString reason =
        VLValidation::errorForKey(errors, QStringLiteral("author")).localizedFailureReason();
    const QString start = QStringLiteral(
        "Enter an email address for the author, or remove the contents of the Author field. To include both "
        "an "
        "email address and a name, place the name in parentheses after the email address, like so: ");
    // Fatal on purpose: the cut at start.size() below makes sense only if the reason really begins
    // with this text.
    ASSERT_TRUE(reason.startsWith(start)) << reason.toStdString();
    // The rest must be one unbroken word at example.com, a space, a name in parentheses and a full
    // stop, with nothing after it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\S+@example\\.com \\([^()]+\\)\\.$"))
                    .match(reason.mid(start.size()))
                    .hasMatch())
        << reason.toStdString();

    const auto sourceOnly = validItem();
    sourceOnly->setSource(QStringLiteral("Paper"));
    const VLError sourceURL = VLValidation::errorForKey(errorsOf(*sourceOnly), QStringLiteral("sourceURL"));
    EXPECT_EQ(sourceURL.localizedDescription(), QStringLiteral("Source is specified, but not source URL."));
    EXPECT_EQ(sourceURL.localizedFailureReason(),
              QStringLiteral("Enter a source URL or delete the text from the source field."));
}

TEST_F(VLFeedItemValidationTest, SubObjectsGoUnderTheirKeysOnlyWhenInvalid)
{
    const auto item = validItem();
    // An empty enclosure is not validated; a category that is fine leaves no entry.
    item->addCategory(VLCategory::categoryWithName(QStringLiteral("News"), {}));
    EXPECT_TRUE(errorsOf(*item).isEmpty());

    // A length without a URL makes the enclosure count as non-empty, so it is now validated and
    // complains about its "url".
    item->enclosure()->setLength(100);
    // Both categories lack a name but differ in their domain, so their errors must be kept apart
    // by identifier.
    const auto first = VLCategory::categoryWithName({}, QStringLiteral("https://example.com/a"));
    const auto second = VLCategory::categoryWithName({}, QStringLiteral("https://example.com/b"));
    item->addCategory(first);
    item->addCategory(second);
    const VLValidationErrors errors = errorsOf(*item);

    EXPECT_EQ(errors.keys(), (QStringList{"categories", "enclosure"}));
    EXPECT_TRUE(
        VLValidation::errorsForKey(errors, QStringLiteral("enclosure")).contains(QStringLiteral("url")));
    const VLValidationErrors categories = VLValidation::errorsForKey(errors, QStringLiteral("categories"));
    // Three categories are on the item but only two entries are expected, since "News" is valid.
    EXPECT_EQ(categories.size(), 2);
    for (const auto &category : {first, second})
        EXPECT_EQ(VLValidation::errorsForKey(categories, category->identifier()).keys(), QStringList{"name"});
}

TEST_F(VLFeedItemValidationTest, ExtensionsAreAskedOnlyWhileTheFeedUsesThem)
{
    const auto item = validItem();
    // These objects fail whenever they are asked, so an empty error map can only mean that the
    // item did not ask them. The check below also relies on a new feed having the three extensions
    // switched off.
    item->setSparkleAttributes(std::make_shared<FaultyAttributes<VLSparkleItemAttributes>>());
    item->setDublinCoreAttributes(std::make_shared<FaultyAttributes<VLDublinCoreItemAttributes>>());
    item->setMediaAttributes(std::make_shared<FaultyAttributes<VLMediaItemAttributes>>());
    EXPECT_TRUE(errorsOf(*item).isEmpty());

    const struct
    {
        // A pointer to the feed's setter, which lets one loop drive the three switches.
        void (VLFeed::*setUse)(bool);
        const char *key;
    } switches[] = {
        {&VLFeed::setUseSparkleExtension, "sparkleAttributes"},
        {&VLFeed::setUseDublinCoreExtension, "dublinCoreAttributes"},
        {&VLFeed::setUseMediaExtension, "media"},
    };
    // Each switch is turned off again at the end of its round, so the next round does not run with
    // two extensions on.
    for (const auto &extension : switches) {
        SCOPED_TRACE(extension.key);
        (m_feed.get()->*extension.setUse)(true);
        const VLValidationErrors errors = errorsOf(*item);
        EXPECT_TRUE(errors.contains(QString::fromLatin1(extension.key)));
        (m_feed.get()->*extension.setUse)(false);
    }
    m_feed->setUseSparkleExtension(true);
    m_feed->setUseDublinCoreExtension(true);
    m_feed->setUseMediaExtension(true);
    EXPECT_EQ(errorsOf(*item).keys(), (QStringList{"dublinCoreAttributes", "media", "sparkleAttributes"}));
}

TEST_F(VLFeedItemValidationTest, ValidateStartsFreshWhileIsValidOnlyAdds)
{
    const auto item = validItem();
    item->setTitle({});
    EXPECT_FALSE(item->validate());
    // Validating again without a change must give the same answer and the same single key.
    EXPECT_FALSE(item->validate());
    EXPECT_EQ(item->errors().keys(), QStringList{"title"});

    item->setTitle(QStringLiteral("Back"));
    EXPECT_TRUE(item->validate());
    EXPECT_TRUE(item->errors().isEmpty());

    // The entry stands for an error that another check has already put in the map. isValid() must
    // add "author" beside it and leave it there, unlike validate(), which drops the errors of its
    // previous run.
    VLValidationErrors kept{{QStringLiteral("other"), QStringLiteral("value")}};
    item->setAuthor(QStringLiteral("Jane"));
    EXPECT_FALSE(item->isValid(kept));
    EXPECT_EQ(kept.keys(), (QStringList{"author", "other"}));
}

TEST_F(VLFeedItemValidationTest, KeyValidatorsCleanAndNeverRefuse)
{
    using Validator = bool (*)(QString &, VLError *);
    // Letters A to G separated by a line feed, a CR LF pair, a line separator, a tab, a null
    // character and a zero-width space.
    const QString pasted = QStringLiteral("A\nB\r\nC\u2028D\tE") + QChar(u'\0') + QStringLiteral("F\u200BG");
    for (const Validator validate : {&VLFeedItem::validateTitle, &VLFeedItem::validateGuid,
                                     &VLFeedItem::validateAuthor, &VLFeedItem::validateSource}) {
        QString value = pasted;
        VLError error;
        EXPECT_TRUE(validate(value, &error));
        // Single-line fields lose every separator, and nothing is put in its place.
        EXPECT_EQ(value, QStringLiteral("ABCDEFG"));
        EXPECT_TRUE(error.isNull());
        // A null string must stay null and not turn into an empty one, and the error pointer may
        // be null.
        QString missing;
        EXPECT_TRUE(validate(missing, nullptr));
        EXPECT_TRUE(missing.isNull());
    }

    QString description = pasted + QChar(0xFFFF);
    EXPECT_TRUE(VLFeedItem::validateDescriptionText(description, nullptr));
    // Descriptions may span lines, so breaks, the tab and the zero-width space survive. Only the
    // null character and U+FFFF go, neither of which XML 1.0 allows.
    EXPECT_EQ(description, QStringLiteral("A\nB\r\nC\u2028D\tEF\u200BG"));
    QString missing;
    EXPECT_TRUE(VLFeedItem::validateDescriptionText(missing, nullptr));
    EXPECT_TRUE(missing.isNull());
}

} // namespace
