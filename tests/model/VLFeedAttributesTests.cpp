/*
 * Exercises the settings record of a feed: how it is written and read back, how its setters notify
 * and undo, and how it derives servers and URLs. Reading tests take a record's dictionary, alter
 * single keys, pass it through the stored form and build a new record from the result. Relations
 * to servers, weblogs, library templates and ping services travel as identifiers and are looked up
 * in the library open at that moment, so these objects must be in the library before a record is
 * read. Undo tests share the fixture's undo manager and empty it before the step they measure.
 */
#include "VLLibraryTestFixture.h"

#include "editing/VLPreviewStyle.h"
#include "feedxml/VLSparkleSettings.h"
#include "model/VLTemplate.h"
#include "model/VLURLExtensions.h"
#include "platform/VLPropertyList.h"
#include "publishing/VLPingService.h"
#include "weblogs/VLTwitterSettings.h"
#include "weblogs/VLWeblog.h"

#include <QJsonArray>
#include <QSet>

#include <functional>
#include <map>
#include <optional>

namespace {

// Adds one helper to the library fixture: servers whose default folders are known, so that a path
// found in a record can be traced to the server whose setter filled it in.
class VLFeedAttributesTest : public VLLibraryTestFixture
{
protected:
    // An empty string gives the server an empty default for that kind of folder. Tests use this to
    // make a folder traceable: if one server alone has "/pictures", an images path of "/pictures"
    // must come from it.
    static std::shared_ptr<VLServer> makeServerWithFolders(const QString &name, const QString &feeds,
                                                           const QString &images, const QString &enclosures)
    {
        auto server = makeServer(name);
        server->setDefaultFeedsPath(feeds);
        server->setDefaultImagesPath(images);
        server->setDefaultEnclosuresPath(enclosures);
        return server;
    }
};

// The key of the user default that a record follows while its own stored format is 9999. With no
// value under this key the effective format is 0.
const QString DefaultEditorTextFormat = QStringLiteral("DefaultEditorTextFormat");

// Sets a user default for the scope; none removes it.
class UserDefault
{
public:
    // An invalid QVariant stands for "no default" and removes the key. A test table can thus run
    // the same code with and without a default, by passing QVariant() in the second case.
    UserDefault(const QString &key, const QVariant &value) : m_key(key)
    {
        if (value.isValid())
            VLUserDefaults::standardUserDefaults().setObject(value, key);
        else
            VLUserDefaults::standardUserDefaults().removeObjectForKey(key);
    }
    // Removes the key whatever it held before, so an earlier value does not come back. Two guards
    // for one key must not overlap: the inner one's end would also take away the outer one's
    // value.
    ~UserDefault() { VLUserDefaults::standardUserDefaults().removeObjectForKey(m_key); }

private:
    QString m_key;
};

// The URL is built from the name, so two calls with the same name give two objects with equal name
// and URL. The removal test depends on this to make a service that equals a listed one without
// being the same object.
std::shared_ptr<VLPingService> makePingService(const QString &name)
{
    auto service = VLLibraryObject::create<VLPingService>();
    service->setName(name);
    service->setUrl(QUrl(QStringLiteral("http://rpc.example.org/") + name));
    return service;
}

// A set leaves out the order of keys, so a comparison fails for a missing or an extra key and for
// nothing else.
QSet<QString> keysOf(const QJsonObject &object)
{
    const QStringList keys = object.keys();
    return {keys.cbegin(), keys.cend()};
}

// The record's dictionary as it is written and read back, markers and all.
QVariantMap throughStoredForm(const QVariantMap &dictionary)
{
    return VLLibraryObject::dictionaryFromPropertyListSerialization(
        VLLibraryObject::dictionaryForPropertyListSerialization(dictionary));
}

// Builds a new record instead of reading into an existing one. What the dictionary lacks or holds
// in the wrong kind therefore shows as the state of a newly read record, not as a leftover of
// earlier settings.
std::shared_ptr<VLFeedAttributes> recordFrom(const QVariantMap &dictionary)
{
    return VLLibraryObject::initWithPropertyListRepresentation<VLFeedAttributes>(
        throughStoredForm(dictionary));
}

// The settings that must be written as real booleans. They stand apart from the other values
// because the file test checks the kind of each one, which a comparison of key names cannot do.
const QStringList FlagKeys = {
    "autoUpdatePubDate",
    "autoUpdateLastBuildDate",
    "autoUpdateItemPubDates",
    "limitNumberOfItems",
    "enablePodTrac",
    "warnWhenItemTitleEmpty",
    "warnWhenItemDescriptionEmpty",
    "warnWhenItemLinkEmpty",
    "showItemThumbnails",
    "showItemPreviewInList",
    "redirectEnclosureURLs",
    "showPublishConfirmation",
    "updateSourceURLWhenPublishing",
    "showItemPublicationStatus",
    "includeOrderTag",
    "allowHTTPSEnclosureURLs",
    "includeSchemeInRedirectedURLs",
};

// Built from FlagKeys during static initialization. Objects in one source file are initialized in
// the order of their definitions, so FlagKeys has to stay above this list, or the list would be
// built from a string list that does not exist yet.
const QStringList ValueKeys = FlagKeys + QStringList{
                                             "name",
                                             "filename",
                                             "maxNumberOfItems",
                                             "editorTextFormat",
                                             "serverPath",
                                             "serverFilename",
                                             "imagesPath",
                                             "enclosuresPath",
                                             "publishFutureItemsAction",
                                             "lastPublished",
                                             "lastReloaded",
                                             "otherViewSettings",
                                             "sourceURL",
                                             "enclosuresRedirectURL",
                                             "postPublishingScriptURL",
                                         };

// The keys that refer to other objects. The first seven are written even when nothing is set, then
// with the null marker; "pingServices" is left out while its list is empty, which is why the file
// test takes it out of the expected keys at first.
const QStringList RelationKeys = {"server",       "imagesServer",    "enclosuresServer", "weblog",
                                  "itemTemplate", "sparkleSettings", "twitterSettings",  "pingServices"};

} // namespace

