// The sharing settings records, the sharing values of items, tweet lengths and the link marks of edited
// texts.

#include "VLMemoryKeychain.h"
#include "VLTestSupport.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"
#include "model/VLLibraryManager.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "servers/VLKeychainHelpers.h"
#include "weblogs/VLFeedItemSharing.h"
#include "weblogs/VLTemporaryLinks.h"
#include "weblogs/VLTweetText.h"
#include "weblogs/VLTwitterConnection.h"
#include "weblogs/VLTwitterSettings.h"
#include "weblogs/ui/VLTextEditLinks.h"

#include <QFile>
#include <QJsonDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The library has one undo manager for all records, so the tests here empty it to keep their steps
// from reaching into each other.
VLUndoManager &libraryUndoManager()
{
    return *VLLibraryManager::undoManager();
}

// The stored form as plistlib reads it back, as JSON.
QJsonObject storedForm(const VLTwitterSettings &settings)
{
    // Goes through a file and an independent plist reader, so the check covers the XML really
    // written and not just the map in memory.
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/settings.plist");
    VLError error;
    const QByteArray data = VLPropertyList::xmlData(
        VLLibraryObject::dictionaryForPropertyListSerialization(settings.propertyListRepresentation()), &error);
    QFile file(path);
    // An EXPECT and not an ASSERT, because a fatal assertion can be used only in a function that
    // returns void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    return QJsonDocument::fromJson(
               VLTest::runPython(QStringLiteral("import plistlib,sys,json\n"
                                                "print(json.dumps(plistlib.load(open(sys.argv[1],'rb'))))"),
                                 {path}))
        .object();
}

TEST(VLTwitterSettingsTest, StoredFormHoldsEveryKeyButTheShortenerKey)
{
    VLMemoryKeychain::installed().reset();
    const auto settings = VLLibraryObject::create<VLTwitterSettings>();
    settings->setSendUpdates(true);
    settings->setAccountIdentifier(QStringLiteral("4321"));
    settings->setShortenerUsername(QStringLiteral("bitlyuser"));
    settings->setShortenerAPIKey(QStringLiteral("R_key"));
    const QJsonObject stored = storedForm(*settings);
    const QStringList keys = stored.keys();
    // The keys come back sorted. The list is complete, so a new stored field makes this fail until
    // it is added; the shortener key must stay out.
    EXPECT_EQ(keys, QStringList({"accountIdentifier", "accountName", "includeImageURL", "libraryObjectAppVersion",
                                 "libraryObjectIdentifier", "sendUpdates", "shortenerUsername", "useURLShortener"}));
    EXPECT_EQ(stored.value("sendUpdates"), QJsonValue(true));
    EXPECT_EQ(stored.value("useURLShortener"), QJsonValue(false));
    // A property list has no null value, so a name that was never set is stored as this marker.
    EXPECT_EQ(stored.value("accountName").toString(), QStringLiteral("$VLNULL$"));
    EXPECT_EQ(stored.value("libraryObjectAppVersion").toInt(), 372);
    // The key was put into the secret store under the shortener's user name, which therefore had
    // to be set first.
    EXPECT_EQ(VLKeychainGenericPassword(QStringLiteral("Velmor bit.ly"), QStringLiteral("bitlyuser")),
              QStringLiteral("R_key"));

    // An older file's key moves to the secret store and out of the stored form.
    QVariantMap legacy = settings->propertyListRepresentation();
    // A different user name from the one above, so the key found below can only have come from
    // reading this map.
    legacy.insert(QStringLiteral("shortenerUsername"), QStringLiteral("olduser"));
    legacy.insert(QStringLiteral("shortenerAPIKey"), QStringLiteral("R_legacy"));
    const auto read = VLLibraryObject::initWithPropertyListRepresentation<VLTwitterSettings>(legacy);
    EXPECT_EQ(VLKeychainGenericPassword(QStringLiteral("Velmor bit.ly"), QStringLiteral("olduser")),
              QStringLiteral("R_legacy"));
    EXPECT_FALSE(read->propertyListRepresentation().contains(QStringLiteral("shortenerAPIKey")));
    // User name and key are both present here, but the shortener is still switched off, and that
    // alone keeps it from counting as configured.
    EXPECT_TRUE(read->isURLShortenerConfigured() == false);
    read->setUseURLShortener(true);
    EXPECT_TRUE(read->isURLShortenerConfigured());
}

