/*
 * Sets and gets item and feed properties from outside the process, through a client program on a
 * private bus, and compares the answers with the model objects in this one. The fixture builds two
 * feeds from the same XML, one with the iTunes extension and one without, because some properties
 * are taken only where the extension is on. The service answers from the test's event loop, so
 * each call to the client goes through VLPrivateSessionBus::run(). Within a test the calls build
 * on each other: values set early are what later refusals must leave alone.
 */
#include "../feedxml/VLTestMedia.h"
#include "../model/VLLibraryTestFixture.h"

#include "VLPrivateSessionBus.h"
#include "VLTestSupport.h"
#include "app/VLScriptingService.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "librarywindow/VLItemsArrayController.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "librarywindow/VLSidebarController.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "publishing/VLEnclosureUpload.h"

#include <gtest/gtest.h>

namespace {

const QString ScriptClient = QStringLiteral(VELMOR_SCRIPT_PATH);

// Joins the identifiers of feed and item into a D-Bus object path. Between its slashes such a path
// allows only letters, digits and underscores, so the hyphens of the identifiers are replaced:
// A0-B1 becomes A0_B1.
QString scriptPathOfItem(const VLFeed &feed, const VLFeedItem &item)
{
    QString path = VLScriptingService::ApplicationPath + QStringLiteral("/feed/") + feed.libraryObjectIdentifier() +
                   QStringLiteral("/item/") + item.itemAttributes()->libraryObjectIdentifier();
    return path.replace(u'-', u'_');
}

// The item is marked "clean", the value that is neither "explicit" nor unset, for the first check
// of the typed properties.
const char PropertiesFeedXML[] = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"><channel><title>Show</title>
<link>https://example.com/</link><description>D</description>
<item><title>One</title><guid>one</guid><itunes:explicit>clean</itunes:explicit></item></channel></rss>)";

} // namespace

class VLScriptItemPropertiesTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        // After a fatal failure in SetUp, gtest skips the test body, so a daemon that did not
        // start shows up as this one failure.
        ASSERT_FALSE(bus.address.isEmpty());
        VLFeedItem::registerArchivedClasses();
        library = installNewLibrary(true);
        auto folder = makeFolder(*library, QStringLiteral("Shows"));
        podcast = placedFeed(*folder, QStringLiteral("podcast.xml"), PropertiesFeedXML);
        plain = placedFeed(*folder, QStringLiteral("plain.xml"), PropertiesFeedXML);
        podcast->setUseiTunesExtension(true);
        // The XML has no iTunes elements on the channel, so the attributes may be absent and are
        // then created empty.
        if (!podcast->iTunesAttributes())
            podcast->setITunesAttributes(VLLibraryObject::create<VLiTunesChannelAttributes>());
        plain->setUseiTunesExtension(false);
        // Until here the service's callback would return null, so the service is registered only
        // after the controller exists.
        controller = std::make_unique<VLLibraryController>();
        ASSERT_TRUE(service.registerOn(bus.connection()));
    }

    // velmor-script's answer: its output, or "error: " and its message.
    QString script(const QStringList &arguments)
    {
        const auto result = bus.run(ScriptClient, arguments);
        // A successful set prints nothing. The tests therefore compare it with an empty string,
        // and a refusal shows up in the comparison with its whole message.
        return result.exitCode == 0 ? result.out : QStringLiteral("error: ") + result.err;
    }
    QString get(const VLFeed &feed, const QString &name)
    {
        // The item is looked up by its place, which is enough because each feed of this fixture
        // holds just one.
        return script({QStringLiteral("get"), scriptPathOfItem(feed, *feed.objectInItemsAtIndex(0)), name});
    }
    QString set(const VLFeed &feed, const QString &name, const QString &value)
    {
        return script({QStringLiteral("set"), scriptPathOfItem(feed, *feed.objectInItemsAtIndex(0)), name, value});
    }

    // Members are destroyed in reverse order: the service goes first, then the controller it asks
    // for, and the bus last. Keep the bus at the top and the service at the bottom.
    VLPrivateSessionBus bus;
    std::shared_ptr<VLLibrary> library;
    std::shared_ptr<VLFeed> podcast;
    std::shared_ptr<VLFeed> plain;
    std::unique_ptr<VLLibraryController> controller;
    VLScriptingService service{[this] { return controller.get(); }};
};

