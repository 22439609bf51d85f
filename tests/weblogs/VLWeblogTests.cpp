/*
 * Checks the weblog record by itself: defaults, stored forms, password keeping, undo, post lookup,
 * tags and copies. Records come from VLWeblog::weblog() or from readWeblog(), which sends a stored
 * dictionary through the property list reader, so a test can begin with codes and values the
 * setters would not produce. Passwords pass through a shared keychain under the site URL and user
 * name, which is emptied before each test; the undo manager is shared too and is cleared after
 * each one.
 */
#include "weblogs/VLBloggerBlog.h"
#include "weblogs/VLWeblog.h"

#include "VLMemoryKeychain.h"
#include "VLTestSupport.h"
#include "model/VLLibraryManager.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "servers/VLKeychainHelpers.h"
#include "servers/VLServer.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Also the keychain key in the tests below, so it has to equal the site URL written out in their
// stored dictionaries, final slash included.
const QUrl SiteURL(QStringLiteral("https://journal.example.com/notes/"));

// Takes values in their file form, such as "$VLURL$ = ..." for a URL, and converts them before the
// record is built. Keys may be left out, and values may be of the wrong kind.
std::shared_ptr<VLWeblog> readWeblog(const QVariantMap &stored)
{
    return VLLibraryObject::initWithPropertyListRepresentation<VLWeblog>(
        VLLibraryObject::dictionaryFromPropertyListSerialization(stored));
}

class VLWeblogTest : public ::testing::Test
{
protected:
    void SetUp() override { VLMemoryKeychain::installed().reset(); }
    // Tests change records through setters that register undo. What is left over would otherwise
    // make canUndo() true in a later test.
    void TearDown() override
    {
        if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
            undoManager->removeAllActions();
    }
};

TEST_F(VLWeblogTest, ANewWeblogHasTheDefaults)
{
    const auto weblog = VLWeblog::weblog();
    EXPECT_EQ(weblog->name(), QStringLiteral("Untitled Blog"));
    EXPECT_EQ(weblog->blogID(), QStringLiteral("1"));
    EXPECT_TRUE(weblog->savePassword());
    EXPECT_EQ(weblog->weblogProtocol(), 0);
    EXPECT_EQ(weblog->weblogSoftware(), 0);
    EXPECT_TRUE(weblog->entries().isEmpty());
    // No value at all, which is distinct from an empty list of blogs.
    EXPECT_FALSE(weblog->bloggerBlogs().has_value());
    EXPECT_EQ(weblog->displayAddress(), QStringLiteral("No Address Set"));
    EXPECT_EQ(weblog->iconImage(), QStringLiteral("Weblog"));
    // The default name and blog ID do not count as content; an endpoint alone does.
    EXPECT_TRUE(weblog->isEmpty());
    weblog->setEndpointURL(QUrl(QStringLiteral("https://journal.example.com/xmlrpc.php")));
    EXPECT_FALSE(weblog->isEmpty());
    weblog->setSiteURL(SiteURL);
    // The shown address drops the scheme and the final slash.
    EXPECT_EQ(weblog->displayAddress(), QStringLiteral("journal.example.com/notes"));
    EXPECT_TRUE(weblog->description().endsWith(QLatin1String("Password: (empty)")));
}