TEST(VLTwitterSettingsTest, ShortenerSettersAreUndoableAndTheAccountIsAnIdentifier)
{
    VLMemoryKeychain::installed().reset();
    // Two accounts with a key each, so that changing the user name has a visible effect on the key
    // that is read.
    VLKeychainSetGenericPassword(QStringLiteral("Velmor bit.ly"), QStringLiteral("first"), QStringLiteral("K1"));
    VLKeychainSetGenericPassword(QStringLiteral("Velmor bit.ly"), QStringLiteral("second"), QStringLiteral("K2"));
    const auto settings = VLLibraryObject::create<VLTwitterSettings>();
    // A group left open by an earlier change of this turn would take in every step.
    VLTest::spinEventLoop(std::chrono::milliseconds(10));
    libraryUndoManager().removeAllActions();

    // Each change its own undo step, as edits in separate events are.
    const auto step = [](const std::function<void()> &change) {
        // Without a group of its own, a change could be merged with the ones before it, and one
        // undo would take back several.
        libraryUndoManager().beginUndoGrouping();
        change();
        libraryUndoManager().endUndoGrouping();
    };
    // The value is already false, so this must register nothing: an unchanged setting leaves no
    // step to undo.
    step([&] { settings->setUseURLShortener(false); });
    EXPECT_FALSE(libraryUndoManager().canUndo());
    step([&] { settings->setUseURLShortener(true); });
    step([&] { settings->setIncludeImageURL(true); });
    step([&] { settings->setShortenerUsername(QStringLiteral("first")); });
    // The key is never set on the record; it is looked up in the secret store by the user name.
    // Undoing the name therefore brings the matching key back as well.
    EXPECT_EQ(settings->shortenerAPIKey(), QStringLiteral("K1"));
    step([&] { settings->setShortenerUsername(QStringLiteral("second")); });
    EXPECT_EQ(settings->shortenerAPIKey(), QStringLiteral("K2"));
    EXPECT_EQ(libraryUndoManager().undoActionName(), QStringLiteral("Set bit.ly Account"));
    // Four steps are on the stack: the shortener switch, the images, "first" and "second". This
    // one goes back from "second" to "first", and each further undo uncovers the name of the step
    // below it.
    libraryUndoManager().undo();
    EXPECT_EQ(settings->shortenerUsername(), QStringLiteral("first"));
    EXPECT_EQ(settings->shortenerAPIKey(), QStringLiteral("K1"));
    libraryUndoManager().undo();
    EXPECT_EQ(libraryUndoManager().undoActionName(), QStringLiteral("Include Images in Tweets"));
    libraryUndoManager().undo();
    EXPECT_FALSE(settings->includeImageURL());
    EXPECT_EQ(libraryUndoManager().undoActionName(), QStringLiteral("Set Use bit.ly"));
    libraryUndoManager().undo();
    EXPECT_FALSE(settings->useURLShortener());
    // The undo steps above took the user name away again, and the copy further down needs one to
    // carry over.
    settings->setShortenerUsername(QStringLiteral("first"));

    EXPECT_FALSE(settings->canSendUpdates());
    settings->setAccountIdentifier(QStringLiteral(""));
    EXPECT_TRUE(settings->canSendUpdates());
    EXPECT_TRUE(settings->keychainIdentifier().isNull());
    settings->setAccountIdentifier(QStringLiteral("77"));
    // The service name is put before the identifier, which keeps accounts of different services
    // apart.
    EXPECT_EQ(settings->keychainIdentifier(), QStringLiteral("Twitter:77"));

    const auto copy = settings->copy();
    // A copy is a new library object: it takes over the values but not the identity.
    EXPECT_NE(copy->libraryObjectIdentifier(), settings->libraryObjectIdentifier());
    EXPECT_EQ(copy->accountIdentifier(), QStringLiteral("77"));
    EXPECT_EQ(copy->shortenerUsername(), QStringLiteral("first"));
    // Clears what these changes registered, since later tests use the same undo manager.
    libraryUndoManager().removeAllActions();
}