// Compares the whole key set, so both a forgotten and an additional key fail. A new setting needs
// an entry in FlagKeys, ValueKeys or RelationKeys, and the count checked below must follow if it
// is a value.
TEST_F(VLFeedAttributesTest, TheFileHoldsExactlyTheRecordsKeysWithBooleansAndNullMarkers)
{
    const auto library = installNewLibrary(true);
    const auto feed = addFeed(*library->rootFolder());
    VLFeedAttributes &record = *feed->feedAttributes();
    const QString path = feed->libraryFileURL().toLocalFile() + QStringLiteral("/Feed Attributes");

    // A change reaches the file through the library manager's save queue.
    record.setMaxNumberOfItems(12);
    // The save runs on the queue, so without this wait the read below could find no file or an
    // older one.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    QJsonObject stored = VLTest::readPropertyListWithPython(path);
    QSet<QString> expected = {VLLibraryObject::LibraryObjectIdentifierKey,
                              VLLibraryObject::LibraryObjectAppVersionKey};
    // Two object keys, 32 values and 8 relations make 42 names; without "pingServices", removed
    // just below, 41 remain for a record with no ping service.
    for (const QStringList &keys : {ValueKeys, RelationKeys})
        expected.unite(QSet<QString>(keys.cbegin(), keys.cend()));
    expected.remove(QStringLiteral("pingServices"));
    EXPECT_EQ(keysOf(stored), expected);
    EXPECT_EQ(ValueKeys.size(),
              32); // the thirty-one of other installations and includeSchemeInRedirectedURLs
    // A JSON value that holds the number 1 is not a boolean, so isBool() fails if a flag was
    // written as an integer. Reading is more lenient: it takes integers for flags too.
    for (const QString &key : FlagKeys)
        EXPECT_TRUE(stored.value(key).isBool()) << key.toStdString();
    EXPECT_EQ(stored.value("maxNumberOfItems").toInt(), 12);
    // 9999 is the stored format of a record that follows the user default, and a new record starts
    // with it.
    EXPECT_EQ(stored.value("editorTextFormat").toInt(), 9999);
    EXPECT_EQ(stored.value("libraryObjectAppVersion").toInt(), 372);
    // These are unset but not absent. A missing key would give an empty string here and fail, so
    // the check tells a written null marker from a key that was left out.
    for (const char *none : {"name", "lastPublished", "sourceURL", "server", "weblog", "itemTemplate"})
        EXPECT_EQ(stored.value(none).toString(), QStringLiteral("$VLNULL$")) << none;
    EXPECT_TRUE(stored.value("sparkleSettings").isObject());
    EXPECT_TRUE(stored.value("twitterSettings").isObject());

    // With a ping service the list is written as identifiers; keys of no field are not written back.
    const auto service = makePingService(QStringLiteral("one"));
    library->addPingService(service);
    QVariantMap withUnknownKey = record.propertyListRepresentation();
    // The additional key goes in through the ordinary read. The next save must not contain it,
    // which shows that the record writes from its fields and does not keep the dictionary it was
    // read from.
    withUnknownKey.insert(QStringLiteral("somethingElse"), true);
    record.setValuesFromPropertyListRepresentation(withUnknownKey);
    // Adding the service is the change that causes the second save. It comes after the read above,
    // so that the file reflects both steps.
    record.addPingService(service);
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    stored = VLTest::readPropertyListWithPython(path);
    EXPECT_EQ(keysOf(stored), expected + QSet<QString>{QStringLiteral("pingServices")});
    EXPECT_EQ(stored.value("pingServices").toArray(), QJsonArray{service->libraryObjectIdentifier()});
}

// Writes a record with each relation set, reads it into a second record and expects the very same
// objects, since the comparisons are between shared pointers. The second half spoils one relation
// at a time.
TEST_F(VLFeedAttributesTest, RelationsRoundTripByIdentifierThroughTheOpenLibrary)
{
    const auto library = installNewLibrary(false);
    // The folders are chosen so that their source is visible: "/pictures" belongs to the images
    // server alone and "/audio" to the enclosures server alone, while the feed server has
    // different values for both.
    const auto feedServer = makeServerWithFolders("Feeds", "/feeds", "/images", "/media");
    const auto imagesServer = makeServerWithFolders("Images", "", "/pictures", "");
    const auto enclosuresServer = makeServerWithFolders("Enclosures", "", "", "/audio");
    for (const auto &server : {feedServer, imagesServer, enclosuresServer})
        library->addServer(server);
    const auto weblog = VLLibraryObject::create<VLWeblog>();
    library->addWeblog(weblog);
    const auto libraryTemplate = VLTemplate::standardTemplates().constFirst();
    library->addTemplate(libraryTemplate);
    const auto first = makePingService("first");
    const auto second = makePingService("second");
    library->addPingService(first);
    library->addPingService(second);

    const auto source = VLLibraryObject::create<VLFeedAttributes>();
    source->setServer(feedServer);
    source->setImagesServer(imagesServer);
    source->setEnclosuresServer(enclosuresServer);
    source->setWeblog(weblog);
    source->setItemTemplate(libraryTemplate);
    // Added in the opposite order to that of the library. The list read back must be second,
    // first, which proves that the record's own order is stored and not rebuilt from the
    // library's.
    source->addPingService(second);
    source->addPingService(first);
    // Has to follow setServer, which puts the server's "/feeds" into this path. Set earlier, the
    // custom path would be overwritten and the check on reading would lose its meaning.
    source->setServerPath(QStringLiteral("/custom"));

    // The setters above may have left undo steps. With the stack emptied here, canUndo() further
    // down speaks for writing and reading alone.
    undoManager().removeAllActions();
    const QVariantMap stored = source->propertyListRepresentation();
    EXPECT_EQ(stored.value("server"), feedServer->libraryObjectIdentifier());
    EXPECT_EQ(stored.value("itemTemplate"), libraryTemplate->libraryObjectIdentifier());
    const auto read = recordFrom(stored);
    // Reading takes over the stored identifier, so the new object stands for the same record. A
    // copy made with copy() gets a different one.
    EXPECT_EQ(read->libraryObjectIdentifier(), source->libraryObjectIdentifier());
    EXPECT_EQ(read->server(), feedServer);
    EXPECT_EQ(read->imagesServer(), imagesServer);
    EXPECT_EQ(read->enclosuresServer(), enclosuresServer);
    EXPECT_EQ(read->weblog(), weblog);
    EXPECT_EQ(read->itemTemplate(), libraryTemplate);
    EXPECT_EQ(read->pingServices(), (QList<std::shared_ptr<VLPingService>>{second, first}));
    // The server setters fill in default folders, but the stored ones are read after them.
    EXPECT_EQ(read->serverPath(), QStringLiteral("/custom"));
    // In the source record setServer first gave "/images", then setImagesServer replaced it with
    // "/pictures"; the enclosures path went from "/media" to "/audio" in the same way. The last
    // values are what was stored.
    EXPECT_EQ(read->imagesPath(), QStringLiteral("/pictures"));
    EXPECT_EQ(read->enclosuresPath(), QStringLiteral("/audio"));
    // Reading is no step the user could undo.
    EXPECT_FALSE(undoManager().canUndo());

    // Identifiers that name nothing, and values of the wrong kind, give none; so does an absent relation.
    const QString unknown = QStringLiteral("0F0F0F0F-0000-4000-8000-000000000000");
    // One relation key and the value that replaces it. An invalid QVariant means that the key is
    // removed altogether, which differs from a present key with the null marker.
    struct Case
    {
        const char *key;
        QVariant value;
    };
    const Case cases[] = {
        {"server", unknown},
        {"server", qint64(1)},
        {"imagesServer", QVariantList{}},
        {"enclosuresServer", true},
        {"weblog", unknown},
        {"weblog", QVariantMap{}},
        {"itemTemplate", unknown},
        {"itemTemplate", qint64(3)},
        {"server", VLPropertyList::null()},
        {"sparkleSettings", QStringLiteral("frameworkVersion")},
        {"twitterSettings", qint64(0)},
        {"weblog", QVariant()},
    };
    for (const Case &c : cases) {
        // Starts again from the complete dictionary, so that a single relation is spoiled per case
        // and the others can be expected to survive.
        QVariantMap dictionary = stored;
        if (c.value.isValid())
            dictionary.insert(QString::fromUtf8(c.key), c.value);
        else
            dictionary.remove(QString::fromUtf8(c.key));
        const auto record = recordFrom(dictionary);
        const std::map<QString, bool> present = {
            {"server", bool(record->server())},
            {"imagesServer", bool(record->imagesServer())},
            {"enclosuresServer", bool(record->enclosuresServer())},
            {"weblog", bool(record->weblog())},
            {"itemTemplate", bool(record->itemTemplate())},
            {"sparkleSettings", bool(record->sparkleSettings())},
            {"twitterSettings", bool(record->twitterSettings())},
        };
        // The spoiled relation must be missing and the other six present: 12 cases with 7
        // relations give 84 checks. Sparkle and Twitter settings follow the same rule, so a wrong
        // kind leaves none there, whereas a wrong kind for a plain value leaves its default.
        for (const auto &[key, isSet] : present)
            EXPECT_EQ(isSet, key != QString::fromUtf8(c.key)) << c.key << " read as " << key.toStdString();
    }

    QVariantMap pingServices = stored;
    // Entries are judged one by one. The unknown identifier and the number 4 are skipped, and the
    // valid entry between them is kept, so one bad entry does not cost the whole list.
    pingServices.insert("pingServices", QVariantList{unknown, first->libraryObjectIdentifier(), qint64(4)});
    EXPECT_EQ(recordFrom(pingServices)->pingServices(), QList<std::shared_ptr<VLPingService>>{first});
    pingServices.remove("pingServices");
    EXPECT_TRUE(recordFrom(pingServices)->pingServices().isEmpty());

    // Without an open library nothing can be found.
    manager().setLibrary(nullptr);
    EXPECT_FALSE(recordFrom(stored)->server());
}

