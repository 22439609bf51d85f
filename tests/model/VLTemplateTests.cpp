/*
 * Checks how templates behave from creation to storage: default rows, equality, change reports,
 * copies, merged extension rows, saving, and what a feed takes over. Most tests create a template,
 * change it through its setters and compare dictionaries, often against a copy or maps taken
 * beforehand. Tests that look at files install a library, add feeds and must wait for the
 * manager's operation queue before they read bytes back. Several tests also capture the log, so
 * that an unwanted message fails them even when the values are right.
 */
#include "VLLibraryTestFixture.h"

#include "model/VLStringText.h"
#include "model/VLTemplate.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QJsonArray>

#include <functional>

namespace {

// Counts the change reports that get through (those made while the template is not being updated).
class VLCountingTemplate : public VLTemplate
{
public:
    void dataDidChange() override
    {
        // Values set while an update is open would count once each. Leaving them out is what lets
        // a take-over of many values end with a count of exactly 1.
        if (!isBeingUpdated())
            ++changes;
        // The base class gets the report whether it was counted or not, so the object otherwise
        // acts as an ordinary template.
        VLTemplate::dataDidChange();
    }

    // Not reset between steps: the tests read a running total, so an expected number includes the
    // changes made before it.
    int changes = 0;
};

// The dictionaries of feed-pane rows, which a new template has in common with the default
// template. The rows for items are compared apart from these.
const QList<VLTemplate::Dictionary> FeedPaneDictionaries = {
    VLTemplate::StandardFeedViewSettings, VLTemplate::ITunesFeedViewSettings,
    VLTemplate::GeneralSettingsViewSettings, VLTemplate::PublishSettingsViewSettings,
    VLTemplate::SparkleSettingsViewSettings};

// Keeps the order of the list, so comparing the result checks the order of the templates as well
// as which ones there are.
QStringList identifiersOf(const QList<std::shared_ptr<VLTemplate>> &templates)
{
    QStringList identifiers;
    for (const auto &itemTemplate : templates)
        identifiers.append(itemTemplate->identifier());
    return identifiers;
}

class VLTemplateTest : public VLLibraryTestFixture
{
protected:
    // The record lies inside the feed's library folder, so the file URL is turned into a local
    // path before the fixed file name is added.
    static QString feedAttributesPath(const VLFeed &feed)
    {
        return feed.libraryFileURL().toLocalFile() + QLatin1Char('/') + VLFeed::FeedAttributesFilename;
    }

