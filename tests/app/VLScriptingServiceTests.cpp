/*
 * Registers the scripting service on a private bus in the test process and drives it from outside,
 * with the velmor-script client and with gdbus where a raw call or type is wanted. Each test
 * builds a library with one feed of one item and then checks both sides: the client's exit code,
 * output and message, and the model, files or log in this process. The service must be registered
 * before the first client starts. The bus is declared first in each test, so that it outlives the
 * service and its controller.
 */
#include "../model/VLLibraryTestFixture.h"

#include "VLPrivateSessionBus.h"
#include "VLScriptedAlerts.h"
#include "VLTestSupport.h"
#include "app/VLScriptingService.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLSidebarController.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLLog.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLPublishManager.h"
#include "servers/VLFileServer.h"

#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString Script = QStringLiteral(VELMOR_SCRIPT_PATH);

// An element of a D-Bus object path may hold only letters, digits and underscores, so the hyphens
// of an identifier become underscores. The parameter is a copy because replace() changes the
// string in place.
QString pathElement(QString identifier)
{
    return identifier.replace(u'-', u'_');
}

// Builds the command line of one gdbus call. The method is given with its interface in front, and
// the arguments follow in GVariant text form, such as '<int64 5>' for a typed variant. The address
// is passed outright, so the call does not depend on the environment.
QStringList gdbusCall(const VLPrivateSessionBus &bus, const QString &path, const QString &method,
                      const QStringList &arguments)
{
    return QStringList{QStringLiteral("call"), QStringLiteral("--address"), bus.address, QStringLiteral("--dest"),
                       VLScriptingService::ServiceName, QStringLiteral("--object-path"), path,
                       QStringLiteral("--method"), method} +
           arguments;
}

} // namespace

class VLScriptingServiceTest : public VLLibraryTestFixture
{
};