// A template can belong to the library, and is then stored as an identifier, or to the record, and
// is then stored as a full dictionary. The test follows the second form through writing, reading
// into its owner and reading into a record that uses a library template.
TEST_F(VLFeedAttributesTest, TheFeedsOwnTemplateIsStoredWholeAndReadBackInPlace)
{
    const auto library = installNewLibrary(false);
    const auto libraryTemplate = VLTemplate::standardTemplates().constFirst();
    library->addTemplate(libraryTemplate);

    const auto record = VLLibraryObject::create<VLFeedAttributes>();
    const auto ownTemplate = VLLibraryObject::create<VLTemplate>();
    ownTemplate->setName(QStringLiteral("Mine"));
    auto templateChanges = countNotifications(VLFeedItemTemplateDidChangeNotification);
    const VLFeedAttributes *sender = nullptr;
    // The count tells how often the notification was posted, and this observer tells by whom: the
    // sender is the record, not the feed, so it works for a record that no feed holds.
    observe(VLFeedItemTemplateDidChangeNotification,
            [&sender](const VLNotification &n) { sender = n.objectAs<VLFeedAttributes>(); });
    record->setItemTemplate(ownTemplate);
    EXPECT_EQ(*templateChanges, 1);
    EXPECT_EQ(sender, record.get());
    // Setting an own template also gives it a link back to the record.
    EXPECT_EQ(ownTemplate->feedAttributes(), record);
    // The same template again posts nothing, so the count stays at 1.
    record->setItemTemplate(ownTemplate);
    EXPECT_EQ(*templateChanges, 1);

    QVariantMap stored = record->propertyListRepresentation();
    const QVariantMap storedTemplate = stored.value("itemTemplate").toMap();
    EXPECT_EQ(storedTemplate.value("name"), QStringLiteral("Mine"));
    EXPECT_EQ(storedTemplate.value("libraryObjectIdentifier"), ownTemplate->libraryObjectIdentifier());

    // Read into a record that holds its own template: that template is updated, not replaced.
    QVariantMap renamed = storedTemplate;
    renamed.insert("name", QStringLiteral("Renamed"));
    stored.insert("itemTemplate", renamed);
    record->setValuesFromPropertyListRepresentation(throughStoredForm(stored));
    // Pointer equality matters here: code that already holds the template sees the new name,
    // because the existing object was changed.
    EXPECT_EQ(record->itemTemplate(), ownTemplate);
    EXPECT_EQ(ownTemplate->name(), QStringLiteral("Renamed"));

    // Read into a record that uses a library template: the library's template is left alone.
    const auto other = VLLibraryObject::create<VLFeedAttributes>();
    other->setItemTemplate(libraryTemplate);
    const QString libraryTemplateName = libraryTemplate->name();
    // The stored dictionary now claims the standard type. The check further down expects the feed
    // type nevertheless, so being stored whole decides the type and the stored value does not.
    renamed.insert("templateType", qint64(VLTemplate::StandardTemplateType));
    stored.insert("itemTemplate", renamed);
    other->setValuesFromPropertyListRepresentation(throughStoredForm(stored));
    EXPECT_EQ(libraryTemplate->name(), libraryTemplateName);
    ASSERT_TRUE(other->itemTemplate());
    // A new template had to be made. Updating in place, as with the record's own template above,
    // would have renamed the template that other feeds of the library can use.
    EXPECT_NE(other->itemTemplate(), libraryTemplate);
    EXPECT_EQ(other->itemTemplate()->name(), QStringLiteral("Renamed"));
    // Stored whole, it is the feed's own: written back whole, not as an identifier that names nothing.
    EXPECT_EQ(other->itemTemplate()->templateType(), VLTemplate::FeedTemplateType);
    // The type has a practical effect: with the standard type the record would write an identifier
    // that no library template has, and the next read would find nothing.
    EXPECT_EQ(other->propertyListRepresentation().value("itemTemplate").typeId(), QMetaType::QVariantMap);
}

// Checks the plain values. In contrast to relations, a key that is missing or of the wrong kind
// keeps the default of a new record.
TEST_F(VLFeedAttributesTest, ValueKeysAreTypeCheckedAndMissingOnesKeepTheDefaults)
{
    const auto defaults = VLLibraryObject::create<VLFeedAttributes>();
    QVariantMap stored = defaults->propertyListRepresentation();
    // The key stays out of the base dictionary for the whole test. Cases that concern this flag
    // insert it again.
    stored.remove("showItemThumbnails");
    EXPECT_TRUE(recordFrom(stored)->showItemThumbnails());

    struct Case
    {
        const char *key;
        QVariant value;
        // True if the stored value has arrived in the record. For a badly typed value it must
        // return false: "NO" for the thumbnails flag must leave it true, and the text "40" must
        // not become the number 40.
        std::function<bool(const VLFeedAttributes &)> readAsStored;
    };
    const Case cases[] = {
        // Flags read from booleans and from integers.
        {"showItemThumbnails", false, [](const auto &r) { return !r.showItemThumbnails(); }},
        {"autoUpdatePubDate", qint64(0), [](const auto &r) { return !r.autoUpdatePubDate(); }},
        {"includeOrderTag", qint64(1), [](const auto &r) { return r.includeOrderTag(); }},
        {"maxNumberOfItems", qint64(40), [](const auto &r) { return r.maxNumberOfItems() == 40; }},
        {"serverPath", QStringLiteral("/x"), [](const auto &r) { return r.serverPath() == "/x"; }},
        // Values of the wrong kind leave the default.
        {"showItemThumbnails", QStringLiteral("NO"), [](const auto &r) { return !r.showItemThumbnails(); }},
        {"maxNumberOfItems", QStringLiteral("40"), [](const auto &r) { return r.maxNumberOfItems() == 40; }},
        {"serverPath", qint64(3), [](const auto &r) { return !r.serverPath().isNull(); }},
        {"sourceURL", QStringLiteral("http://example.org/"),
         [](const auto &r) { return !r.sourceURL().isEmpty(); }},
        {"otherViewSettings", QVariantList{1},
         [](const auto &r) { return !r.otherViewSettings().isEmpty(); }},
    };
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const Case &c = cases[i];
        QVariantMap dictionary = stored;
        dictionary.insert(QString::fromUtf8(c.key), c.value);
        // Position decides the expectation: rows 0 to 4 are of the right kind, rows 5 to 9 are
        // not. A row added to the first group moves this limit.
        const bool wellTyped = i < 5;
        EXPECT_EQ(c.readAsStored(*recordFrom(dictionary)), wellTyped) << c.key;
    }
}