TEST(VLTwitterSettingsTest, KeyedArchivesReadTheBaseRecordUnderItsOldName)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/sharing.archive");
    // The archive is written from outside with the old class name, so reading it depends on
    // archivedClasses() mapping that name to the present base class.
    VLTest::runKeyedArchivePython(QStringLiteral("from keyed_archive import Obj, write\n"
                                                 "write(sys.argv[1], Obj('VLFeedAnnouncementSettings', "
                                                 "{'sendUpdates': True, 'accountName': 'peer', "
                                                 "'accountIdentifier': '4321'}))\n"),
                                  {path});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    VLError error;
    const auto record = std::dynamic_pointer_cast<VLFeedSharingSettings>(
        VLKeyedUnarchiver::unarchivedObject(file.readAll(), VLFeedSharingSettings::archivedClasses(), &error));
    ASSERT_TRUE(record) << error.toString().toStdString();
    // The old record has only the three base fields, so they are carried into new Twitter
    // settings. The service is not in the archive; it shows in the "Twitter:" prefix checked
    // below.
    const auto settings = VLTwitterSettings::settingsForArchivedRecord(record);
    EXPECT_TRUE(settings->sendUpdates());
    EXPECT_EQ(settings->accountName(), QStringLiteral("peer"));
    EXPECT_EQ(settings->keychainIdentifier(), QStringLiteral("Twitter:4321"));

    // Our own archive of the full record comes back with a new identifier and no key.
    settings->setShortenerUsername(QStringLiteral("user"));
    settings->setIncludeImageURL(true);
    const QByteArray archive = VLKeyedArchiver::archivedDataWithRootObject(settings, &error);
    const auto decoded = std::dynamic_pointer_cast<VLTwitterSettings>(
        VLKeyedUnarchiver::unarchivedObject(archive, VLFeedSharingSettings::archivedClasses(), &error));
    ASSERT_TRUE(decoded) << error.toString().toStdString();
    // Decoding makes a new library object, as copying does, so the same archive can be read more
    // than once without two records sharing an identifier.
    EXPECT_NE(decoded->libraryObjectIdentifier(), settings->libraryObjectIdentifier());
    EXPECT_EQ(decoded->shortenerUsername(), QStringLiteral("user"));
    EXPECT_TRUE(decoded->includeImageURL());
    // A record that already is a full one is returned as the same object and not converted into
    // another.
    EXPECT_EQ(VLTwitterSettings::settingsForArchivedRecord(decoded), decoded);
    libraryUndoManager().removeAllActions();
}

TEST(VLFeedItemSharingTest, LinksImagesAndDefaultText)
{
    const auto feed = VLLibraryObject::create<VLFeed>();
    feed->setLink(QUrl(QStringLiteral("https://example.org/")));
    const auto item = VLFeedItem::initWithFeed(feed);
    item->setTitle(QStringLiteral("Episode 1"));
    // The item has no link and no enclosure yet, so the feed's link is used. The next steps add
    // the better choices one at a time: the enclosure's URL comes before the feed's link, and the
    // item's own link before both.
    EXPECT_EQ(VLFeedItemSharing::linkForSharing(*item), QUrl(QStringLiteral("https://example.org/")));
    item->enclosure()->setURL(QUrl(QStringLiteral("https://cdn.example.org/e1.mp3")));
    EXPECT_EQ(VLFeedItemSharing::linkForSharing(*item), QUrl(QStringLiteral("https://cdn.example.org/e1.mp3")));
    item->setLink(QUrl(QStringLiteral("https://example.org/e1")));
    // The enclosure and the feed still count: the lesser choices stay in the list of all links
    // after the item has its own.
    EXPECT_EQ(VLFeedItemSharing::allLinksForSharing(*item).size(), 3);

    item->setDescriptionText(QStringLiteral("<p><img src=\"https://example.org/e1.jpg\"/></p>"));
    // The image is taken from the HTML of the description.
    EXPECT_EQ(VLFeedItemSharing::defaultThumbnailForSharing(*item), QUrl(QStringLiteral("https://example.org/e1.jpg")));
    EXPECT_EQ(VLFeedItemSharing::defaultLinkAndText(*item), QStringLiteral("Episode 1 https://example.org/e1"));
    // The option is read from the settings of the item's feed, so switching it on there changes
    // the text for the same item.
    feed->feedAttributes()->twitterSettings()->setIncludeImageURL(true);
    EXPECT_EQ(VLFeedItemSharing::defaultLinkAndText(*item),
              QStringLiteral("Episode 1 https://example.org/e1 https://example.org/e1.jpg"));
    // An image that is the sharing link itself is not repeated.
    item->setDescriptionText(QStringLiteral("<p><img src=\"https://example.org/e1\"/></p>"));
    EXPECT_EQ(VLFeedItemSharing::defaultLinkAndText(*item), QStringLiteral("Episode 1 https://example.org/e1"));
    libraryUndoManager().removeAllActions();
}