    // Saves run on the manager's operation queue. A file read before this returns may still hold
    // the old bytes.
    static void waitForSaves() { manager().operationQueue().waitUntilAllOperationsAreFinished(); }
};

TEST_F(VLTemplateTest, NewTemplateHasTheDefaultRowsAndNothingElse)
{
    // Opened before the first template is made, so that messages logged while the defaults load
    // are caught too.
    VLLogCapture log;
    const auto defaults = VLTemplate::defaultTemplate();
    const auto itemTemplate = VLLibraryObject::create<VLTemplate>();

    EXPECT_EQ(itemTemplate->templateType(), VLTemplate::FeedTemplateType);
    EXPECT_EQ(itemTemplate->version(), 372);
    EXPECT_EQ(itemTemplate->introductionVersion(), 0);
    // Null and not merely empty: a template nobody has named differs from one given an empty name.
    EXPECT_TRUE(itemTemplate->name().isNull());
    EXPECT_TRUE(itemTemplate->identifier().isNull());
    EXPECT_FALSE(itemTemplate->feedAttributes());

    // Asserted first, because the comparison of item rows would also pass if both templates had
    // none.
    ASSERT_TRUE(defaults->hasViewSettings());
    EXPECT_EQ(itemTemplate->itemViewSettings(), defaults->itemViewSettings());
    for (const VLTemplate::Dictionary pane : FeedPaneDictionaries) {
        // Shows that the default pane has rows, since two empty panes would compare equal and
        // prove nothing.
        EXPECT_FALSE(defaults->dictionary(pane).isEmpty())
            << VLTemplate::keyForDictionary(pane).toStdString();
        EXPECT_EQ(itemTemplate->dictionary(pane), defaults->dictionary(pane));
    }
    // Relies on the order of the enum: the values from ItemDefaultValues up to, but not including,
    // StandardFeedViewSettings must start empty. A dictionary added between the two is checked
    // without a change here.
    for (int index = VLTemplate::ItemDefaultValues; index < VLTemplate::StandardFeedViewSettings; ++index)
        EXPECT_TRUE(itemTemplate->dictionary(VLTemplate::Dictionary(index)).isEmpty()) << index;
    // The chain is false only if every part is false, so a single kind of defaults that is present
    // fails the check.
    EXPECT_FALSE(itemTemplate->hasItemDefaults() || itemTemplate->hasEnclosureDefaults() ||
                 itemTemplate->hasiTunesDefaults() || itemTemplate->hasSparkleDefaults() ||
                 itemTemplate->hasDublinCoreDefaults() || itemTemplate->hasMediaDefaults() ||
                 itemTemplate->hasWordPressDefaults());
    EXPECT_FALSE(itemTemplate->useiTunesExtension() || itemTemplate->useSparkleExtension() ||
                 itemTemplate->useDublinCoreExtension() || itemTemplate->useMediaExtension());

    // A feed's own template always describes itself the same way; another kind reads what is stored.
    const QString custom = QStringLiteral("This is a custom template unique to this feed.");
    // The setter keeps the text even while the type hides it, so changing the type below is enough
    // to bring "Weekly show" out.
    itemTemplate->setDescriptionText(QStringLiteral("Weekly show"));
    EXPECT_EQ(itemTemplate->descriptionText(), custom);
    itemTemplate->setTemplateType(VLTemplate::CustomTemplateType);
    EXPECT_EQ(itemTemplate->descriptionText(), QStringLiteral("Weekly show"));
    EXPECT_EQ(VLTemplate::globalCustomTemplate()->templateType(), VLTemplate::CustomTemplateType);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST_F(VLTemplateTest, BuiltInTemplatesComeFreshFromTheResource)
{
    VLLogCapture log;
    const auto defaults = VLTemplate::defaultTemplate();
    EXPECT_EQ(defaults->templateType(), VLTemplate::DefaultTemplateType);
    EXPECT_TRUE(defaults->isDefaultTemplate());
    EXPECT_EQ(defaults->name(), QStringLiteral("Default"));
    // Each call makes a new object with its own identifier, so two callers do not end up changing
    // the same default template.
    EXPECT_NE(VLTemplate::defaultTemplate()->libraryObjectIdentifier(), defaults->libraryObjectIdentifier());

    const auto standard = VLTemplate::standardTemplates();
    // Compared as an ordered list: a template that is missing, added or moved fails the test.
    EXPECT_EQ(identifiersOf(standard),
              (QStringList{VLNewsTemplate, VLiTunesPodcastingTemplate, VLiTunesPodcastSerialTemplate,
                           VLSparkleTemplate, VLVideoPodcastingTemplate}));
    for (const auto &itemTemplate : standard) {
        EXPECT_EQ(itemTemplate->templateType(), VLTemplate::StandardTemplateType);
        EXPECT_GT(itemTemplate->version(), 0);
        // A plainly created template has introduction version 0, so a number above 0 shows that
        // the value was really given for this template.
        EXPECT_GT(itemTemplate->introductionVersion(), 0);
        EXPECT_FALSE(itemTemplate->name().isEmpty());
        EXPECT_FALSE(itemTemplate->descriptionText().isEmpty());
    }
    // The constant exists, but it names none of the standard templates. The lookup then gives
    // null, which a caller has to check for.
    EXPECT_FALSE(VLTemplate::standardTemplateWithIdentifier(VLiTunesUPodcastingTemplate));
    const auto sparkle = VLTemplate::standardTemplateWithIdentifier(VLSparkleTemplate);
    ASSERT_TRUE(sparkle);
    EXPECT_TRUE(sparkle->useSparkleExtension());
    EXPECT_FALSE(sparkle->useiTunesExtension());
    // Compares the pointers: even the same identifier gives a new object at each lookup.
    EXPECT_NE(sparkle, VLTemplate::standardTemplateWithIdentifier(VLSparkleTemplate));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST_F(VLTemplateTest, EqualityComparesTheTwentyDictionariesOnly)
{
    const QVariantMap row = {{QStringLiteral("extra"), true}};
    const struct
    {
        // Printed with a failure to tell which case it was.
        const char *change;
        // Applied to a copy, while the source stays as it was created.
        std::function<void(VLTemplate &)> apply;
        // Whether the copy must still equal its source after the change.
        bool equal;
    } cases[] = {
        {"a Media RSS default",
         [](VLTemplate &t) {
             // One entry in a dictionary that a new template leaves empty is enough to make the
             // two differ.
             t.setMediaDefaultValues({{"thumbnailURL", "a.png"}});
         },
         false},
        {"a WordPress view setting", [&](VLTemplate &t) { t.setWordPressViewSettings(row); }, false},
        {"a feed-pane row", [&](VLTemplate &t) { t.setSparkleSettingsViewSettings(row); }, false},
        {"an extension switch", [](VLTemplate &t) { t.setUseDublinCoreExtension(true); }, false},
        {"a row switched off",
         [](VLTemplate &t) {
             // The setter replaces the whole map. The single row left is stored as false, which is
             // still content to compare.
             t.setItemViewSettings({{"title", false}});
         },
         false},
        {"the name", [](VLTemplate &t) { t.setName(QStringLiteral("Other")); }, true},
        {"the description", [](VLTemplate &t) { t.setDescriptionText(QStringLiteral("Other")); }, true},
        {"the type", [](VLTemplate &t) { t.setTemplateType(VLTemplate::StandardTemplateType); }, true},
        {"identifier and versions",
         [](VLTemplate &t) {
             // These three values are kept outside the dictionaries, so equality does not see them
             // even when all of them change.
             t.setIdentifier(VLSparkleTemplate);
             t.setVersion(1);
             t.setIntroductionVersion(2);
         },
         true},
    };
    for (const auto &testCase : cases) {
        // A new pair for each case, so that one change cannot hide or cause the result of the
        // next.
        const auto source = VLLibraryObject::create<VLTemplate>();
        const auto changed = source->copy();
        // Without this, a case that expects a difference could pass merely because the copy was
        // incomplete.
        ASSERT_TRUE(source->isEqualToTemplate(*changed));
        testCase.apply(*changed);
        // Asked from both sides, since a comparison that walks through one template's rows only
        // could miss extra rows in the other.
        EXPECT_EQ(source->isEqualToTemplate(*changed), testCase.equal) << testCase.change;
        EXPECT_EQ(changed->isEqualToTemplate(*source), testCase.equal) << testCase.change;
    }

    // An absent dictionary (null in a file) is not an empty one, but a copy keeps it absent.
    const auto empty = VLLibraryObject::create<VLTemplate>();
    QVariantMap stored = empty->propertyListRepresentation();
    // This is the one entry changed, so the difference found below can come only from null against
    // an empty map.
    stored.insert(QStringLiteral("mediaViewSettings"), VLPropertyList::null());
    const auto absent = VLLibraryObject::initWithPropertyListRepresentation<VLTemplate>(stored);
    EXPECT_FALSE(absent->isEqualToTemplate(*empty));
    EXPECT_FALSE(empty->isEqualToTemplate(*absent));
    // A copy that turned the null into an empty map would differ from its own source here.
    EXPECT_TRUE(absent->isEqualToTemplate(*absent->copy()));
}

TEST_F(VLTemplateTest, SettersReportChangesAsTheirKindRequires)
{
    const auto itemTemplate = VLLibraryObject::create<VLCountingTemplate>();
    const QVariantMap rows = {{QStringLiteral("title"), true}};

    // These three setters store the value without reporting a change, so the count stays at 0
    // while the rows can still be read back.
    itemTemplate->setName(QStringLiteral("Plain store"));
    itemTemplate->setTemplateType(VLTemplate::CustomTemplateType);
    itemTemplate->setPublishSettingsViewSettings(rows);
    EXPECT_EQ(itemTemplate->changes, 0);
    EXPECT_EQ(itemTemplate->publishSettingsViewSettings(), rows);

    // These setters report only a value that differs from the stored one: four calls, two of them
    // repeats, give a count of 2.
    itemTemplate->setDublinCoreViewSettings(rows);
    itemTemplate->setDublinCoreViewSettings(rows);
    itemTemplate->setDescriptionText(QStringLiteral("Once"));
    itemTemplate->setDescriptionText(QStringLiteral("Once"));
    EXPECT_EQ(itemTemplate->changes, 2);

    // The switch is an entry in the feed settings, not a field of its own. Setting it changes that
    // dictionary and reports once, which takes the count from 2 to 3.
    itemTemplate->setUseMediaExtension(true);
    EXPECT_EQ(itemTemplate->changes, 3);
    EXPECT_TRUE(itemTemplate->useMediaExtension());
    EXPECT_EQ(itemTemplate->feedSettings().value(VLTemplate::UseMediaExtensionKey), QVariant(true));

    // Rows merged from the resource leave the saving to the caller.
    itemTemplate->addViewSettingsForExtension(QStringLiteral("media"));
    EXPECT_EQ(itemTemplate->changes, 3);
}

TEST_F(VLTemplateTest, TakingOverAnotherTemplateReportsOneChangeAndKeepsTheIdentity)
{
    const auto receiver = VLLibraryObject::create<VLCountingTemplate>();
    // The type, identifier and introduction version make up the identity that has to survive the
    // take-over, so each gets a value that can be told apart afterwards.
    receiver->setTemplateType(VLTemplate::CustomTemplateType);
    receiver->setIdentifier(QStringLiteral("Mine"));
    receiver->setIntroductionVersion(120);

    const auto other = VLTemplate::standardTemplateWithIdentifier(VLiTunesPodcastingTemplate);
    ASSERT_TRUE(other);
    // Gives the other template a type that differs from the receiver's, so a type copied by
    // mistake would show. It also makes the description read as the fixed sentence.
    other->setTemplateType(VLTemplate::FeedTemplateType);
    // A new template has version 372, so finding 401 on the receiver proves that the version was
    // taken over.
    other->setVersion(401);
    other->setItemDefaultValues({{QStringLiteral("author"), QStringLiteral("Host")}});

    // Many values change in this one call, but they are grouped into an update, so one report
    // comes out instead of one for each value.
    receiver->setValuesFromTemplate(*other);
    EXPECT_EQ(receiver->changes, 1);
    EXPECT_TRUE(receiver->isEqualToTemplate(*other));
    EXPECT_EQ(receiver->name(), other->name());
    // The description as the other reads it: a feed's own template gives the fixed sentence.
    EXPECT_EQ(receiver->descriptionText(), other->descriptionText());
    EXPECT_EQ(receiver->version(), 401);
    EXPECT_EQ(receiver->identifier(), QStringLiteral("Mine"));
    EXPECT_EQ(receiver->templateType(), VLTemplate::CustomTemplateType);
    EXPECT_EQ(receiver->introductionVersion(), 120);
}

TEST_F(VLTemplateTest, CopiesHoldTheirOwnDictionaries)
{
    const auto library = installNewLibrary(false);
    const auto source = library->defaultTemplate();
    // Taken before the copy is edited, as the state the source must still have at the end.
    const QVariantMap sourcePanes = source->standardFeedViewSettings();
    const QVariantMap sourceRows = source->itemViewSettings();

    const auto copy = source->copy();
    EXPECT_NE(copy->libraryObjectIdentifier(), source->libraryObjectIdentifier());
    EXPECT_EQ(copy->name(), source->name());
    EXPECT_EQ(copy->templateType(), source->templateType());
    EXPECT_EQ(copy->version(), source->version());
    // The version is carried over to the copy, but the introduction version is 0, as in a plainly
    // created template.
    EXPECT_EQ(copy->introductionVersion(), 0);
    EXPECT_TRUE(copy->isEqualToTemplate(*source));
    // Being global belongs to the library's own object. The copy does not inherit it, although it
    // has the same type, name and rows.
    EXPECT_FALSE(copy->isGlobalTemplate());
    EXPECT_TRUE(source->isGlobalTemplate());

    // The panes a template editor changes on its copy stay the library template's own.
    QVariantMap panes = copy->standardFeedViewSettings();
    // The map is a local value, so this insert does not reach the template until the setter below
    // stores it.
    panes.insert(QStringLiteral("cloud"), false);
    copy->setStandardFeedViewSettings(panes);
    // The merge changes rows inside the copy itself, so a map still shared with the source would
    // show up in the comparisons that follow.
    copy->addViewSettingsForExtension(QStringLiteral("itunes"));
    EXPECT_EQ(source->standardFeedViewSettings(), sourcePanes);
    EXPECT_EQ(source->itemViewSettings(), sourceRows);
    EXPECT_FALSE(copy->isEqualToTemplate(*source));
}

TEST_F(VLTemplateTest, ExtensionRowsAreMergedIntoTheNamedDictionaries)
{
    const auto itemTemplate = VLLibraryObject::create<VLTemplate>();
    // Starts with one row the merge has to change and one it has to leave alone: "enclosure" goes
    // from false to true, while "title" stays as it was.
    itemTemplate->setItemViewSettings(
        {{QStringLiteral("enclosure"), false}, {QStringLiteral("title"), true}});
    itemTemplate->setDublinCoreViewSettings({{QStringLiteral("DCSubject"), true}});

    itemTemplate->addViewSettingsForExtension(QStringLiteral("itunes"));
    EXPECT_EQ(itemTemplate->itemViewSettings(),
              (QVariantMap{{QStringLiteral("enclosure"), true}, {QStringLiteral("title"), true}}));
    // The same call fills a second dictionary: one extension can bring rows for the items and for
    // its own pane.
    EXPECT_TRUE(itemTemplate->iTunesViewSettings().value(QStringLiteral("iTunesDuration")).toBool());

    // The row set by hand must stay beside the merged one. A merge that replaced the dictionary
    // would leave "DCCreator" alone, not the two rows expected.
    itemTemplate->addViewSettingsForExtension(QStringLiteral("dc"));
    EXPECT_EQ(itemTemplate->dublinCoreViewSettings(),
              (QVariantMap{{QStringLiteral("DCSubject"), true}, {QStringLiteral("DCCreator"), true}}));

    // Keeps the state before the call, because the merge works on the template in place.
    const auto before = itemTemplate->copy();
    // For this name the merge changes no dictionary, so an extension without rows passes without
    // any effect.
    itemTemplate->addViewSettingsForExtension(QStringLiteral("flattr"));
    EXPECT_TRUE(itemTemplate->isEqualToTemplate(*before));
}

TEST_F(VLTemplateTest, PropertyListHoldsTheFieldsTheDictionariesAndTheFeedsUsingIt)
{
    const auto library = installNewLibrary(false);
    // Three feeds are added but only two take the template, so the stored list must leave the
    // third one out.
    const auto first = addFeed(*library->rootFolder());
    const auto second = addFeed(*library->rootFolder());
    addFeed(*library->rootFolder());
    const auto itemTemplate = VLTemplate::globalCustomTemplate();
    library->addTemplate(itemTemplate);
    first->feedAttributes()->setItemTemplate(itemTemplate);
    second->feedAttributes()->setItemTemplate(itemTemplate);
    itemTemplate->setName(QStringLiteral("Interviews"));
    itemTemplate->setITunesDefaultValues({{QStringLiteral("explicit"), true}});

    const QVariantMap stored = itemTemplate->propertyListRepresentation();
    // The exact set of keys is compared, so a surplus key fails just like a missing one. It holds
    // eight plain fields, the list of feeds and one key for each dictionary.
    QSet<QString> keys = {"libraryObjectIdentifier",
                          "libraryObjectAppVersion",
                          "name",
                          "descriptionText",
                          "identifier",
                          "templateType",
                          "version",
                          "introductionVersion",
                          "inverse.feeds"};
    // Runs over the whole enum, so a dictionary added there must be stored as well before this
    // test passes again.
    for (int index = 0; index < VLTemplate::DictionaryCount; ++index)
        keys.insert(VLTemplate::keyForDictionary(VLTemplate::Dictionary(index)));
    EXPECT_EQ(QSet<QString>(stored.keyBegin(), stored.keyEnd()), keys);
    // The feeds are stored as their identifiers and not as objects. The order counts too, since
    // lists are compared.
    EXPECT_EQ(stored.value("inverse.feeds"),
              (QVariantList{first->libraryObjectIdentifier(), second->libraryObjectIdentifier()}));
    // An identifier that was never set is written as the property list's null and its key is not
    // left out, so the set of keys stays the same for every template.
    EXPECT_TRUE(VLPropertyList::isNull(stored.value("identifier")));
    EXPECT_EQ(stored.value("iTunesDefaultValues").toMap().value("explicit"), QVariant(true));

    // Read back: the same values, and a key this version does not know is written back as it came.
    QVariantMap withUnknown = stored;
    withUnknown.insert(QStringLiteral("laterSetting"), qint64(3));
    // Two values of the wrong kind: null for the feed settings and a string in place of a
    // dictionary. Neither stops the reading, and the template read still equals the one that was
    // stored.
    withUnknown.insert(QStringLiteral("feedSettings"), VLPropertyList::null());
    withUnknown.insert(QStringLiteral("mediaViewSettings"), QStringLiteral("not a dictionary"));
    const auto read = VLLibraryObject::initWithPropertyListRepresentation<VLTemplate>(withUnknown);
    // Reading restores the stored identity, whereas a copy gets a new identifier.
    EXPECT_EQ(read->libraryObjectIdentifier(), itemTemplate->libraryObjectIdentifier());
    EXPECT_EQ(read->name(), QStringLiteral("Interviews"));
    EXPECT_TRUE(read->isEqualToTemplate(*itemTemplate));
    const QVariantMap written = read->propertyListRepresentation();
    EXPECT_EQ(written.value("laterSetting"), QVariant(qint64(3)));
    // Feed settings are never written absent.
    EXPECT_EQ(written.value("feedSettings"), QVariant(QVariantMap()));

    // A feed's own template stores the sentence it reads as its description.
    const auto own = VLLibraryObject::create<VLTemplate>();
    own->setDescriptionText(QStringLiteral("Hidden"));
    EXPECT_EQ(own->propertyListRepresentation().value("descriptionText"),
              QVariant(QStringLiteral("This is a custom template unique to this feed.")));
}

TEST_F(VLTemplateTest, InverseFeedsCountOnlyInTheLibraryDataFile)
{
    const auto library = installNewLibrary(true);
    const auto first = addFeed(*library->rootFolder());
    const auto second = addFeed(*library->rootFolder());
    const auto other = addFeed(*library->rootFolder());
    // The first save has to be finished before the test replaces the data file, or a late write
    // could put the old content back.
    ASSERT_TRUE(library->saveInLibrary(nullptr));
    waitForSaves();

    const QString identifier = VLString::UUIDString();
    // The list of feeds mixes two real feeds with an identifier that no feed here has and a number
    // where a string belongs. The last two must be passed over without spoiling the first two.
    const QVariantMap shared = {
        {VLLibraryObject::LibraryObjectIdentifierKey, identifier},
        {QStringLiteral("name"), QStringLiteral("Shared")},
        {QStringLiteral("templateType"), qint64(VLTemplate::CustomTemplateType)},
        {QStringLiteral("feedSettings"), QVariantMap{{QStringLiteral("useMediaExtension"), true}}},
        {VLTemplate::InverseFeedsKey,
         QVariantList{first->libraryObjectIdentifier(), second->libraryObjectIdentifier(),
                      VLString::UUIDString(), qint64(7)}},
    };

    // An imported template, or one inside a record, cannot point the library's feeds at itself.
    VLLibraryObject::initWithPropertyListRepresentation<VLTemplate>(shared);
    // The object just read is not kept. What matters is that reading it has given no feed a
    // template.
    for (const auto &feed : {first, second, other})
        EXPECT_FALSE(feed->feedAttributes()->itemTemplate());

    // The library data file, changed by another computer, can.
    QVariantMap data = library->propertyListRepresentation();
    // This is a separate list, so the extended version has to be put back into the data before the
    // file is written.
    QVariantList templates = data.value(VLLibrary::TemplatesKey).toList();
    templates.append(shared);
    data.insert(VLLibrary::TemplatesKey, templates);
    // Writes past the library to act as a change from outside. The data is in the library's own
    // form, and the atomic write keeps a half-written file from being read.
    ASSERT_TRUE(VLPropertyList::writeDataAtomically(
        VLPropertyList::binaryData(VLLibraryObject::dictionaryForPropertyListSerialization(data), nullptr),
        dataFilePath(), nullptr));
    // Set up before the change is announced, so that an early notification is not missed.
    const auto updates = countNotifications(VLLibraryDidUpdateNotification);
    // Called by hand, so that the test does not depend on the system noticing the changed file.
    library->presentedItemDidChange();
    // The update may come some time after the call, so the test waits for the counter and stops
    // here if nothing arrives.
    ASSERT_TRUE(VLTest::waitUntil([&] { return *updates > 0; }));

    // Looked up by the library object identifier, because the stored entry has no template
    // identifier.
    const auto merged = library->templateWithLibraryObjectIdentifier(identifier);
    ASSERT_TRUE(merged);
    // Both feeds must hold the very object in the library's list and not copies, so that a later
    // change to it concerns both.
    EXPECT_EQ(first->feedAttributes()->itemTemplate(), merged);
    EXPECT_EQ(second->feedAttributes()->itemTemplate(), merged);
    EXPECT_FALSE(other->feedAttributes()->itemTemplate());
    // The feeds took the settings the file gave the template.
    EXPECT_TRUE(first->useMediaExtension());
}

TEST_F(VLTemplateTest, ChangesAreSavedWhereTheTemplateIsStored)
{
    const auto library = installNewLibrary(true);
    const auto feed = addFeed(*library->rootFolder());
    ASSERT_TRUE(library->saveInLibrary(nullptr));
    waitForSaves();
    const QString recordPath = feedAttributesPath(*feed);

    // A feed's own template lives in the feed's record.
    const auto own = VLLibraryObject::create<VLTemplate>();
    feed->feedAttributes()->setItemTemplate(own);
    waitForSaves();
    // Read after the wait, so that the bytes already include whatever taking the template caused
    // to be saved.
    const QByteArray libraryData = fileBytes(dataFilePath());
    // No save is asked for here: the change report of this setter has to start it.
    own->setItemDefaultValues({{QStringLiteral("author"), QStringLiteral("Host")}});
    waitForSaves();
    // Equal bytes show that a change to a feed's own template leaves the library data as it was.
    EXPECT_EQ(fileBytes(dataFilePath()), libraryData);
    // Read with Python and not with the program's own reader, so that a mistake common to its
    // reading and writing cannot hide.
    const QJsonObject record = VLTest::readPropertyListWithPython(recordPath);
    EXPECT_EQ(record.value("itemTemplate").toObject().value("itemDefaultValues").toObject().value("author"),
              QStringLiteral("Host"));

    // A template of the library's list lives in the library data, also once a record has taken it.
    const auto listed = library->templateWithIdentifier(VLNewsTemplate);
    ASSERT_TRUE(listed);
    feed->feedAttributes()->setItemTemplate(listed);
    waitForSaves();
    // Taken once the switch to the listed template has been saved, because that step may itself
    // change the record.
    const QByteArray recordBytes = fileBytes(recordPath);
    listed->setMediaDefaultValues({{QStringLiteral("thumbnailURL"), QStringLiteral("cover.png")}});
    waitForSaves();
    EXPECT_EQ(fileBytes(recordPath), recordBytes);
    // The checks stand inside the condition, so without this flag a file that lacks the template
    // would pass unnoticed.
    bool found = false;
    const QJsonObject data = VLTest::readPropertyListWithPython(dataFilePath());
    for (const QJsonValue &stored : data.value("templates").toArray()) {
        const QJsonObject storedTemplate = stored.toObject();
        if (storedTemplate.value("identifier") == VLNewsTemplate) {
            found = true;
            EXPECT_EQ(storedTemplate.value("mediaDefaultValues").toObject().value("thumbnailURL"),
                      QStringLiteral("cover.png"));
            // The library data also names the feed that uses the template, so the link can be
            // restored from this file.
            EXPECT_EQ(storedTemplate.value("inverse.feeds").toArray(),
                      QJsonArray{feed->libraryObjectIdentifier()});
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(VLTemplateTest, FeedSettingsReachOnlyTheSwitchesAndTheRecordsFlagsAndNumbers)
{
    installNewLibrary(false);
    const auto feed = VLLibraryObject::create<VLFeed>();
    const auto itemTemplate = VLLibraryObject::create<VLTemplate>();
    itemTemplate->setFeedSettings({
        {QStringLiteral("useiTunesExtension"), true},
        {QStringLiteral("useSparkleExtension"), qint64(1)},
        {QStringLiteral("useMediaExtension"), QStringLiteral("YES")},
        {QStringLiteral("feedAttributes.includeOrderTag"), true},
        {QStringLiteral("feedAttributes.maxNumberOfItems"), qint64(7)},
        {QStringLiteral("feedAttributes.postPublishingScriptURL"), QStringLiteral("file:///tmp/run.sh")},
        {QStringLiteral("feedAttributes.serverPath"), QStringLiteral("/elsewhere")},
        {QStringLiteral("feedAttributes.showItemThumbnails"), QStringLiteral("no")},
        {QStringLiteral("title"), QStringLiteral("Taken over")},
    });

    // Opened after the settings are in place, so that its lines come from the take-over alone.
    VLLogCapture log;
    feed->takeValuesFromTemplate(*itemTemplate);
    const VLFeedAttributes &record = *feed->feedAttributes();
    EXPECT_TRUE(feed->useiTunesExtension());
    // The number 1 is accepted as true, but the string "YES" for the media switch is not.
    EXPECT_TRUE(feed->useSparkleExtension());
    EXPECT_FALSE(feed->useMediaExtension());
    EXPECT_TRUE(record.includeOrderTag());
    EXPECT_EQ(record.maxNumberOfItems(), 7);
    // The script address and the server path are text, neither flags nor numbers, so both stay
    // empty in the record.
    EXPECT_TRUE(record.postPublishingScriptURL().isEmpty());
    EXPECT_TRUE(record.serverPath().isEmpty());
    // The string "no" is refused instead of being read as false, so the flag stays true.
    EXPECT_TRUE(record.showItemThumbnails());
    EXPECT_TRUE(feed->title().isEmpty());
    const QStringList lines = log.lines();
    // Of the nine settings given, four are taken: two switches, one flag and one number. The other
    // five are passed over with one log line each.
    EXPECT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    // The title is searched for with the word before it and a space after it, so that the short
    // name cannot match inside another message.
    for (const char *ignored : {"useMediaExtension", "postPublishingScriptURL", "serverPath",
                                "showItemThumbnails", "setting title "})
        EXPECT_TRUE(lines.join(u'\n').contains(QLatin1String(ignored))) << ignored;

    // The built-in templates ask only for what a template may set.
    VLLogCapture builtInLog;
    // Each template goes to a new feed, so settings left by one cannot affect the next.
    for (const auto &builtIn : VLTemplate::standardTemplates())
        VLLibraryObject::create<VLFeed>()->takeValuesFromTemplate(*builtIn);
    EXPECT_TRUE(builtInLog.lines().isEmpty()) << builtInLog.lines().join(u'\n').toStdString();
}

TEST_F(VLTemplateTest, TheSmallIconFollowsTheFirstExtensionSwitchedOn)
{
    struct Case
    {
        // Listed by rank, the strongest switch first, which is not the order of the setters on a
        // feed.
        bool sparkle, media, iTunes, dublinCore;
        const char *image;
    };
    // Sparkle wins over media and media over iTunes, while Dublin Core has no image of its own.
    // With media and iTunes both on, for example, the result is "MediaRSS", and with Dublin Core
    // alone it stays "StandardRSS".
    const QList<Case> cases = {
        {false, false, false, false, "StandardRSS"},  {false, false, false, true, "StandardRSS"},
        {false, false, true, false, "iTunesPodcast"}, {false, true, true, false, "MediaRSS"},
        {true, true, true, true, "Sparkle"},          {true, false, false, false, "Sparkle"},
    };
    for (const Case &tested : cases) {
        const auto itemTemplate = VLLibraryObject::create<VLTemplate>();
        itemTemplate->setUseSparkleExtension(tested.sparkle);
        itemTemplate->setUseMediaExtension(tested.media);
        itemTemplate->setUseiTunesExtension(tested.iTunes);
        itemTemplate->setUseDublinCoreExtension(tested.dublinCore);
        EXPECT_EQ(itemTemplate->smallIconImage(), QLatin1String(tested.image))
            << tested.sparkle << tested.media << tested.iTunes << tested.dublinCore;
    }
}

} // namespace