// Two views of one setting: the getter gives 0 as long as the record has no server, while the
// dictionary holds the number that was set. Choosing a server later therefore brings the earlier
// choice back.
TEST_F(VLFeedAttributesTest, TheFutureItemsActionCountsOnlyWithAServerButIsStoredAsSet)
{
    const auto library = installNewLibrary(false);
    const auto server = makeServerWithFolders("Feeds", "", "", "");
    library->addServer(server);
    const auto record = VLLibraryObject::create<VLFeedAttributes>();
    record->setPublishFutureItemsAction(2);
    EXPECT_EQ(record->publishFutureItemsAction(), 0);

    const QVariantMap stored = record->propertyListRepresentation();
    // Has to look at the dictionary, since the getter would say 0 here. If the getter's result
    // were stored, saving a feed without a server would lose the 2.
    EXPECT_EQ(stored.value("publishFutureItemsAction").toLongLong(), 2);
    const auto read = recordFrom(stored);
    EXPECT_EQ(read->publishFutureItemsAction(), 0);
    read->setServer(server);
    EXPECT_EQ(read->publishFutureItemsAction(), 2);

    // A new record starts from the user default.
    const UserDefault action(QStringLiteral("VLDefaultPublishFutureItemsAction"), 1);
    const UserDefault confirmation(QStringLiteral("VLShowPublishConfirmation"), true);
    const auto fresh = VLLibraryObject::create<VLFeedAttributes>();
    fresh->setServer(server);
    EXPECT_EQ(fresh->publishFutureItemsAction(), 1);
    EXPECT_TRUE(fresh->showPublishConfirmation());
}

// The stored format is either a format of its own or 9999 for "follow the user default". The
// effective format resolves 9999 to the default, or to 0 without one, and notifications report the
// effective format before the change.
TEST_F(VLFeedAttributesTest, EditorTextFormatFollowsTheUserDefaultAndReportsTheFormerEffectiveFormat)
{
    const auto library = installNewLibrary(false);
    const auto feed = addFeed(*library->rootFolder());
    VLFeedAttributes &record = *feed->feedAttributes();
    // Stays empty until the observer runs, so it tells "no notification" apart from a former
    // format of 0.
    std::optional<qint64> oldFormat;
    observe(VLFeedEditorTextFormatDidChangeNotification, [&](const VLNotification &n) {
        EXPECT_EQ(n.object, feed.get());
        oldFormat = n.userInfo.value(VLOldEditorTextFormat).toLongLong();
    });

    // One change: the surrounding user default, the stored format before, the setter used, its
    // argument, and the results. The effective setter stores 9999 when the chosen format equals
    // the user default: with default 2 and stored 0, choosing 2 stores 9999 and reports 0 as the
    // old format.
    struct Case
    {
        std::optional<qint64> userDefault;
        quint64 stored;
        bool effective; // through setEffectiveEditorTextFormat, else setEditorTextFormat
        quint64 format;
        quint64 expectedStored;
        std::optional<qint64> expectedOldFormat; // none: no notification
    };
    // In the first row the record follows a default of 1 and is asked for 1: the effective format
    // is the same, so it goes on following and nothing is posted. In the sixth row the plain
    // setter replaces 9999 with 2; the effective format stays 2, yet the change is posted with 2
    // as the old format.
    const Case cases[] = {
        {1, 9999, true, 1, 9999, std::nullopt},
        {1, 9999, true, 2, 2, 1},
        {std::nullopt, 2, true, 0, 9999, 2},
        {std::nullopt, 1, true, 1, 1, std::nullopt},
        {2, 0, true, 2, 9999, 0},
        // From following the default to the default's own value: still a change.
        {2, 9999, false, 2, 2, 2},
        {0, 1, false, 9999, 9999, 1},
    };
    for (const Case &c : cases) {
        const UserDefault userDefault(DefaultEditorTextFormat,
                                      c.userDefault ? QVariant(*c.userDefault) : QVariant());
        record.setEditorTextFormat(c.stored);
        // Bringing the record into its starting state can itself post a notification. It is
        // forgotten here, so that the value examined below belongs to the change under test.
        oldFormat.reset();
        if (c.effective)
            record.setEffectiveEditorTextFormat(c.format);
        else
            record.setEditorTextFormat(c.format);
        EXPECT_EQ(record.editorTextFormat(), c.expectedStored) << c.stored << " -> " << c.format;
        EXPECT_EQ(oldFormat, c.expectedOldFormat) << c.stored << " -> " << c.format;
        // Resolves the expected format in the same way as the record: for 9999 it takes the
        // default or 0, otherwise the stored format. In row two that is 2, in row three 0.
        EXPECT_EQ(record.effectiveEditorTextFormat(),
                  c.expectedStored == 9999 ? quint64(c.userDefault.value_or(0)) : c.expectedStored);
    }
}