TEST_F(VLScriptItemPropertiesTest, TypedPropertiesFollowTheFeedsExtensions)
{
    // Only "explicit" reads true, and false writes "not set", never "clean".
    EXPECT_EQ(get(*podcast, QStringLiteral("ITunesExplicit")), QStringLiteral("false"));
    EXPECT_EQ(set(*podcast, QStringLiteral("ITunesExplicit"), QStringLiteral("false")), QString());
    // A get would answer false for "clean" as well as for "not set", so the flag is checked in the
    // model.
    EXPECT_EQ(podcast->objectInItemsAtIndex(0)->iTunesAttributes()->explicitFlag(), VLiTunesAttributes::ExplicitNotSet);
    EXPECT_EQ(set(*podcast, QStringLiteral("ITunesExplicit"), QStringLiteral("true")), QString());
    EXPECT_EQ(get(*podcast, QStringLiteral("ITunesExplicit")), QStringLiteral("true"));

    // The rows share one item per feed and run in order. The season 3 and the length 123 set here
    // are also what the refusals further down must leave unchanged.
    const struct
    {
        const char *name;
        // Chooses the feed with the extension. Season, episode, type and note are taken without
        // it, while author and explicit are ignored there.
        bool inPodcast;
        const char *property;
        const char *value;
        // What a get answers after the set. The set succeeds in every row, so an ignored value
        // shows only here: "Trailer" is accepted without an error, but differs in case from the
        // known type and still reads "full".
        const char *reads;
    } cases[] = {
        {"season without the extension", false, "ITunesSeason", "3", "3"},
        {"episode without the extension", false, "ITunesEpisode", "12", "12"},
        {"episode type compared exactly", false, "EpisodeType", "Trailer", "full"},
        {"bonus episode", false, "EpisodeType", "bonus", "bonus"},
        {"episode note", false, "EpisodeNote", "<p>Notes</p>", "<p>Notes</p>"},
        {"podcast author ignored", false, "ITunesAuthor", "Someone", ""},
        {"explicit ignored", false, "ITunesExplicit", "true", "false"},
        {"podcast author", true, "ITunesAuthor", "Someone", "Someone"},
        {"blocked", true, "ITunesBlocked", "true", "true"},
        {"duration", true, "ITunesDuration", "1:2:3", "1:2:3"},
        {"link", false, "LinkText", "https://example.com/a?b=c", "https://example.com/a?b=c"},
        {"no address clears", false, "CommentsText", "not an address", ""},
        {"enclosure length", false, "EnclosureLength", "123", "123"},
        {"appcast value ignored", false, "SparkleVersion", "2.0", ""},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const VLFeed &feed = testCase.inPodcast ? *podcast : *plain;
        EXPECT_EQ(set(feed, QLatin1String(testCase.property), QLatin1String(testCase.value)), QString());
        EXPECT_EQ(get(feed, QLatin1String(testCase.property)), QLatin1String(testCase.reads));
    }

    // Wrong types and refusals change nothing.
    const auto item = plain->objectInItemsAtIndex(0);
    EXPECT_EQ(set(*plain, QStringLiteral("EnclosureLength"), QStringLiteral("many")),
              QStringLiteral("error: EnclosureLength takes an integer."));
    EXPECT_EQ(set(*plain, QStringLiteral("EnclosureLength"), QStringLiteral("-1")),
              QStringLiteral("error: An enclosure length is not negative."));
    EXPECT_EQ(item->enclosure()->length(), 123u);
    // No file has been attached to this item, so there is no upload record that could be marked.
    EXPECT_EQ(set(*plain, QStringLiteral("UploadEnclosureFileNextTime"), QStringLiteral("true")),
              QStringLiteral("error: No enclosure upload."));
    // gdbus sends exactly the type it is given. <'4'> is a variant holding a string, while the
    // season is a number, so the service answers InvalidArgs and the season stays 3.
    const auto gdbus = bus.run(QStringLiteral("gdbus"),
                               {QStringLiteral("call"), QStringLiteral("--address"), bus.address, QStringLiteral("--dest"),
                                VLScriptingService::ServiceName, QStringLiteral("--object-path"),
                                scriptPathOfItem(*plain, *item), QStringLiteral("--method"),
                                QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                                QStringLiteral("com.kestrevane.Velmor.Item"), QStringLiteral("ITunesSeason"),
                                QStringLiteral("<'4'>")});
    EXPECT_TRUE(gdbus.err.contains(QStringLiteral("InvalidArgs"))) << gdbus.err.toStdString();
    EXPECT_EQ(item->iTunesAttributes()->season(), 3);

    // The item selected in the window's list.
    EXPECT_EQ(script({QStringLiteral("get"), QStringLiteral("app"), QStringLiteral("SelectedItem")}), QStringLiteral("/"));
    controller->sidebarController()->setSelectedFeed(plain);
    // The list takes the feed's items once it has arranged them.
    VLItemsArrayController *list = controller->libraryItemsController()->itemsArrayController();
    ASSERT_TRUE(list);
    ASSERT_TRUE(VLTest::waitUntil([&] { return list->arrangedObjects().size() == 1; }));
    list->setSelectionIndexes({0});
    EXPECT_EQ(script({QStringLiteral("get"), QStringLiteral("app"), QStringLiteral("SelectedItem")}),
              scriptPathOfItem(*plain, *item));

    // The feed's own addresses, and a date not yet given.
    const QString feedId = plain->libraryObjectIdentifier();
    // A feed can be named to the client by its bare identifier, hyphens included; the items above
    // were given by their full object path.
    EXPECT_EQ(script({QStringLiteral("set"), feedId, QStringLiteral("LinkText"), QStringLiteral("https://example.org/")}),
              QString());
    EXPECT_EQ(plain->link(), QUrl(QStringLiteral("https://example.org/")));
    EXPECT_EQ(script({QStringLiteral("get"), feedId, QStringLiteral("LinkText")}), QStringLiteral("https://example.org/"));
    EXPECT_EQ(script({QStringLiteral("get"), feedId, QStringLiteral("LastPublished")}), QString());
}