TEST_F(VLWeblogTest, ThePropertyListPlistlibReadsHasEveryKeyButThePassword)
{
    const auto weblog = VLWeblog::weblog();
    weblog->setName(QStringLiteral("Studio Notes"));
    weblog->setWeblogSoftware(VLWeblog::WordPressSoftware);
    weblog->setEndpointURL(QUrl(QStringLiteral("https://journal.example.com/xmlrpc.php")));
    weblog->setSiteURL(SiteURL);
    weblog->setUserName(QStringLiteral("ed"));
    weblog->setPassword(QStringLiteral("hunter2-secret"));
    weblog->setBloggerBlogs(QList<std::shared_ptr<VLBloggerBlog>>{VLBloggerBlog::bloggerBlogWithName(
        QStringLiteral("Side"), QUrl(QStringLiteral("https://side.example.com/")), QStringLiteral("8812"))});

    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/weblog.plist");
    VLError error;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(VLPropertyList::binaryData(
        VLLibraryObject::dictionaryForPropertyListSerialization(weblog->propertyListRepresentation()),
        &error));
    // The data must be on disk before Python opens the file.
    file.close();
    QJsonObject written = VLTest::readPropertyListWithPython(path);
    // The identifier differs for every new weblog, so it is taken out and compared with the
    // object. The blogs are taken out next, and what remains is compared as a whole, so any extra
    // key, a password included, fails the test.
    EXPECT_EQ(written.take(QStringLiteral("libraryObjectIdentifier")).toString(),
              weblog->libraryObjectIdentifier());
    const QJsonObject blog = written.take(QStringLiteral("bloggerBlogs")).toArray().first().toObject();
    EXPECT_EQ(blog.value(QStringLiteral("URL")).toString(),
              QStringLiteral("$VLURL$ = https://side.example.com/"));
    EXPECT_EQ(blog.value(QStringLiteral("identifier")).toString(), QStringLiteral("8812"));
    // The protocol was never set here: 1 follows from choosing software 1. The blog ID and
    // savePassword are the defaults, which are written out too.
    const QJsonObject expected{
        {QStringLiteral("libraryObjectAppVersion"), 372},
        {QStringLiteral("weblogProtocol"), 1},
        {QStringLiteral("weblogSoftware"), 1},
        {QStringLiteral("name"), QStringLiteral("Studio Notes")},
        {QStringLiteral("blogID"), QStringLiteral("1")},
        {QStringLiteral("userName"), QStringLiteral("ed")},
        {QStringLiteral("savePassword"), true},
        {QStringLiteral("endpointURL"), QStringLiteral("$VLURL$ = https://journal.example.com/xmlrpc.php")},
        {QStringLiteral("siteURL"), QStringLiteral("$VLURL$ = https://journal.example.com/notes/")},
    };
    EXPECT_EQ(written, expected);
    // The password missing from the file is in the keychain instead, under the site URL and the
    // user name.
    EXPECT_EQ(VLKeychainHTTPPassword(SiteURL, QStringLiteral("ed")), QStringLiteral("hunter2-secret"));
    EXPECT_TRUE(weblog->description().endsWith(QLatin1String("Password: ********")));
    EXPECT_FALSE(weblog->description().contains(QLatin1String("hunter2")));
}

TEST_F(VLWeblogTest, AStoredPasswordMovesToTheSecretStoreAndOtherKeysStay)
{
    // Mixes good values with some of the wrong kind: text for a flag, a number for the blog ID and
    // text for a list.
    const QVariantMap stored = {
        {QStringLiteral("libraryObjectIdentifier"), QStringLiteral("0B7E4C55-1A2B-4C3D-8E9F-A0B1C2D3E4F5")},
        {QStringLiteral("name"), QStringLiteral("Studio Notes")},
        {QStringLiteral("weblogSoftware"), qint64(2)},
        {QStringLiteral("weblogProtocol"), qint64(3)},
        {QStringLiteral("userName"), QStringLiteral("ed")},
        {QStringLiteral("siteURL"), QStringLiteral("$VLURL$ = https://journal.example.com/notes/")},
        {QStringLiteral("password"), QStringLiteral("old-file-secret")},
        {QStringLiteral("savePassword"), QStringLiteral("not a flag")},
        {QStringLiteral("blogID"), qint64(12)},
        {QStringLiteral("lastUpdated"), QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8), Qt::UTC)},
        {QStringLiteral("bloggerBlogs"), QStringLiteral("not a list")},
    };
    const auto weblog = readWeblog(stored);
    EXPECT_EQ(weblog->weblogSoftware(), 2);
    // Choosing software 2 through the setter would give protocol 4, so a 3 here shows that reading
    // does not apply that rule.
    EXPECT_EQ(weblog->weblogProtocol(), 3) << "reading restores the stored codes as they are";
    EXPECT_EQ(weblog->blogID(), QStringLiteral("1")) << "a value of the wrong kind is skipped";
    EXPECT_TRUE(weblog->savePassword());
    EXPECT_FALSE(weblog->bloggerBlogs().has_value());
    // Reading alone moves the password; no getter or save is needed first.
    EXPECT_EQ(VLKeychainHTTPPassword(SiteURL, QStringLiteral("ed")), QStringLiteral("old-file-secret"));
    const QVariantMap written = weblog->propertyListRepresentation();
    EXPECT_FALSE(written.contains(QStringLiteral("password")));
    EXPECT_FALSE(written.contains(QStringLiteral("bloggerBlogs")));
    // The date comes back unchanged, so a value this test reaches through no getter still survives
    // reading and writing.
    EXPECT_EQ(written.value(QStringLiteral("lastUpdated")), stored.value(QStringLiteral("lastUpdated")));
}