// Runs each setter through change, repeated change, undo and redo. A case needs a value that
// differs from the default of a new record, because isChanged must be false again after the undo.
TEST_F(VLFeedAttributesTest, UndoableSettersNameTheirActionAndUndoToTheFormerValue)
{
    const auto library = installNewLibrary(false);
    const auto feed = addFeed(*library->rootFolder());
    const auto weblog = VLLibraryObject::create<VLWeblog>();
    library->addWeblog(weblog);
    const QUrl url(QStringLiteral("https://example.org/a"));

    // The callbacks take the record as an argument, since the loop makes a new one for each case.
    // An empty notification name means that no notification is checked for that setter.
    struct Case
    {
        const char *actionName;
        std::function<void(VLFeedAttributes &)> change;
        std::function<bool(const VLFeedAttributes &)> isChanged;
        QString notification = {};
    };
    const Case cases[] = {
        {"Set Source URL", [&](auto &r) { r.setSourceURL(url); },
         [](const auto &r) { return !r.sourceURL().isEmpty(); }},
        {"Set Automatic Publication Date", [](auto &r) { r.setAutoUpdatePubDate(false); },
         [](const auto &r) { return !r.autoUpdatePubDate(); }},
        {"Set Automatic Build Date", [](auto &r) { r.setAutoUpdateLastBuildDate(false); },
         [](const auto &r) { return !r.autoUpdateLastBuildDate(); }},
        {"Set Automatic Item Dates", [](auto &r) { r.setAutoUpdateItemPubDates(false); },
         [](const auto &r) { return !r.autoUpdateItemPubDates(); }},
        {"Limit Number Of Items", [](auto &r) { r.setLimitNumberOfItems(true); },
         [](const auto &r) { return r.limitNumberOfItems(); }},
        {"Set Maximum Number Of Items", [](auto &r) { r.setMaxNumberOfItems(5); },
         [](const auto &r) { return r.maxNumberOfItems() == 5; }},
        {"Warn When Item Title Empty", [](auto &r) { r.setWarnWhenItemTitleEmpty(true); },
         [](const auto &r) { return r.warnWhenItemTitleEmpty(); }},
        {"Warn When Item Link Empty", [](auto &r) { r.setWarnWhenItemLinkEmpty(true); },
         [](const auto &r) { return r.warnWhenItemLinkEmpty(); }},
        {"Warn When Description Empty", [](auto &r) { r.setWarnWhenItemDescriptionEmpty(true); },
         [](const auto &r) { return r.warnWhenItemDescriptionEmpty(); }},
        {"Set Show Publish Confirmation", [](auto &r) { r.setShowPublishConfirmation(true); },
         [](const auto &r) { return r.showPublishConfirmation(); }},
        {"Set Update URL After Publish", [](auto &r) { r.setUpdateSourceURLWhenPublishing(false); },
         [](const auto &r) { return !r.updateSourceURLWhenPublishing(); }},
        {"Set Publish Future Items Action", [](auto &r) { r.setPublishFutureItemsAction(1); },
         [](const auto &r) {
             // The getter would give 0 here because the record has no server, so the case looks at
             // the stored number instead.
             return r.propertyListRepresentation().value("publishFutureItemsAction").toLongLong() == 1;
         },
         VLFeedPublishFutureItemsDidChangeNotification},
        {"Set Item Publication Status", [](auto &r) { r.setShowItemPublicationStatus(false); },
         [](const auto &r) { return !r.showItemPublicationStatus(); },
         VLFeedPublishStatusSettingsDidChangeNotification},
        {"Set Blog", [&](auto &r) { r.setWeblog(weblog); }, [](const auto &r) { return bool(r.weblog()); },
         VLFeedWeblogDidChangeNotification},
        {"Set Script", [&](auto &r) { r.setPostPublishingScriptURL(url); },
         [](const auto &r) { return !r.postPublishingScriptURL().isEmpty(); }},
        {"Set Include Order", [](auto &r) { r.setIncludeOrderTag(true); },
         [](const auto &r) { return r.includeOrderTag(); }},
        {"Enable PodTrac", [](auto &r) { r.setEnablePodTrac(true); },
         [](const auto &r) { return r.enablePodTrac(); }},
        {"Redirect Enclosure URLs", [](auto &r) { r.setRedirectEnclosureURLs(true); },
         [](const auto &r) { return r.redirectEnclosureURLs(); }},
        {"Enclosure URL Redirect", [&](auto &r) { r.setEnclosuresRedirectURL(url); },
         [](const auto &r) { return !r.enclosuresRedirectURL().isEmpty(); }},
        {"Allow HTTP Enclosures", [](auto &r) { r.setAllowHTTPSEnclosureURLs(false); },
         [](const auto &r) { return !r.allowHTTPSEnclosureURLs(); }},
        {"Include Scheme in Redirects", [](auto &r) { r.setIncludeSchemeInRedirectedURLs(true); },
         [](const auto &r) { return r.includeSchemeInRedirectedURLs(); }},
        {"Set Server Path", [](auto &r) { r.setServerPath("/p"); },
         [](const auto &r) { return !r.serverPath().isEmpty(); }},
        {"Set Server File Name", [](auto &r) { r.setServerFilename("f.xml"); },
         [](const auto &r) { return !r.serverFilename().isEmpty(); }},
        {"Set Images Path", [](auto &r) { r.setImagesPath("/i"); },
         [](const auto &r) { return !r.imagesPath().isEmpty(); }},
        {"Set Enclosures Path", [](auto &r) { r.setEnclosuresPath("/e"); },
         [](const auto &r) { return !r.enclosuresPath().isEmpty(); }},
    };
    for (const Case &c : cases) {
        // A new record for each case brings back the defaults. The redo at the end of the previous
        // case has left that record changed, and its values could otherwise affect the next case.
        feed->setFeedAttributes(VLLibraryObject::create<VLFeedAttributes>());
        // Fetched after the replacement, since the reference must be to the record that the feed
        // holds now.
        VLFeedAttributes &record = *feed->feedAttributes();
        undoManager().removeAllActions();
        const VLFeed *sender = nullptr;
        int notifications = 0;
        // 0 stands for "no observer", and the block at the end tests the token for that. The
        // observer listens to any sender and then records which feed it was.
        const VLNotificationCenter::Token token =
            c.notification.isEmpty() ? 0
                                     : VLNotificationCenter::defaultCenter().addObserver(
                                           c.notification, nullptr, [&](const VLNotification &n) {
                                               ++notifications;
                                               sender = n.objectAs<VLFeed>();
                                           });

        c.change(record);
        EXPECT_TRUE(c.isChanged(record)) << c.actionName;
        EXPECT_EQ(undoManager().undoActionName(), QString::fromUtf8(c.actionName));
        // The same value again is no change.
        c.change(record);
        undoManager().undo();
        EXPECT_FALSE(c.isChanged(record)) << c.actionName;
        EXPECT_FALSE(undoManager().canUndo()) << c.actionName;
        undoManager().redo();
        EXPECT_TRUE(c.isChanged(record)) << c.actionName;
        if (token) {
            // One notification each for the change, the undo and the redo. The repeated change
            // must add none, or the count would be 4.
            EXPECT_EQ(notifications, 3) << c.actionName;
            EXPECT_EQ(sender, feed.get());
            // The observer holds references to two variables of this loop pass, so it has to be
            // gone before the pass ends. The checks in this loop are of the EXPECT kind, which go
            // on after a failure; an ASSERT above would leave the test without reaching this line.
            VLNotificationCenter::defaultCenter().removeObserver(token);
        }
    }
}

// Setting a server also writes that server's default folders into the record. The feed server
// fills all three paths, except those for which a separate server is set, and undo must bring back
// the paths together with the server.
TEST_F(VLFeedAttributesTest, ServerSettersFillInDefaultFoldersAndUndoRestoresTheFormerOnes)
{
    const auto library = installNewLibrary(false);
    const auto feed = addFeed(*library->rootFolder());
    VLFeedAttributes &record = *feed->feedAttributes();
    const auto a = makeServerWithFolders("A", "/a/feeds", "/a/images", "/a/media");
    const auto b = makeServerWithFolders("B", "/b/feeds", "/b/images", "/b/media");
    const auto serverChanges = countNotifications(VLFeedServerDidChangeNotification);

    record.setServer(a);
    EXPECT_EQ(record.serverPath(), QStringLiteral("/a/feeds"));
    EXPECT_EQ(record.imagesPath(), QStringLiteral("/a/images"));
    EXPECT_EQ(record.enclosuresPath(), QStringLiteral("/a/media"));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Set Server"));
    EXPECT_EQ(*serverChanges, 1);
    // A path that differs from the default of server A. The undo further down can then show
    // whether the former path was remembered or was filled in anew.
    record.setServerPath(QStringLiteral("/mine"));
    undoManager().removeAllActions();

    // A separate images server keeps its folder when the feed server changes.
    record.setImagesServer(b);
    EXPECT_EQ(record.imagesPath(), QStringLiteral("/b/images"));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Set Images Server"));
    record.setEnclosuresServer(b);
    EXPECT_EQ(record.enclosuresPath(), QStringLiteral("/b/media"));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Set Enclosures Server"));
    undoManager().removeAllActions();
    // Images and enclosures have their own server by now, so the feed path is the one to change,
    // from "/mine" to "/b/feeds".
    record.setServer(b);
    EXPECT_EQ(record.serverPath(), QStringLiteral("/b/feeds"));
    EXPECT_EQ(record.imagesPath(), QStringLiteral("/b/images"));
    // Still 2 although four servers were set: the images and enclosures setters do not post this
    // notification.
    EXPECT_EQ(*serverChanges, 2);

    undoManager().undo();
    EXPECT_EQ(record.server(), a);
    // A single undo gives back the server and the path. It is "/mine" and not "/a/feeds", so
    // undoing restores the saved path instead of applying the defaults of server A again.
    EXPECT_EQ(record.serverPath(), QStringLiteral("/mine"));
    undoManager().redo();
    EXPECT_EQ(record.server(), b);
    EXPECT_EQ(record.serverPath(), QStringLiteral("/b/feeds"));

    // Without a server there are no default folders.
    record.setServer(nullptr);
    EXPECT_TRUE(record.serverPath().isEmpty());
    EXPECT_EQ(record.imagesPath(), QStringLiteral("/b/images"));
    record.setServer(nullptr);
    // Set to A, set to B, undo, redo and set to none make 5. The second call with none changes
    // nothing and posts nothing.
    EXPECT_EQ(*serverChanges, 5);
}

