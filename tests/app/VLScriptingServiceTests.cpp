#include "../model/VLLibraryTestFixture.h"

#include "VLPrivateSessionBus.h"
#include "VLScriptedAlerts.h"
#include "VLTestSupport.h"
#include "app/VLScriptingService.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLSidebarController.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLLog.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString Script = QStringLiteral(VELMOR_SCRIPT_PATH);

QString pathElement(QString identifier)
{
    return identifier.replace(u'-', u'_');
}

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
    VLScriptingService service([&controller] { return &controller; });
    ASSERT_TRUE(service.registerOn(bus.connection()));

    const QString feedPath = VLScriptingService::ApplicationPath + QStringLiteral("/feed/") +
                             pathElement(feed->libraryObjectIdentifier());
    const QString itemPath = feedPath + QStringLiteral("/item/") +
                             pathElement(feed->objectInItemsAtIndex(0)->itemAttributes()->libraryObjectIdentifier());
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
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.err.isEmpty());
    EXPECT_EQ(bus.run(Script, {QStringLiteral("frobnicate")}).exitCode, 2);

    // No feed selected: the call fails at once, the user hears of it after.
    VLScriptedAlerts alerts;
    result = bus.run(QStringLiteral("gdbus"), gdbusCall(bus, VLScriptingService::ApplicationPath,
                                                       QStringLiteral("com.kestrevane.Velmor.Application.PostItem"),
                                                       {QStringLiteral("{'titl': 'Lost'}")}));
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains(QStringLiteral("com.kestrevane.Velmor.Error.NotHandled"))) << result.err.toStdString();
    EXPECT_TRUE(VLTest::waitUntil([&] { return alerts.alerts.size() == 1; }));

    controller.sidebarController()->setSelectedFeed(feed);
    result = bus.run(Script, {QStringLiteral("post-item"), QStringLiteral("titl=Posted"),
                              QStringLiteral("guid=https://example.com/p")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    ASSERT_EQ(feed->countOfItems(), 2);
    EXPECT_EQ(feed->objectInItemsAtIndex(0)->title(), QStringLiteral("Posted"));
    EXPECT_TRUE(feed->objectInItemsAtIndex(0)->isPermaLink());
    result = bus.run(QStringLiteral("gdbus"), gdbusCall(bus, VLScriptingService::ApplicationPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                                       {QStringLiteral("com.kestrevane.Velmor.Application"),
                                                        QStringLiteral("SelectedFeed")}));
    EXPECT_EQ(result.out, QStringLiteral("(<objectpath '%1'>,)").arg(feedPath));
    result = bus.run(QStringLiteral("gdbus"), {QStringLiteral("introspect"), QStringLiteral("--address"), bus.address,
                                               QStringLiteral("--dest"), VLScriptingService::ServiceName,
                                               QStringLiteral("--object-path"), itemPath});
    EXPECT_TRUE(result.out.contains(QStringLiteral("readwrite s Title"))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("readonly s Guid"))) << result.out.toStdString();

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
    result = bus.run(QStringLiteral("gdbus"), gdbusCall(bus, itemPath, QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                                                       {QStringLiteral("com.kestrevane.Velmor.Item"),
                                                        QStringLiteral("Title"), QStringLiteral("<int64 5>")}));
    EXPECT_TRUE(result.err.contains(QStringLiteral("InvalidArgs"))) << result.err.toStdString();
    EXPECT_EQ(item->title(), QStringLiteral("Renamed"));

    const QString file = feed->absoluteFilename();
    ASSERT_TRUE(VLTest::waitUntil([&] {
        QFile xml(file);
        return xml.open(QIODevice::ReadOnly) && xml.readAll().contains("<title>Renamed</title>");
    }));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("A script set Title of the item \"Renamed\" in the feed \"Show\".")));
}