// The steps depend on their order: the tree is read and a post is refused while no feed is
// selected, then the feed is selected and the same kind of post succeeds. The service is taken off
// the bus last, to see how the client fails without it.
TEST_F(VLScriptingServiceTest, ScriptsReadTheTreeAndPostItemsThroughTheClientAndGdbus)
{
    VLPrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    VLFeedItem::registerArchivedClasses();
    auto library = installNewLibrary(true);
    auto folder = makeFolder(*library, QStringLiteral("Shows"));
    auto feed = placedFeed(*folder, QStringLiteral("show.xml"), R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/</link><description>D</description>
<item><title>One</title><guid>one</guid></item></channel></rss>)");
    VLLibraryController controller;
    // The service gets the controller through a callback. It is declared after the controller and
    // so is destroyed before it.
    VLScriptingService service([&controller] { return &controller; });
    ASSERT_TRUE(service.registerOn(bus.connection()));

    const QString feedPath = VLScriptingService::ApplicationPath + QStringLiteral("/feed/") +
                             pathElement(feed->libraryObjectIdentifier());
    const QString itemPath = feedPath + QStringLiteral("/item/") +
                             pathElement(feed->objectInItemsAtIndex(0)->itemAttributes()->libraryObjectIdentifier());
    // The client accepts the bare identifier with its hyphens but answers with object paths, here
    // the path of the feed's only item.
    auto result = bus.run(Script, {QStringLiteral("list"), feed->libraryObjectIdentifier()});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, itemPath);
    result = bus.run(Script, {QStringLiteral("get"), itemPath, QStringLiteral("Title")});
    EXPECT_EQ(result.out, QStringLiteral("One"));
    result = bus.run(Script, {QStringLiteral("get"), QStringLiteral("app"), QStringLiteral("SelectedFeed")});
    EXPECT_EQ(result.out, QStringLiteral("/"));
    result = bus.run(Script, {QStringLiteral("list"), QStringLiteral("/com/kestrevane/Velmor/folder/") +
                                                          pathElement(folder->libraryObjectIdentifier())});
    EXPECT_EQ(result.out, feedPath);

    // What names no object, a wrong command line and a bus without the program.
    result = bus.run(Script, {QStringLiteral("get"), feedPath + QStringLiteral("/item/NOPE"), QStringLiteral("Title")});
    // The client's exit codes tell failures apart: 1 when the call is refused or the object does
    // not exist, 2 for a command line it does not know, and 3, at the end of this test, when the
    // service is not on the bus.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.err.isEmpty());
    EXPECT_EQ(bus.run(Script, {QStringLiteral("frobnicate")}).exitCode, 2);

    // No feed selected: the call fails at once, the user hears of it after.
    VLScriptedAlerts alerts;
    // gdbus is used here because it prints the D-Bus error name, which is what the check below
    // looks for. The key titl carries the title, as the successful post further down shows.
    result = bus.run(QStringLiteral("gdbus"), gdbusCall(bus, VLScriptingService::ApplicationPath,
                                                       QStringLiteral("com.kestrevane.Velmor.Application.PostItem"),
                                                       {QStringLiteral("{'titl': 'Lost'}")}));
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains(QStringLiteral("com.kestrevane.Velmor.Error.NotHandled"))) << result.err.toStdString();
    // The alert may come after the client has already had its error, so the test waits for it
    // instead of looking once.
    EXPECT_TRUE(VLTest::waitUntil([&] { return alerts.alerts.size() == 1; }));

    controller.sidebarController()->setSelectedFeed(feed);
    result = bus.run(Script, {QStringLiteral("post-item"), QStringLiteral("titl=Posted"),
                              QStringLiteral("guid=https://example.com/p")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // This has to be fatal: the checks that follow read the item at the front, which is the old
    // one if nothing was posted.
    ASSERT_EQ(feed->countOfItems(), 2);
    EXPECT_EQ(feed->objectInItemsAtIndex(0)->title(), QStringLiteral("Posted"));
    // The guid that was posted is a web address, and the new item treats it as a permalink.
    EXPECT_TRUE(feed->objectInItemsAtIndex(0)->isPermaLink());
    result = bus.run(QStringLiteral("gdbus"), gdbusCall(bus, VLScriptingService::ApplicationPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                                       {QStringLiteral("com.kestrevane.Velmor.Application"),
                                                        QStringLiteral("SelectedFeed")}));
    // gdbus prints a reply as a tuple and a variant in angle brackets, hence the brackets and the
    // comma around the path.
    EXPECT_EQ(result.out, QStringLiteral("(<objectpath '%1'>,)").arg(feedPath));
    result = bus.run(QStringLiteral("gdbus"), {QStringLiteral("introspect"), QStringLiteral("--address"), bus.address,
                                               QStringLiteral("--dest"), VLScriptingService::ServiceName,
                                               QStringLiteral("--object-path"), itemPath});
    // The introspection data tells scripts which properties they may set: Title can be written,
    // Guid can only be read.
    EXPECT_TRUE(result.out.contains(QStringLiteral("readwrite s Title"))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("readonly s Guid"))) << result.out.toStdString();

    // The bus itself keeps running, so the 3 below stands for a missing service and not for a
    // missing bus.
    service.unregister();
    EXPECT_EQ(bus.run(Script, {QStringLiteral("get"), QStringLiteral("app"), QStringLiteral("RootFolder")}).exitCode, 3);
}