// The services are not added to the library here. The record holds the objects itself; the library
// matters when a list of identifiers is read.
TEST_F(VLFeedAttributesTest, PingServicesAreAddedAndRemovedUndoably)
{
    const auto library = installNewLibrary(false);
    const auto feed = addFeed(*library->rootFolder());
    VLFeedAttributes &record = *feed->feedAttributes();
    const auto first = makePingService("first");
    const auto second = makePingService("second");

    record.addPingService(first);
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Add Ping Service"));
    record.addPingService(second);
    undoManager().removeAllActions();

    // Removal goes by ping-service equality; one that is not listed changes nothing.
    const auto equalToFirst = makePingService("first");
    // The argument is a different object with the same name and URL. The first service goes and
    // the second stays, so the match is by content and not by address.
    record.removePingService(*equalToFirst);
    EXPECT_EQ(record.pingServices(), QList<std::shared_ptr<VLPingService>>{second});
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Remove Ping Service"));
    undoManager().removeAllActions();
    record.removePingService(*makePingService("unlisted"));
    EXPECT_FALSE(undoManager().canUndo());
    record.removePingService(*second);
    undoManager().undo();
    // Undo puts the same object back, as the comparison of shared pointers shows.
    EXPECT_EQ(record.pingServices(), QList<std::shared_ptr<VLPingService>>{second});
    undoManager().redo();
    EXPECT_TRUE(record.pingServices().isEmpty());
    // An empty list is left out of the dictionary instead of being written as an empty array or a
    // null marker.
    EXPECT_FALSE(record.propertyListRepresentation().contains("pingServices"));
}

// Covers settings that post a notification but leave nothing to undo. Name and thumbnails are each
// set twice with the same value, and a count of 1 shows that the repetition is silent.
TEST_F(VLFeedAttributesTest, SettingsWithoutUndoPostTheirNotifications)
{
    const auto library = installNewLibrary(false);
    const auto feed = addFeed(*library->rootFolder());
    VLFeedAttributes &record = *feed->feedAttributes();
    const auto names = countNotifications(VLFeedNameDidChangeNotification);
    const auto thumbnails = countNotifications(VLFeedShowThumbnailsSettingDidChangeNotification);
    const auto previews = countNotifications(VLFeedShowPreviewSettingDidChangeNotification);

    record.setName(QStringLiteral("Show"));
    record.setName(QStringLiteral("Show"));
    record.setShowItemThumbnails(false);
    record.setShowItemThumbnails(false);
    record.setShowItemPreviewInList(false);
    EXPECT_EQ(*names, 1);
    EXPECT_EQ(*thumbnails, 1);
    EXPECT_EQ(*previews, 1);
    EXPECT_FALSE(undoManager().canUndo());

    // A record without a chosen style gives the shared default style. The chosen one is not part
    // of the dictionary, as checked below, so it does not survive writing and reading.
    EXPECT_EQ(record.previewStyle(), VLPreviewStyle::defaultStyle());
    const auto chosen = std::make_shared<VLPreviewStyle>(QStringLiteral("Chosen"));
    record.setPreviewStyle(chosen);
    EXPECT_EQ(record.previewStyle(), chosen);
    EXPECT_FALSE(record.propertyListRepresentation().contains(QStringLiteral("previewStyle")));
}