TEST_F(VLWeblogTest, ThePasswordIsLoadedFromTheSecretStoreOnce)
{
    // Stored before the record is read, which itself holds no password.
    ASSERT_TRUE(VLKeychainSetHTTPPassword(SiteURL, QStringLiteral("ed"), QStringLiteral("from-store")));
    const auto weblog = readWeblog(
        {{QStringLiteral("siteURL"), QStringLiteral("$VLURL$ = https://journal.example.com/notes/")},
         {QStringLiteral("userName"), QStringLiteral("ed")},
         {QStringLiteral("savePassword"), true}});
    int retrieved = 0;
    // Listens to this weblog alone. The notification marks a fetch from the store, so two reads
    // with one notification show that the first result is kept.
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLServerPasswordRetrievedNotification, weblog.get(), [&](const VLNotification &) { ++retrieved; });
    EXPECT_EQ(weblog->password(), QStringLiteral("from-store"));
    EXPECT_EQ(weblog->password(), QStringLiteral("from-store"));
    // The observer refers to the local counter, so it is removed before the test ends.
    VLNotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(retrieved, 1);
}

TEST_F(VLWeblogTest, ChoosingTheSoftwareSetsTheProtocol)
{
    struct Case
    {
        qint64 from;
        qint64 to;
        qint64 protocol;
        bool keepsCredentials;
    };
    // Codes 0 and 77 set no protocol of their own, so the 3 from before stays. In this table the
    // log-in is lost exactly where code 2 is on one side of the change.
    const Case cases[] = {
        {2, 1, 1, false},   {1, 1001, 0, true}, {1, 2, 4, false},   {1001, 3, 2, true},  {1001, 4, 2, true},
        {1, 1000, 2, true}, {1, 1002, 3, true}, {1002, 0, 3, true}, {1002, 77, 3, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(QStringLiteral("%1 to %2").arg(test.from).arg(test.to).toStdString());
        // Protocol 9 is the expected result of no case, so a setter that left it alone would be
        // caught. From 1002 the record starts with 3, the value that must survive a change to 0 or
        // 77.
        const auto weblog =
            readWeblog({{QStringLiteral("weblogSoftware"), test.from},
                        {QStringLiteral("weblogProtocol"), test.from == 1002 ? qint64(3) : qint64(9)},
                        {QStringLiteral("userName"), QStringLiteral("ed")}});
        weblog->setPassword(QStringLiteral("pw"));
        weblog->setWeblogSoftware(test.to);
        EXPECT_EQ(weblog->weblogProtocol(), test.protocol);
        // False as soon as either the user name or the password is gone, so it does not tell which
        // one was cleared.
        EXPECT_EQ(!weblog->userName().isEmpty() && !weblog->password().isEmpty(), test.keepsCredentials);
    }
}

TEST_F(VLWeblogTest, SettersRegisterUndoOnlyForAChange)
{
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    ASSERT_TRUE(undoManager);
    // Grouping by event would put the changes of this test into one group, as no event loop runs
    // between them. With explicit groups each undo() takes back one change.
    undoManager->setGroupsByEvent(false);
    const auto weblog = VLWeblog::weblog();
    const auto changeInGroup = [&](const std::function<void()> &change) {
        undoManager->beginUndoGrouping();
        change();
        undoManager->endUndoGrouping();
    };
    // The group is opened and closed around a setter that changes nothing, and an empty group must
    // not count as something to undo.
    changeInGroup([&] { weblog->setWeblogSoftware(VLWeblog::UnknownSoftware); });
    EXPECT_FALSE(undoManager->canUndo()) << "the current software again";
    changeInGroup([&] { weblog->setWeblogSoftware(VLWeblog::GenericMetaWeblogSoftware); });
    EXPECT_EQ(undoManager->undoActionName(), QStringLiteral("Set Weblog Software"));
    changeInGroup([&] { weblog->setBlogID(QStringLiteral("7")); });
    EXPECT_EQ(undoManager->undoActionName(), QStringLiteral("Set Blog ID"));
    // Undo goes backwards: the blog ID returns from "7" to "1" first, then the software returns to
    // 0.
    undoManager->undo();
    EXPECT_EQ(weblog->blogID(), QStringLiteral("1"));
    undoManager->undo();
    EXPECT_EQ(weblog->weblogSoftware(), 0);
    // The undo manager is shared, so its usual mode is put back for whatever uses it next.
    undoManager->setGroupsByEvent(true);
}

TEST_F(VLWeblogTest, FindsKnownPostsByIDAndByTheSoftwaresGUIDForms)
{
    struct Case
    {
        const char *name;
        qint64 software;
        const char *site;
        const char *identifier;
        const char *found; // post ID, or null for none
    };
    // WordPress GUIDs are the site plus "?p=" and the ID, with a missing slash supplied; the
    // prefix alone names no post. The Drupal form has no final slash, and the https variant finds
    // nothing. For MovableType the ID is what follows "post-". A plain ID or a stored item GUID
    // needs no such rule, and software 1001 has none.
    const Case cases[] = {
        {"post ID", 1, "https://blog.example.com", "42", "42"},
        {"item GUID", 0, "https://blog.example.com", "urn:uuid:abc", "7"},
        {"WordPress site without slash", 1, "https://blog.example.com", "https://blog.example.com/?p=42",
         "42"},
        {"WordPress site with slash", 1, "https://blog.example.com/", "https://blog.example.com/?p=42", "42"},
        {"another site's ?p= GUID", 1, "https://blog.example.com/", "https://elsewhere.example.org/?p=42",
         nullptr},
        {"GUID no longer than the prefix", 1, "https://blog.example.com/",
         "https://blog.example.com/?p=", nullptr},
        {"Drupal", 3, "http://drupal.example.com/", "42 at http://drupal.example.com", "42"},
        {"Drupal with another scheme", 3, "https://drupal.example.com/", "42 at https://drupal.example.com",
         nullptr},
        {"MovableType", 4, "https://mt.example.com/", "tag:mt.example.com,2024:/blog.post-42", "42"},
        {"no rule for the software", 1001, "https://blog.example.com/", "https://blog.example.com/?p=42",
         nullptr},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto weblog = readWeblog({{QStringLiteral("weblogSoftware"), test.software}});
        weblog->setSiteURL(QUrl(QString::fromLatin1(test.site)));
        // Post 42 has no GUID, so it can be found by ID or by the software's form. Post 7 is there
        // to be found by its stored GUID, and to show that a lookup does not just return any
        // entry.
        auto known = std::make_shared<VLWeblogEntry>();
        known->postID = QStringLiteral("42");
        auto other = std::make_shared<VLWeblogEntry>();
        other->postID = QStringLiteral("7");
        other->itemGUID = QStringLiteral("urn:uuid:abc");
        weblog->addEntry(known);
        weblog->addEntry(other);
        const VLWeblogEntryPointer found = weblog->entryWithID(QString::fromLatin1(test.identifier));
        // A miss and a null expectation both become an empty string, so one comparison serves hits
        // and misses. This works because both entries have an ID.
        EXPECT_EQ(found ? found->postID : QString(),
                  test.found ? QString::fromLatin1(test.found) : QString());
    }
}

TEST_F(VLWeblogTest, AddingAKnownPostReplacesItAndANewOneGoesFirst)
{
    const auto weblog = VLWeblog::weblog();
    auto first = std::make_shared<VLWeblogEntry>();
    first->postID = QStringLiteral("1");
    auto second = std::make_shared<VLWeblogEntry>();
    second->postID = QStringLiteral("2");
    auto firstAgain = std::make_shared<VLWeblogEntry>();
    firstAgain->postID = QStringLiteral("1");
    // Traced: adding 1 gives [1], adding 2 puts it in front for [2, 1], adding 2 again changes
    // nothing, and the new object with ID 1 takes the old one's place at the end.
    weblog->addEntry(first);
    weblog->addEntry(second);
    weblog->addEntry(second);
    weblog->addEntry(firstAgain);
    EXPECT_EQ(weblog->entries(), (QList<VLWeblogEntryPointer>{second, firstAgain}));
    // This object was replaced before. The entry now in the list has the same post ID, but removal
    // goes by the object and not by the ID.
    weblog->removeEntry(first);
    EXPECT_EQ(weblog->countOfEntries(), 2) << "only that very entry is removed";
    weblog->removeEntry(second);
    EXPECT_EQ(weblog->entries(), QList<VLWeblogEntryPointer>{firstAgain});
}

TEST_F(VLWeblogTest, TagsWithAPrefixIgnoreCaseAndAccents)
{
    const auto weblog = VLWeblog::weblog();
    // "Arcade" contains "ca" in the middle, so it shows that the start of the tag is compared.
    // Matches keep the order of the list.
    weblog->setTags(
        {QStringLiteral("Café"), QStringLiteral("Arcade"), QStringLiteral("CAT"), QStringLiteral("dog")});
    EXPECT_EQ(weblog->tagsWithPrefix(QStringLiteral("ca")),
              (QStringList{QStringLiteral("Café"), QStringLiteral("CAT")}));
    EXPECT_EQ(weblog->tagsWithPrefix(QStringLiteral("CAFE")), QStringList{QStringLiteral("Café")});
    // A tag that is already there is not added twice, so the count stays at four.
    weblog->addTag(QStringLiteral("dog"));
    EXPECT_EQ(weblog->tags().size(), 4);
}

TEST_F(VLWeblogTest, ACopyHasANewIdentityAndNoSessionKnowledge)
{
    const auto weblog = readWeblog({{QStringLiteral("weblogSoftware"), qint64(1)},
                                    {QStringLiteral("weblogProtocol"), qint64(1)},
                                    {QStringLiteral("name"), QStringLiteral("Journal")}});
    weblog->setPassword(QStringLiteral("pw"));
    weblog->addEntry(std::make_shared<VLWeblogEntry>());
    weblog->setTags({QStringLiteral("a")});
    // Settings and password go along, while posts and tags, learned from the weblog during a
    // session, stay behind. The copy needs an identifier of its own to be a separate library
    // object.
    const auto copy = weblog->copy();
    EXPECT_NE(copy->libraryObjectIdentifier(), weblog->libraryObjectIdentifier());
    EXPECT_EQ(copy->name(), QStringLiteral("Journal"));
    EXPECT_EQ(copy->weblogSoftware(), 1);
    EXPECT_EQ(copy->password(), QStringLiteral("pw"));
    EXPECT_TRUE(copy->entries().isEmpty());
    EXPECT_TRUE(copy->tags().isEmpty());
}

TEST_F(VLWeblogTest, AKeyedArchiveKeepsTheRecordAndABloggerWeblogSpeaksBlogger)
{
    // The class names the unarchiver is given for decoding; the archive holds the weblog and its
    // entry.
    const QSet<QString> &classes = VLWeblog::archivedClasses();
    const auto weblog =
        readWeblog({{QStringLiteral("weblogSoftware"), qint64(2)},
                    {QStringLiteral("weblogProtocol"), qint64(3)},
                    {QStringLiteral("name"), QStringLiteral("Old Blogger")},
                    {QStringLiteral("siteURL"), QStringLiteral("$VLURL$ = https://old.example.com/")}});
    auto entry = std::make_shared<VLWeblogEntry>();
    entry->postID = QStringLiteral("99");
    entry->tags = {QStringLiteral("x")};
    // Set to something other than 0, so that the 0 after decoding proves that the length was left
    // out.
    entry->enclosureLength = 5;
    weblog->addEntry(entry);
    weblog->setTags({QStringLiteral("t")});
    VLError error;
    const QByteArray data = VLKeyedArchiver::archivedDataWithRootObject(weblog, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toString().toStdString();
    // The cast gives null if decoding fails or yields another type, and the assertion below stops
    // the test before the pointer is used.
    const auto decoded =
        std::dynamic_pointer_cast<VLWeblog>(VLKeyedUnarchiver::unarchivedObject(data, classes, &error));
    ASSERT_TRUE(decoded) << error.toString().toStdString();
    // Unlike a copy, a decoded record is the same library object and keeps its identifier.
    EXPECT_EQ(decoded->libraryObjectIdentifier(), weblog->libraryObjectIdentifier());
    EXPECT_EQ(decoded->weblogProtocol(), VLWeblog::BloggerProtocol);
    EXPECT_EQ(decoded->name(), QStringLiteral("Old Blogger"));
    EXPECT_EQ(decoded->siteURL(), QUrl(QStringLiteral("https://old.example.com/")));
    // Stops the test here if the entry is missing, since first() must not be called on an empty
    // list.
    ASSERT_EQ(decoded->countOfEntries(), 1);
    EXPECT_EQ(decoded->entries().first()->postID, QStringLiteral("99"));
    EXPECT_EQ(decoded->entries().first()->tags, QStringList{QStringLiteral("x")});
    EXPECT_EQ(decoded->entries().first()->enclosureLength, 0) << "enclosures are not archived";
    EXPECT_EQ(decoded->tags(), QStringList{QStringLiteral("t")});
}

} // namespace