TEST_F(VLScriptingServiceTest, ItemTextSettersAreCheckedLoggedAndWrittenOnceAfterTheBurst)
{
    VLPrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    VLFeedItem::registerArchivedClasses();
    auto library = installNewLibrary(true);
    auto folder = makeFolder(*library, QStringLiteral("Shows"));
    auto feed = placedFeed(*folder, QStringLiteral("show.xml"), R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/</link><description>D</description>
<item><title>One</title><guid>one</guid></item></channel></rss>)");
    VLLibraryController controller;
    VLScriptingService service([&controller] { return &controller; });
    ASSERT_TRUE(service.registerOn(bus.connection()));
    const auto item = feed->objectInItemsAtIndex(0);
    const QString itemPath = VLScriptingService::ApplicationPath + QStringLiteral("/feed/") +
                             pathElement(feed->libraryObjectIdentifier()) + QStringLiteral("/item/") +
                             pathElement(item->itemAttributes()->libraryObjectIdentifier());

    // The capture has to start before the first set, because the last check looks for the line
    // that set logs.
    VLLogCapture log;
    auto result = bus.run(Script, {QStringLiteral("set"), itemPath, QStringLiteral("Title"), QStringLiteral("Renamed")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    result = bus.run(Script, {QStringLiteral("set"), itemPath, QStringLiteral("Author"), QStringLiteral("a@example.com")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(item->title(), QStringLiteral("Renamed"));
    EXPECT_EQ(item->author(), QStringLiteral("a@example.com"));

    // Refused values change nothing: too long a title, a property that cannot be set, a wrong type.
    result = bus.run(Script, {QStringLiteral("set"), itemPath, QStringLiteral("Title"), QString(1001, u't')});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("A title has at most 1000 characters."))) << result.err.toStdString();
    EXPECT_EQ(bus.run(Script, {QStringLiteral("set"), itemPath, QStringLiteral("Guid"), QStringLiteral("x")}).exitCode, 1);
    // The variant holds a 64-bit integer where the property is a string. gdbus lets the test
    // choose the type that is sent.
    result = bus.run(QStringLiteral("gdbus"), gdbusCall(bus, itemPath, QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                                                       {QStringLiteral("com.kestrevane.Velmor.Item"),
                                                        QStringLiteral("Title"), QStringLiteral("<int64 5>")}));
    EXPECT_TRUE(result.err.contains(QStringLiteral("InvalidArgs"))) << result.err.toStdString();
    EXPECT_EQ(item->title(), QStringLiteral("Renamed"));

    const QString file = feed->absoluteFilename();
    // A set changes the model at once, as the checks above show, but the file is written later.
    // The test therefore opens and reads the file afresh on each try until the new title is in it.
    ASSERT_TRUE(VLTest::waitUntil([&] {
        QFile xml(file);
        return xml.open(QIODevice::ReadOnly) && xml.readAll().contains("<title>Renamed</title>");
    }));
    // The item is named by its new title, so the line is composed after the value has been set.
    EXPECT_TRUE(log.lines().contains(QStringLiteral("A script set Title of the item \"Renamed\" in the feed \"Show\".")));
}

// Follows one feed from refused additions through three accepted ones to its enclosure file,
// saving and publishing. The item counts carry over from step to step: 1 after the refusals, 4
// after the three commands, and still 4 after undoing.
TEST_F(VLScriptingServiceTest, ScriptsAddItemsSaveAndPublishFeeds)
{
    VLPrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    VLFeedItem::registerArchivedClasses();
    auto library = installNewLibrary(true);
    auto folder = makeFolder(*library, QStringLiteral("Shows"));
    auto feed = placedFeed(*folder, QStringLiteral("show.xml"), R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/</link><description>D</description>
<item><title>One</title><guid>one</guid></item></channel></rss>)");
    VLLibraryController controller;
    VLScriptingService service([&controller] { return &controller; });
    ASSERT_TRUE(service.registerOn(bus.connection()));
    const QString feedId = feed->libraryObjectIdentifier();
    const QString folderPath = VLScriptingService::ApplicationPath + QStringLiteral("/folder/") +
                               pathElement(folder->libraryObjectIdentifier());
    const QString media = VLTest::makeTemporaryFolder();
    // The content is exactly 12 bytes long, the enclosure length expected further down.
    writeFile(media + QStringLiteral("/notes.txt"), "twelve bytes");
    const auto run = [&](const QStringList &arguments) { return bus.run(Script, arguments); };

    auto result =
        bus.run(QStringLiteral("gdbus"),
                {QStringLiteral("introspect"), QStringLiteral("--address"), bus.address,
                 QStringLiteral("--dest"), VLScriptingService::ServiceName, QStringLiteral("--object-path"),
                 VLScriptingService::ApplicationPath + QStringLiteral("/feed/") + pathElement(feedId)});
    // The introspection shows arguments without names as arg_0 and so on. The check pins that the
    // feed offers CreateItem with a string as its first argument.
    EXPECT_TRUE(result.out.contains(QStringLiteral("CreateItem(in  s arg_0,"))) << result.out.toStdString();

    // Refusals add nothing.
    const struct
    {
        const char *name;
        // After the title, an argument with an equals sign counts as a property and one without as
        // the enclosure file. "1 bad=x" is therefore refused as the property "1 bad" and not as a
        // file that cannot be found.
        QStringList arguments;
        // Compared as a whole with the client's trimmed error output, so a change of wording in
        // the service has to be made here too.
        const char *message;
    } refusals[] = {
        {"missing file",
         {"create-item", feedId, "Lost", media + "/missing.mp3"},
         "The enclosure file cannot be found."},
        {"folder as file",
         {"add-new-item", feedId, "Lost", media},
         "The enclosure file is a folder or package."},
        {"make in a folder", {"make-item", folderPath, "Title=Lost"}, "No feed specified."},
        {"make without title", {"make-item", feedId, "Author=a@example.com"}, "No title specified."},
        {"make with empty title", {"make-item", feedId, "Title="}, "No title specified."},
        {"not an element name", {"create-item", feedId, "Lost", "1 bad=x"}, "An item has no property 1 bad."},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const auto result = run(refusal.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, QLatin1String(refusal.message));
        // Checked within the loop, so that a refusal that adds an item after all is reported under
        // its own name.
        EXPECT_EQ(feed->countOfItems(), 1);
    }
    // The application's own method takes the feed as an object path. Such an argument cannot be
    // left empty, so "/" stands for no feed.
    result =
        bus.run(QStringLiteral("gdbus"),
                gdbusCall(bus, VLScriptingService::ApplicationPath,
                          QStringLiteral("com.kestrevane.Velmor.Application.AddNewItem"),
                          {QStringLiteral("/"), QStringLiteral("Lost"), QString(), QStringLiteral("{}")}));
    EXPECT_TRUE(result.err.contains(QStringLiteral("No feed specified."))) << result.err.toStdString();
    EXPECT_EQ(feed->countOfItems(), 1);

    // Each command adds at the front and answers the new item's path; undo does not take scripted items away.
    result = run({"create-item", feedId, "Created", media + "/notes.txt", "Author=a@example.com"});
    // A fatal check, because everything below reads the item at index 0 as the one just created.
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    auto created = feed->objectInItemsAtIndex(0);
    EXPECT_EQ(created->title(), QStringLiteral("Created"));
    EXPECT_EQ(created->author(), QStringLiteral("a@example.com"));
    EXPECT_EQ(created->enclosure()->type(), QStringLiteral("text/plain"));
    EXPECT_EQ(created->enclosure()->length(), 12u);
    // Naming a file also leaves an upload record on the item, besides the type and length of the
    // enclosure.
    EXPECT_TRUE(created->itemAttributes()->enclosureUpload());
    EXPECT_TRUE(result.out.endsWith(pathElement(created->itemAttributes()->libraryObjectIdentifier())));
    // The same command on a folder was refused above; here the Feed property names the feed to add
    // to.
    result = run({"make-item", folderPath, "Title=Made", QStringLiteral("Feed=") + feedId});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Switched on after "Made" was added and before "Added" is, so the feed ends up with one item
    // of each kind: "Added" has a date and "Made" has none.
    feed->feedAttributes()->setAutoUpdatePubDate(true);
    result = run({"add-new-item", feedId, "Added"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // One item from the XML and three from the commands, newest first: Added, Made, Created, One.
    ASSERT_EQ(feed->countOfItems(), 4);
    EXPECT_EQ(feed->objectInItemsAtIndex(0)->title(), QStringLiteral("Added"));
    EXPECT_TRUE(feed->objectInItemsAtIndex(0)->pubDate().isValid());
    EXPECT_EQ(feed->objectInItemsAtIndex(1)->title(), QStringLiteral("Made"));
    // Dated only in a feed that dates its items.
    EXPECT_FALSE(feed->objectInItemsAtIndex(1)->pubDate().isValid());
    // Everything on the undo stack is undone, so an addition that had been registered there would
    // lower the count.
    while (undoManager().canUndo())
        undoManager().undo();
    EXPECT_EQ(feed->countOfItems(), 4);

    // The enclosure file of an item: a refused file changes nothing, a good one sets everything at once, and
    // none removes the upload record but keeps the enclosure.
    const auto added = feed->objectInItemsAtIndex(0);
    const QString addedPath = VLScriptingService::ApplicationPath + QStringLiteral("/feed/") +
                              pathElement(feedId) + QStringLiteral("/item/") +
                              pathElement(added->itemAttributes()->libraryObjectIdentifier());
    result = run({"set", addedPath, "EnclosureUploadFile", media + "/missing.mp3"});
    EXPECT_EQ(result.err, QStringLiteral("The enclosure file cannot be found."));
    EXPECT_FALSE(added->itemAttributes()->enclosureUpload());
    EXPECT_EQ(added->enclosure()->length(), 0u);
    EXPECT_EQ(run({"set", addedPath, "EnclosureUploadFile", media + "/notes.txt"}).exitCode, 0);
    // The property reads back the full path that was set.
    EXPECT_EQ(run({"get", addedPath, "EnclosureUploadFile"}).out, media + QStringLiteral("/notes.txt"));
    EXPECT_EQ(added->enclosure()->type(), QStringLiteral("text/plain"));
    EXPECT_EQ(added->enclosure()->length(), 12u);
    // An empty value is how a script says none. The length stays 12 and the property then reads as
    // empty.
    EXPECT_EQ(run({"set", addedPath, "EnclosureUploadFile", ""}).exitCode, 0);
    EXPECT_FALSE(added->itemAttributes()->enclosureUpload());
    EXPECT_EQ(added->enclosure()->length(), 12u);
    EXPECT_EQ(run({"get", addedPath, "EnclosureUploadFile"}).out, QString());

    // Saving: to another file, to its own, never to a folder or a relative path.
    const QString copy = media + QStringLiteral("/copy.xml");
    // The copy must contain "Added", which was not in the XML the feed was placed with, so the
    // save writes the current items.
    EXPECT_EQ(run({"save", feedId, copy}).exitCode, 0);
    QFile written(copy);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("<title>Added</title>"));
    EXPECT_EQ(run({"save", feedId}).exitCode, 0);
    // media is an existing folder, and the client ends with 1 as for other refusals.
    EXPECT_EQ(run({"save", feedId, media}).exitCode, 1);
    EXPECT_EQ(run({"save", feedId, "relative.xml"}).exitCode, 1);
    // A relative path would resolve against the working directory of the test process, so a file
    // written by mistake in this process would turn up there.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("relative.xml")));

    // Publishing needs a server; once the job has ended the feed can be published again.
    result = bus.run(
        QStringLiteral("gdbus"),
        gdbusCall(bus, VLScriptingService::ApplicationPath + QStringLiteral("/feed/") + pathElement(feedId),
                  QStringLiteral("com.kestrevane.Velmor.Feed.Publish"), {}));
    // The feed has no server yet, so the call is refused before a job is queued.
    EXPECT_TRUE(result.err.contains(QStringLiteral("Feed publishing not set up.")))
        << result.err.toStdString();
    // A file server publishes into a folder, here a temporary one, so the test needs no network.
    // The library takes the server before the feed refers to it.
    auto server = VLFileServer::fileServer();
    server->setName(QStringLiteral("Site"));
    server->setPath(VLTest::makeTemporaryFolder());
    server->setWebAddress(QUrl(QStringLiteral("https://cdn.example.com/")));
    library->insertObjectInServersAtIndex(server, 0);
    feed->feedAttributes()->setServer(server);
    feed->feedAttributes()->setServerFilename(QStringLiteral("show.xml"));
    // The second round shows that a finished job does not block the next one for the same feed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        result = run({"publish", feedId});
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        // The command answers when the job is queued, not when it is done; the output is the
        // feed's identifier with its hyphens and the word queued.
        EXPECT_EQ(result.out, feedId + QStringLiteral(" queued"));
        // Waits until the manager no longer holds a job for the feed. Without this the second
        // round could meet the first job still running, and the file check below could come too
        // early.
        EXPECT_TRUE(
            VLTest::waitUntil([&] { return !VLPublishManager::sharedManager().publishJobForFeed(feed); }));
    }
    // The published file bears the server filename set on the feed, inside the server's folder.
    EXPECT_TRUE(QFileInfo::exists(server->path() + QStringLiteral("/show.xml")));
}