// A template may set flags and integers of the record and nothing else. The return value says
// whether the setting was taken, and a refused one must leave the record as it was.
TEST_F(VLFeedAttributesTest, TemplatesSetOnlyFlagAndIntegerSettingsOfTheRightKind)
{
    const auto record = VLLibraryObject::create<VLFeedAttributes>();
    const QString identifier = record->libraryObjectIdentifier();
    struct Case
    {
        const char *key;
        QVariant value;
        bool taken;
    };
    // Being of the right kind is not enough: the script URL is refused even as a QUrl, and the app
    // version even as an integer. The cases share one record, so the null marker for the maximum
    // comes after the 10 was taken and must not disturb it.
    const Case cases[] = {
        {"autoUpdatePubDate", false, true},
        {"includeOrderTag", qint64(1), true},
        {"maxNumberOfItems", qint64(10), true},
        {"editorTextFormat", qint64(2), true},
        {"showItemThumbnails", QStringLiteral("NO"), false},
        {"maxNumberOfItems", VLPropertyList::null(), false},
        {"postPublishingScriptURL", QUrl(QStringLiteral("file:///tmp/x.sh")), false},
        {"postPublishingScriptURL", QStringLiteral("file:///tmp/x.sh"), false},
        {"serverPath", QStringLiteral("/"), false},
        {"server", QStringLiteral("A"), false},
        {"libraryObjectIdentifier", QStringLiteral("A"), false},
        {"libraryObjectAppVersion", qint64(1), false},
        {"noSuchSetting", true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(record->takeTemplateFeedSetting(QString::fromUtf8(c.key), c.value), c.taken) << c.key;
    // The return values alone would not show a setting that was refused but stored anyway, so the
    // record is examined too. The maximum must still be 10 and the thumbnails flag must still be
    // true.
    EXPECT_FALSE(record->autoUpdatePubDate());
    EXPECT_TRUE(record->includeOrderTag());
    EXPECT_EQ(record->maxNumberOfItems(), 10);
    EXPECT_EQ(record->editorTextFormat(), 2u);
    EXPECT_TRUE(record->showItemThumbnails());
    EXPECT_TRUE(record->postPublishingScriptURL().isEmpty());
    EXPECT_EQ(record->libraryObjectIdentifier(), identifier);
}

// A copy takes over publishing settings such as server, paths and limits, but not the name, the
// warning flags or the ping services. What a record owns is duplicated, so that each duplicate
// links back to the copy.
TEST_F(VLFeedAttributesTest, OwnedSettingsReportThroughTheRecordAndCopiesGetTheirOwn)
{
    const auto library = installNewLibrary(false);
    const auto libraryTemplate = VLTemplate::standardTemplates().constFirst();
    library->addTemplate(libraryTemplate);
    const auto server = makeServerWithFolders("A", "/feeds", "", "");
    library->addServer(server);
    const auto record = VLLibraryObject::create<VLFeedAttributes>();
    EXPECT_EQ(record->sparkleSettings()->feedAttributes(), record.get());
    EXPECT_EQ(record->twitterSettings()->feedAttributes(), record.get());

    record->setName(QStringLiteral("Name"));
    record->setServer(server);
    record->setServerPath(QStringLiteral("/custom"));
    record->setPublishFutureItemsAction(2);
    record->setMaxNumberOfItems(7);
    record->setWarnWhenItemTitleEmpty(true);
    record->setEditorTextFormat(2);
    record->addPingService(makePingService("p"));
    record->setItemTemplate(libraryTemplate);

    const auto copy = record->copy();
    EXPECT_NE(copy->libraryObjectIdentifier(), record->libraryObjectIdentifier());
    EXPECT_EQ(copy->server(), server);
    // The custom path has to survive although the copy also gets the server, whose default is
    // "/feeds".
    EXPECT_EQ(copy->serverPath(), QStringLiteral("/custom"));
    EXPECT_EQ(copy->publishFutureItemsAction(), 2);
    EXPECT_EQ(copy->maxNumberOfItems(), 7);
    EXPECT_EQ(copy->editorTextFormat(), 2u);
    // A library template is shared between record and copy; the record's own template, further
    // down, is not.
    EXPECT_EQ(copy->itemTemplate(), libraryTemplate);
    EXPECT_TRUE(copy->name().isEmpty());
    EXPECT_FALSE(copy->warnWhenItemTitleEmpty());
    EXPECT_TRUE(copy->pingServices().isEmpty());
    // Stops the test if one is missing, since the lines below follow both pointers.
    ASSERT_TRUE(copy->sparkleSettings() && copy->twitterSettings());
    EXPECT_NE(copy->sparkleSettings(), record->sparkleSettings());
    EXPECT_EQ(copy->sparkleSettings()->feedAttributes(), copy.get());
    EXPECT_EQ(copy->twitterSettings()->feedAttributes(), copy.get());

    // The feed's own template is copied, not shared.
    const auto ownTemplate = VLLibraryObject::create<VLTemplate>();
    record->setItemTemplate(ownTemplate);
    const auto ownCopy = record->copy();
    ASSERT_TRUE(ownCopy->itemTemplate());
    EXPECT_NE(ownCopy->itemTemplate(), ownTemplate);
    EXPECT_EQ(ownCopy->itemTemplate()->feedAttributes(), ownCopy);

    // Twitter settings written by a later version keep every key through a read and a write.
    QVariantMap stored = record->propertyListRepresentation();
    QVariantMap twitter = stored.value("twitterSettings").toMap();
    // Neither key is set through the settings object. The comparison of whole dictionaries below
    // shows that both are carried along, in contrast to unknown keys of the record itself, which
    // are dropped when it is written.
    twitter.insert("accountName", QStringLiteral("velmor"));
    twitter.insert("sendUpdates", true);
    stored.insert("twitterSettings", twitter);
    const auto read = recordFrom(stored);
    EXPECT_EQ(read->twitterSettings()->feedAttributes(), read.get());
    EXPECT_EQ(read->propertyListRepresentation().value("twitterSettings"), twitter);
}

// The preview is a null string until there is a server with a web address. After that, path and
// file name are joined to the address with single slashes.
TEST_F(VLFeedAttributesTest, FeedURLPreviewJoinsTheWebAddressPathFolderAndFileName)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    VLFeedAttributes &record = *feed->feedAttributes();
    EXPECT_TRUE(record.feedURLPreview().isNull()) << "no server";
    const auto server = makeServer(QStringLiteral("Web"));
    record.setServer(server);
    EXPECT_TRUE(record.feedURLPreview().isNull()) << "a server without a web address";

    // The third row shows what must be kept: user, port and query stay, the query moves behind the
    // joined path, and the space in "a b" becomes "%20". With an empty file name no slash is added
    // after the folder, unlike in the folder previews.
    const struct
    {
        const char *webAddress;
        const char *serverPath;
        const char *serverFilename;
        const char *expected;
    } cases[] = {
        {"https://example.com", "", "feed.xml", "https://example.com/feed.xml"},
        {"https://example.com/site/", "podcasts/show", "feed.xml",
         "https://example.com/site/podcasts/show/feed.xml"},
        {"http://user@example.com:8080/site?x=1", "a b", "", "http://user@example.com:8080/site/a%20b?x=1"},
        {"https://example.com/", "", "", "https://example.com/"},
    };
    for (const auto &testCase : cases) {
        // Changed on the server object that the record already holds, so the preview has to follow
        // a later change of the address without the server being set again.
        server->setWebAddress(QUrl(QString::fromUtf8(testCase.webAddress)));
        record.setServerPath(QString::fromUtf8(testCase.serverPath));
        record.setServerFilename(QString::fromUtf8(testCase.serverFilename));
        EXPECT_EQ(record.feedURLPreview().toStdString(), testCase.expected) << testCase.webAddress;
    }
}

namespace {

// A separate images or enclosures server has meaning only if it differs from the feed server. The
// validate methods keep this rule before a setter is called, and the default getters fall back to
// the feed server where no separate one is set.
TEST_F(VLFeedAttributesTest, ASeparateServerIsNeverTheFeedServerItself)
{
    const auto library = installNewLibrary(false);
    const auto feed = addFeed(*library->rootFolder());
    VLFeedAttributes &record = *feed->feedAttributes();
    const auto a = makeServerWithFolders("A", "/a/feeds", "/a/images", "/a/media");
    const auto b = makeServerWithFolders("B", "/b/feeds", "/b/images", "/b/media");
    record.setServer(a);
    record.setImagesServer(b);
    record.setEnclosuresServer(b);
    EXPECT_EQ(record.defaultImagesServer(), b);

    // Choosing the images server as feed server clears the separate ones; the setter then fills in the
    // folders from the server's defaults.
    std::shared_ptr<VLServer> proposed = b;
    // The argument is passed by reference and may be replaced, but here it stays B. The call
    // clears the separate servers, and it has to come before setServer: while they are set, the
    // setter leaves their folders alone and would not fill in "/b/images" and "/b/media" as
    // defaults of the feed server.
    EXPECT_TRUE(record.validateServer(proposed, nullptr));
    EXPECT_EQ(proposed, b);
    EXPECT_EQ(record.imagesServer(), nullptr);
    EXPECT_EQ(record.enclosuresServer(), nullptr);
    record.setServer(proposed);
    EXPECT_EQ(record.imagesPath(), QStringLiteral("/b/images"));
    EXPECT_EQ(record.enclosuresPath(), QStringLiteral("/b/media"));
    EXPECT_EQ(record.defaultImagesServer(), b);
    EXPECT_EQ(record.defaultEnclosuresServer(), b);

    // A proposed images or enclosures server equal to the feed server is stored as none.
    for (const auto validate :
         {&VLFeedAttributes::validateImagesServer, &VLFeedAttributes::validateEnclosuresServer}) {
        proposed = b;
        EXPECT_TRUE((record.*validate)(proposed, nullptr));
        EXPECT_EQ(proposed, nullptr);
        proposed = a;
        EXPECT_TRUE((record.*validate)(proposed, nullptr));
        EXPECT_EQ(proposed, a);
    }
    record.setEnclosuresServer(a);
    EXPECT_EQ(record.defaultEnclosuresServer(), a);
    EXPECT_EQ(record.defaultImagesServer(), b);
    proposed = nullptr;
    // No feed server is proposed, so the separate enclosures server A cannot be equal to it and
    // stays.
    EXPECT_TRUE(record.validateServer(proposed, nullptr));
    EXPECT_EQ(record.enclosuresServer(), a);
}

// Folder previews for images and enclosures follow the same rules. Runs of slashes in the address
// and in the folder shrink to one, and the path ends in a slash even for an empty folder.
TEST_F(VLFeedAttributesTest, FolderPreviewsJoinTidyAndEndInASlash)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    VLFeedAttributes &record = *feed->feedAttributes();
    EXPECT_TRUE(record.imagesPathURLPreview().isNull());
    EXPECT_TRUE(record.enclosuresPathURLPreview().isNull());
    const auto server = makeServer(QStringLiteral("Web"));
    const auto media = makeServer(QStringLiteral("Media"));
    record.setServer(server);
    EXPECT_TRUE(record.imagesPathURLPreview().isNull()) << "a server without a web address";

    // In the third row the closing slash belongs to the path and so stands before the query:
    // "/site" and "media/" give "/site/media/?x=1". In the fourth, "//a///b" and "//c" become
    // "/a/b/c/".
    const struct
    {
        const char *webAddress;
        const char *folder;
        const char *expected;
    } cases[] = {
        {"https://example.com/site/", "img//pics", "https://example.com/site/img/pics/"},
        {"https://example.com", "", "https://example.com/"},
        {"http://example.com:8080/site?x=1", "media/", "http://example.com:8080/site/media/?x=1"},
        {"https://example.com//a///b", "//c", "https://example.com/a/b/c/"},
    };
    for (const auto &testCase : cases) {
        server->setWebAddress(QUrl(QString::fromUtf8(testCase.webAddress)));
        record.setImagesPath(QString::fromUtf8(testCase.folder));
        record.setEnclosuresPath(QString::fromUtf8(testCase.folder));
        EXPECT_EQ(record.imagesPathURLPreview().toStdString(), testCase.expected) << testCase.webAddress;
        EXPECT_EQ(record.enclosuresPathURLPreview().toStdString(), testCase.expected) << testCase.webAddress;
    }
    // A separate server gives its own web address; the feed server's stays for the images.
    media->setWebAddress(QUrl(QStringLiteral("https://cdn.example.net/")));
    record.setEnclosuresServer(media);
    // Must follow setEnclosuresServer, which writes the default folder of the new server into this
    // path.
    record.setEnclosuresPath(QStringLiteral("episodes"));
    EXPECT_EQ(record.enclosuresPathURLPreview(), QStringLiteral("https://cdn.example.net/episodes/"));
    // Server address and images path are those of the last row in the loop, so this text has to
    // change if another row is added at the end of the table.
    EXPECT_EQ(record.imagesPathURLPreview(), QStringLiteral("https://example.com/a/b/c/"));
}

// The two slashes after "https:" are kept while later runs shrink: three before "a" and four
// before "b" become one each, and a slash at the end stays. In "mailto:a//b" no slashes follow the
// scheme directly, so the run is shortened.
TEST_F(VLFeedAttributesTest, TidyingCollapsesSlashRunsAfterTheSchemeAndURLsOrderAsText)
{
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("https://example.com//a"), QStringLiteral("https://example.com/a")},
        {QStringLiteral("https://example.com///a////b/"), QStringLiteral("https://example.com/a/b/")},
        {QStringLiteral("https://example.com/a/b"), QStringLiteral("https://example.com/a/b")},
        {QStringLiteral("mailto:a//b"), QStringLiteral("mailto:a/b")},
    };
    for (const auto &[url, tidy] : cases)
        EXPECT_EQ(VLURLExtensions::tidyAbsoluteString(QUrl(url)), tidy) << url.toStdString();

    QList<QUrl> urls = {QUrl(QStringLiteral("https://b.example/")),
                        QUrl(QStringLiteral("https://B.example/x")),
                        QUrl(QStringLiteral("https://a.example/"))};
    // std::sort needs a strict order, in which equal elements are not less than each other. That
    // is why the result is compared with "< 0" and why compare must give 0 for equal URLs, as
    // checked below.
    std::sort(urls.begin(), urls.end(),
              [](const QUrl &a, const QUrl &b) { return VLURLExtensions::compare(a, b) < 0; });
    EXPECT_EQ(urls.first(), QUrl(QStringLiteral("https://a.example/")));
    EXPECT_EQ(VLURLExtensions::compare(QUrl(QStringLiteral("https://a.example/")),
                                       QUrl(QStringLiteral("https://a.example/"))),
              0);
}