TEST(VLTweetTextTest, LinksAndLengths)
{
    // The lengths expected below depend on the service configuration, which an earlier test may
    // have changed.
    VLTwitterConnection::resetServiceConfiguration();
    const QString text = QStringLiteral("See https://example.org/a, then HTTP://Example.org/b!\nand more");
    // A link runs up to the next white space, so the comma and the exclamation mark belong to it,
    // and the line break ends the second one. The scheme is recognised in capitals too.
    EXPECT_EQ(VLTweetText::linksInText(text),
              QStringList({"https://example.org/a,", "HTTP://Example.org/b!"}));
    // The text has 62 characters, and its links take 22 and 21 of them, punctuation included.
    // Counting 21 for the https link and 20 for the http one gives 62 - 43 + 41 = 60.
    EXPECT_EQ(VLTweetText::lengthOfStringWithTwitterShortURLs(text),
              text.size() - QStringLiteral("https://example.org/a,").size() -
                  QStringLiteral("HTTP://Example.org/b!").size() + 21 + 20);
    EXPECT_TRUE(VLTweetText::linksInText(QStringLiteral("no links here")).isEmpty());
}

// The marked stretches of the document: (text, link, tool tip) each.
QList<QStringList> marksOf(QTextDocument &document)
{
    QList<QStringList> marks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A fragment is a stretch of text with one format, so neighbouring links with different
        // targets come out as separate marks. Links are never joined across paragraphs, as each
        // block is walked on its own.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                marks.append({it.fragment().text(), format.anchorHref(), format.toolTip()});
        }
    }
    return marks;
}

TEST(VLTemporaryLinksTest, MarkingPasses)
{
    struct Case
    {
        const char *text;
        // Empty where the text must stay without marks.
        QList<QStringList> marks;
    };
    const Case cases[] = {
        {"go HTTP://x.org now", {}},
        {"see (www.x.org) here", {{"www.x.org", "http://www.x.org", "http://www.x.org"}}},
        {"write a@b.c, soon", {{"a@b.c", "mailto:a@b.c", "Email a@b.c"}}},
        {"@ x and y@ z and @start", {}},
        {"at http://x.org/p?q=1 end", {{"http://x.org/p?q=1", "http://x.org/p?q=1", "http://x.org/p?q=1"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QTextDocument document(QString::fromUtf8(c.text));
        VLTemporaryLinks::checkForLinks(document);
        EXPECT_EQ(marksOf(document), c.marks);
    }
}

TEST(VLTemporaryLinksTest, DetectedMarksAreRenewedAndPastedLinksKept)
{
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("pasted and http://x.org"));
    QTextCursor cursor(edit.document());
    cursor.setPosition(0);
    // Selects the six characters of "pasted", from position 0 up to 6.
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    QTextCharFormat pasted;
    pasted.setAnchor(true);
    // The text of this link is not an address, so the detection could not restore it if a pass
    // removed it.
    pasted.setAnchorHref(QStringLiteral("https://pasted.example/"));
    cursor.mergeCharFormat(pasted);

    VLTextEditLinks::checkForLinks(edit);
    // The pasted link and the address that was found in the text.
    EXPECT_EQ(marksOf(*edit.document()).size(), 2);
    // The link's text changes: the old mark goes, the new link is found.
    QTextCursor end(edit.document());
    end.movePosition(QTextCursor::End);
    // Inserted text takes the format of what stands before it, so "/more" joins the old mark,
    // whose target is still the shorter address. The next pass has to replace that mark and not
    // just look for unmarked text.
    end.insertText(QStringLiteral("/more"));
    VLTextEditLinks::checkForLinks(edit);
    const QList<QStringList> marks = marksOf(*edit.document());
    ASSERT_EQ(marks.size(), 2);
    // The mark made by hand comes through both passes with its own target.
    EXPECT_EQ(marks.at(0).at(1), QStringLiteral("https://pasted.example/"));
    EXPECT_EQ(marks.at(1).at(1), QStringLiteral("http://x.org/more"));
    // Typing goes on without the link.
    edit.moveCursor(QTextCursor::End);
    // The cursor now stands right behind a link and would pass its format on to whatever is typed
    // next. The pass has to clear the link from the format for typing while the mark in the text
    // stays.
    VLTextEditLinks::checkForLinks(edit);
    EXPECT_FALSE(edit.currentCharFormat().isAnchor());
}

} // namespace