TEST_F(VLScriptItemPropertiesTest, AnAttachedMediaFileGivesTheEpisodesDurationAndType)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString tone = VLTestMedia::makeTone(folder, QStringLiteral("tone.mp3"));
    // Setting this one property creates the upload record, marks it for the next publishing, and
    // fills in the enclosure's type and length and the episode's duration. The checks below go
    // through these one by one.
    EXPECT_EQ(set(*podcast, QStringLiteral("EnclosureUploadFile"), tone), QString());
    const auto item = podcast->objectInItemsAtIndex(0);
    // Hours, minutes and seconds are written without padding, so a tone of three seconds reads
    // 0:0:3.
    EXPECT_EQ(get(*podcast, QStringLiteral("ITunesDuration")), QStringLiteral("0:0:3"));
    EXPECT_EQ(item->enclosure()->type(), QStringLiteral("audio/mpeg"));
    EXPECT_EQ(item->enclosure()->length(), quint64(QFileInfo(tone).size()));
    EXPECT_EQ(get(*podcast, QStringLiteral("UploadEnclosureFileNextTime")), QStringLiteral("true"));
    EXPECT_EQ(set(*podcast, QStringLiteral("UploadEnclosureFileNextTime"), QStringLiteral("false")), QString());
    // Clearing the mark keeps the record itself, which the next steps still need.
    EXPECT_FALSE(item->itemAttributes()->enclosureUpload()->uploadNextTime());

    // A file the upload no longer finds cannot be marked; removing the file keeps the enclosure.
    QFile::remove(tone);
    EXPECT_EQ(set(*podcast, QStringLiteral("UploadEnclosureFileNextTime"), QStringLiteral("true")),
              QStringLiteral("error: Enclosure upload file does not exist."));
    // The refused set left the false from before in place.
    EXPECT_EQ(get(*podcast, QStringLiteral("UploadEnclosureFileNextTime")), QStringLiteral("false"));
    EXPECT_EQ(set(*podcast, QStringLiteral("EnclosureUploadFile"), QString()), QString());
    EXPECT_FALSE(item->itemAttributes()->enclosureUpload());
    EXPECT_EQ(item->enclosure()->type(), QStringLiteral("audio/mpeg"));
}