// Derived values are computed from settings, so the record has to report which of them a changed
// setting can affect. The observer receives the names of these values and not the values
// themselves.
TEST_F(VLFeedAttributesTest, ObserversOfDerivedValuesHearOfTheSettingsTheyDependOn)
{
    const auto library = installNewLibrary(false);
    const auto feed = addFeed(*library->rootFolder());
    VLFeedAttributes &record = *feed->feedAttributes();
    QStringList told;
    const qint64 token = record.addDerivedValueObserver([&told](const QString &key) { told.append(key); });
    const auto server = makeServer(QStringLiteral("Web"));
    // Clears the list first, so earlier reports do not count. The set removes repeated names and
    // has no fixed order, hence the sorting; a value that is reported twice for one change
    // therefore looks the same as one reported once.
    const auto toldAfter = [&](const std::function<void()> &change) {
        told.clear();
        change();
        QStringList keys = QSet<QString>(told.cbegin(), told.cend()).values();
        keys.sort();
        return keys;
    };

    EXPECT_EQ(toldAfter([&] { record.setImagesPath(QStringLiteral("img")); }),
              QStringList{QStringLiteral("imagesPathURLPreview")});
    EXPECT_EQ(toldAfter([&] { record.setServerFilename(QStringLiteral("feed.xml")); }),
              QStringList{QStringLiteral("feedURLPreview")});
    EXPECT_EQ(
        toldAfter([&] { record.setEnclosuresServer(server); }),
        (QStringList{QStringLiteral("defaultEnclosuresServer"), QStringLiteral("enclosuresPathURLPreview")}));
    // The feed server affects the most values, among them the future items action, which is 0
    // without a server. The default enclosures server is reported too, although the same server
    // was set as the separate one just before: a report means that a dependency changed, not that
    // the result is different.
    EXPECT_EQ(
        toldAfter([&] { record.setServer(server); }),
        (QStringList{QStringLiteral("defaultEnclosuresServer"), QStringLiteral("defaultImagesServer"),
                     QStringLiteral("enclosuresPathURLPreview"), QStringLiteral("feedURLPreview"),
                     QStringLiteral("imagesPathURLPreview"), QStringLiteral("publishFutureItemsAction")}));
    EXPECT_EQ(toldAfter([&] { record.setRedirectEnclosureURLs(true); }),
              QStringList{QStringLiteral("exampleRedirectURLString")});
    EXPECT_EQ(toldAfter([&] { record.setIncludeSchemeInRedirectedURLs(true); }),
              QStringList{QStringLiteral("exampleRedirectURLString")});
    EXPECT_EQ(toldAfter([&] { record.setEnclosuresRedirectURL(QUrl(QStringLiteral("https://r.example/"))); }),
              QStringList{QStringLiteral("exampleRedirectURLString")});
    // The same value again changes nothing.
    record.setImagesPath(QStringLiteral("img"));
    EXPECT_EQ(toldAfter([&] { record.setImagesPath(QStringLiteral("img")); }), QStringList());
    record.removeDerivedValueObserver(token);
    // The path really changes here, so an empty list shows that the observer is gone.
    EXPECT_EQ(toldAfter([&] { record.setImagesPath(QStringLiteral("other")); }), QStringList());
}

} // namespace
