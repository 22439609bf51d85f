// Appcast items in the feed file: the enclosure's appcast attributes and the item's appcast elements
// written, read back and validated.

#include "VLTestSupport.h"

#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLSparkleSettings.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The appcast namespace. Tests bind this address to different prefixes, so a reader has to match
// on the address and not on the text before the colon.
const QString SparkleURI = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Gives null when the item has no enclosure or a plain one, because the cast looks at the object's
// real type. Apart from appcastDump, callers dereference the result at once and so need an item of
// a feed with the appcast extension on.
std::shared_ptr<VLSparkleItemEnclosure> sparkleEnclosure(const VLFeedItem &item)
{
    return std::dynamic_pointer_cast<VLSparkleItemEnclosure>(item.enclosure());
}

// Fills the enclosure that a new item already has instead of creating one. appcastFeed turns the
// extension on before it calls this and relies on that enclosure being an appcast one.
std::shared_ptr<VLFeedItem> addAppcastItem(VLFeed &feed, const QString &title, const QString &url)
{
    const auto item = VLFeedItem::initWithFeed(feed.sharedFeed());
    item->setTitle(title);
    // Inserting at the current count appends, so items().first() stays the item that was added
    // first.
    feed.insertObjectInItemsAtIndex(item, feed.countOfItems());
    item->enclosure()->setURL(QUrl(url));
    item->enclosure()->setLength(5242880);
    item->enclosure()->setType(QStringLiteral("application/octet-stream"));
    return item;
}

// The sample feed of most tests here. Its first item has a value in each appcast field, its second
// has empty strings in some of them. Tests that take items().first() count on the first item's
// values, such as minimum system version 10.13, delta from 1900 and the critical flag.
std::shared_ptr<VLFeed> appcastFeed()
{
    auto feed = VLLibraryObject::create<VLFeed>();
    // The golden file is compared byte for byte, so no date of the current run may get into the
    // feed.
    feed->feedAttributes()->setAutoUpdatePubDate(false);
    feed->feedAttributes()->setAutoUpdateLastBuildDate(false);
    // Has to come before the items: the code below dereferences their enclosures as appcast
    // enclosures without a null check.
    feed->setUseSparkleExtension(true);
    feed->setTitle(QStringLiteral("Example App Changelog"));
    feed->setLink(QUrl(QStringLiteral("https://example.com/app/")));
    feed->setDescriptionText(QStringLiteral("Most recent changes."));

    const auto full = addAppcastItem(*feed, QStringLiteral("Version 2.0"),
                                     QStringLiteral("https://example.com/app/App-2.0.tar.xz"));
    const auto enclosure = sparkleEnclosure(*full);
    enclosure->setVersion(QStringLiteral("2000"));
    enclosure->setShortVersionString(QStringLiteral("2.0"));
    enclosure->setDSASignature(
        QStringLiteral("MC0CFQCRm8ZSRtjkoy4Y0Fz3ox0jnB9/JAIUO+4rC0Ha4D2t3NV1zSFV5DCk+mc="));
    // Same text as the first Ed25519 vector of the signature tests. Here it is plain data that has
    // to survive writing and reading; it is not checked against a file.
    enclosure->setEdDSASignature(QStringLiteral(
        "5VZDAMNgrHKQhuLMgG6CioSHfx645dl02HPgZSJJAVVfuIIVkKM7rMYeOXAc+bRr0lv18FlbviRlUUFDjnoQCw=="));
    enclosure->setDeltaFrom(QStringLiteral("1900"));
    enclosure->setOperatingSystem(QStringLiteral("linux"));
    // The query contains an ampersand on purpose: it must be escaped in the XML and come back as a
    // single character when read.
    full->sparkleAttributes()->setReleaseNotesLink(
        QUrl(QStringLiteral("https://example.com/app/notes/2.0.html?a=1&b=2")));
    full->sparkleAttributes()->setMinimumSystemVersion(QStringLiteral("10.13"));
    full->sparkleAttributes()->setIsCriticalUpdate(true);

    // Empty values are no values: nothing of them reaches the file.
    const auto bare = addAppcastItem(*feed, QStringLiteral("Version 1.9"),
                                     QStringLiteral("https://example.com/app/App-1.9.tar.xz"));
    sparkleEnclosure(*bare)->setVersion(QStringLiteral(""));
    sparkleEnclosure(*bare)->setOperatingSystem(QStringLiteral(""));
    bare->sparkleAttributes()->setMinimumSystemVersion(QStringLiteral(""));
    return feed;
}

// Turns a feed into one line of text per item, with thirteen fields joined by a bar, so that two
// feeds or a feed and a literal can be compared in one step. A null string and an empty one look
// the same in it, and channel values such as the feed's title are not part of it.
QStringList appcastDump(const VLFeed &feed)
{
    QStringList lines;
    for (const auto &item : feed.items()) {
        const auto enclosure = sparkleEnclosure(*item);
        // An item without an appcast enclosure still gives a line, so line numbers keep matching
        // item positions and a lost enclosure shows up as a difference.
        if (!enclosure) {
            lines.append(QStringLiteral("plain enclosure"));
            continue;
        }
        const VLSparkleItemAttributes &attributes = *item->sparkleAttributes();
        // The order of the fields is what the expected strings in the tests below are built on.
        // For example, "7|||abc" is version 7, no short version, no DSA signature and EdDSA
        // signature abc. A field added here shifts those strings.
        lines.append(
            QStringList{item->title(), enclosure->url().toString(), QString::number(enclosure->length()),
                        enclosure->type(), enclosure->version(), enclosure->shortVersionString(),
                        enclosure->DSASignature(), enclosure->edDSASignature(), enclosure->deltaFrom(),
                        enclosure->operatingSystem(), attributes.releaseNotesLink().toString(),
                        attributes.minimumSystemVersion(),
                        attributes.isCriticalUpdate() ? QStringLiteral("critical") : QStringLiteral("-")}
                .join(u'|'));
    }
    return lines;
}

class VLSparkleAppcastTest : public ::testing::Test
{
protected:
    // The golden file holds the output under these two settings, so they must be in place before a
    // feed is written.
    void SetUp() override
    {
        VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("SuppressGeneratorTag"));
        VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("VLFormatXMLFiles"));
    }
    // The defaults and the undo manager are shared by the whole process. The keys are removed
    // rather than set to false so that later tests find them absent, and leftover undo steps would
    // make their canUndo() checks fail.
    void TearDown() override
    {
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("SuppressGeneratorTag"));
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLFormatXMLFiles"));
        VLLibraryManager::undoManager()->removeAllActions();
    }

    // Reads into a new feed on which the appcast extension has not been turned on. A failure is
    // recorded with EXPECT because ASSERT cannot be used in a function that returns a value; the
    // caller then still gets the feed, with whatever was read into it.
    static std::shared_ptr<VLFeed> readFeed(const QByteArray &data)
    {
        auto feed = VLLibraryObject::create<VLFeed>();
        VLError error;
        EXPECT_TRUE(VLFeedXMLReader::readFromData(*feed, data, &error)) << error.toString().toStdString();
        return feed;
    }

    // Writes to a temporary folder and returns the bytes of the file. The result is empty if the
    // file cannot be opened afterwards; a failed write is already reported here.
    static QByteArray writtenData(VLFeed &feed)
    {
        const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/appcast.xml");
        VLError error;
        EXPECT_TRUE(VLFeedXMLWriter::writeXMLToFile(feed, path, &error)) << error.toString().toStdString();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A one-item appcast whose channel binds the appcast namespace to the prefix.
    static QByteArray appcastWithItem(const QByteArray &itemXML, const QByteArray &prefix = "sparkle")
    {
        // The item's XML is pasted in as it is, so it has to be well formed and use the prefix
        // that is passed along. With "sp" the root declares xmlns:sp, and an attribute written as
        // sparkle:version would then have an undeclared prefix.
        return "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:" + prefix + "=\"" + SparkleURI.toUtf8() +
               "\"><channel><title>T</title><item><title>I</title>" + itemXML + "</item></channel></rss>";
    }
};

// Checks the same bytes in three ways: against the golden file, with xmllint, and by reading them
// back.
TEST_F(VLSparkleAppcastTest, TheWrittenAppcastMatchesItsGoldenFileAndReadsBack)
{
    const auto feed = appcastFeed();
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/appcast.xml");
    VLError error;
    ASSERT_TRUE(VLFeedXMLWriter::writeXMLToFile(*feed, path, &error)) << error.toString().toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray data = written.readAll();

    const QString goldenPath = QStringLiteral(VELMOR_FEEDXML_TEST_DATA "/appcast.xml");
    QFile golden(goldenPath);
    // With the variable set to 1 the golden file is replaced by the output of this run. The
    // comparison below then matches by construction, so a change has to be judged from the
    // difference in the golden file itself.
    if (qEnvironmentVariableIntValue("VELMOR_WRITE_GOLDEN_FILES") == 1) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(data);
        // A QFile that is still open cannot be opened again, and closing also flushes the new
        // contents before they are read below.
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << goldenPath.toStdString();
    EXPECT_EQ(data.toStdString(), golden.readAll().toStdString());
    // An empty complaint means that xmllint accepted the file.
    EXPECT_EQ(VLTest::xmllintComplaint(path), QString());
    // Compares dumps and not raw values: the second item's empty version is left out of the file
    // and comes back absent, which gives the same line.
    EXPECT_EQ(appcastDump(*readFeed(data)).join(u'\n').toStdString(),
              appcastDump(*feed).join(u'\n').toStdString());
}

TEST_F(VLSparkleAppcastTest, AttributesAndElementsUnderAnotherPrefixOfTheAppcastNamespaceAreRead)
{
    const auto feed =
        readFeed(appcastWithItem("<enclosure url=\"https://example.com/a.zip\" length=\"10\" "
                                 "type=\"application/zip\" sp:version=\"7\" "
                                 "sp:edSignature=\"abc\" sp:minimumSystemVersion=\"10.9\"/>"
                                 "<sp:releaseNotesLink>https://example.com/notes</sp:releaseNotesLink>"
                                 "<sp:tags><sp:criticalUpdate/></sp:tags>",
                                 "sp"));
    ASSERT_EQ(feed->countOfItems(), 1);
    // Nothing turned the extension on in the new feed, so reading the appcast content must have
    // done it.
    EXPECT_TRUE(feed->useSparkleExtension());
    // The minimum system version was given on the enclosure but belongs to the item, hence 10.9
    // next to last. The two gaps after abc are delta from and operating system. The critical flag
    // comes from the element inside tags.
    EXPECT_EQ(
        appcastDump(*feed).join(u'\n').toStdString(),
        "I|https://example.com/a.zip|10|application/zip|7|||abc|||https://example.com/notes|10.9|critical");
}

TEST_F(VLSparkleAppcastTest, ReadingTakesWhatIsThereAndLeavesTheRestEmpty)
{
    struct Case
    {
        // Printed when the comparison fails, since the expected strings alone do not tell which
        // rule was broken.
        const char *name;
        QByteArray item;
        QString expected;
    };
    const QList<Case> cases = {
        {"an empty attribute reads as empty, an absent one as none",
         "<enclosure url=\"https://e.com/a\" length=\"1\" type=\"a/b\" sparkle:version=\"\"/>",
         QStringLiteral("I|https://e.com/a|1|a/b|||||||||-")},
        {"tags without a critical update, a critical update directly under the item",
         "<enclosure url=\"https://e.com/a\" length=\"1\" "
         "type=\"a/b\"/><sparkle:tags/><sparkle:criticalUpdate/>",
         QStringLiteral("I|https://e.com/a|1|a/b|||||||||-")},
        {"line breaks in the release notes link, other appcast names",
         "<enclosure url=\"https://e.com/a\" length=\"1\" type=\"a/b\"/>"
         "<sparkle:releaseNotesLink>\nhttps://e.com/\nnotes\n</sparkle:releaseNotesLink>"
         "<sparkle:phasedRolloutInterval>86400</sparkle:phasedRolloutInterval>",
         QStringLiteral("I|https://e.com/a|1|a/b|||||||https://e.com/notes||-")},
        {"versions given as item elements",
         "<sparkle:version>300</sparkle:version><sparkle:shortVersionString>3.0</sparkle:shortVersionString>"
         "<enclosure url=\"https://e.com/a\" length=\"1\" type=\"a/b\"/>",
         QStringLiteral("I|https://e.com/a|1|a/b|300|3.0|||||||-")},
        {"the enclosure's own version wins over an item element",
         "<enclosure url=\"https://e.com/a\" length=\"1\" type=\"a/b\" sparkle:version=\"301\"/>"
         "<sparkle:version>300</sparkle:version>",
         QStringLiteral("I|https://e.com/a|1|a/b|301||||||||-")},
        {"a length that is no number or too large",
         "<enclosure url=\"https://e.com/a\" length=\"99999999999999999999999\" type=\"a/b\"/>",
         QStringLiteral("I|https://e.com/a|0|a/b|||||||||-")},
    };
    for (const Case &c : cases) {
        const auto feed = readFeed(appcastWithItem(c.item));
        EXPECT_EQ(appcastDump(*feed).join(u'\n').toStdString(), c.expected.toStdString()) << c.name;
    }

    // An empty value read is not written back.
    EXPECT_FALSE(writtenData(*readFeed(appcastWithItem(cases.first().item))).contains("sparkle:version"));

    // An address that is no URL leaves the item without an enclosure.
    EXPECT_TRUE(readFeed(appcastWithItem("<enclosure url=\"http://[::1\" length=\"x\" type=\"a/b\"/>"))
                    ->items()
                    .first()
                    ->enclosure()
                    ->url()
                    .isEmpty());
}

TEST_F(VLSparkleAppcastTest, ReadingTagsClearsTheFlagWithoutAnUndoStepAndSetsItPerCriticalUpdate)
{
    const auto feed = appcastFeed();
    const auto item = feed->items().first();
    VLUndoManager undoManager;
    // A new manager of its own for the item, so the steps left by building the feed cannot be
    // mistaken for steps of the reads below.
    item->setUndoManager(&undoManager);
    VLSparkleItemAttributes &attributes = *item->sparkleAttributes();
    // The fragment is parsed alone, so it has to declare the namespace itself.
    const auto parsed = VLTest::parsedXML("<sparkle:tags xmlns:sparkle=\"" + SparkleURI.toUtf8() + "\"/>");

    // appcastFeed set the flag to true. False afterwards shows that tags without a criticalUpdate
    // inside resets the flag instead of leaving the old value.
    attributes.readElementWithName(QStringLiteral("tags"), QString(), parsed.root);
    EXPECT_FALSE(attributes.isCriticalUpdate());
    EXPECT_FALSE(undoManager.canUndo());
    // An unchanged value leaves no step either; a changed one does.
    attributes.readElementWithName(QStringLiteral("minimumSystemVersion"), QStringLiteral("10.13"),
                                   parsed.root);
    EXPECT_FALSE(undoManager.canUndo());
    attributes.readElementWithName(QStringLiteral("minimumSystemVersion"), QStringLiteral("11"), parsed.root);
    EXPECT_TRUE(undoManager.canUndo());
    // The manager is a local declared after the feed and is destroyed before it, so the item must
    // let go of the pointer first.
    item->setUndoManager(nullptr);
}

TEST_F(VLSparkleAppcastTest, EnclosureSettersAreUndoableOnTheItemsUndoManagerAndSaveNothing)
{
    const auto feed = appcastFeed();
    const auto item = feed->items().first();
    VLUndoManager undoManager;
    item->setUndoManager(&undoManager);
    const auto enclosure = sparkleEnclosure(*item);
    // Taken before the first setter runs; each undo below has to lead back to exactly this state.
    const QStringList unchanged = appcastDump(*feed);
    // Building the feed may have left steps on the library's manager. Once it is empty, the check
    // after the loop shows that the enclosure's setters record on the item's manager and not on
    // this one.
    VLLibraryManager::undoManager()->removeAllActions();
    const QList<std::pair<std::function<void(const QString &)>, const char *>> setters = {
        {[&](const QString &v) { enclosure->setVersion(v); }, "Set Version"},
        {[&](const QString &v) { enclosure->setShortVersionString(v); }, "Set Short Version Name"},
        {[&](const QString &v) { enclosure->setDSASignature(v); }, "Set DSA Signature"},
        {[&](const QString &v) { enclosure->setEdDSASignature(v); }, "Set EdDSA Signature"},
        {[&](const QString &v) { enclosure->setDeltaFrom(v); }, "Set Delta From"},
        {[&](const QString &v) { enclosure->setOperatingSystem(v); }, "Set Operating System"},
    };
    // Each change is undone before the next one is made, so the action name read is that of the
    // setter just called and a setter that fails to restore its value shows in the final dump.
    for (const auto &[set, actionName] : setters) {
        set(QStringLiteral("changed"));
        EXPECT_EQ(undoManager.undoActionName(), QString::fromLatin1(actionName));
        undoManager.undo();
    }
    EXPECT_EQ(appcastDump(*feed), unchanged);
    EXPECT_FALSE(VLLibraryManager::undoManager()->canUndo());
    item->setUndoManager(nullptr);

    // Compared as a list, so the order of the values counts as well.
    EXPECT_EQ(VLSparkleItemEnclosure::operatingSystemValues(),
              (QStringList{QStringLiteral("macos"), QStringLiteral("windows"), QStringLiteral("linux")}));
    EXPECT_EQ(enclosure->valueForKey(QStringLiteral("deltaFrom")).toString(), QStringLiteral("1900"));
    // The capture has to exist before the lookup whose message it is to catch. An unknown key
    // gives an invalid value and a log line instead of a failure.
    VLLogCapture log;
    EXPECT_FALSE(enclosure->valueForKey(QStringLiteral("bogus")).isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("Key = bogus")));
}

// The reason of the missing DSA signature, or what else the enclosure's validation says.
QString validationOutcome(qint64 frameworkVersion, const QString &scheme, bool signed_, const char *keyFile)
{
    // Built anew for each call because the settings and the enclosure are changed below.
    const auto feed = appcastFeed();
    VLSparkleSettings &settings = *feed->feedAttributes()->sparkleSettings();
    settings.setFrameworkVersion(frameworkVersion);
    // Three states: "off" leaves automatic signing as it is in new settings, "missing" turns it on
    // with a path where no file exists, and "present" also creates that file. The text is wrapped
    // in QByteArray because comparing two char pointers would compare addresses.
    if (QByteArray(keyFile) != "off") {
        settings.setAutomaticallyGenerateDSASignatures(true);
        const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/dsa_priv.pem");
        if (QByteArray(keyFile) == "present") {
            QFile file(path);
            // Opening for writing creates an empty file. That is enough, as validation asks
            // whether the file is there and does not need a usable key.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        settings.setPrivateDSAKeyFilePath(path);
    }
    const auto enclosure = sparkleEnclosure(*feed->items().first());
    enclosure->setURL(QUrl(scheme + QStringLiteral("://example.com/app/App-2.0.tar.xz")));
    // Validation asks for a signature but does not verify it, so four characters will do. The null
    // string replaces the one appcastFeed has set.
    enclosure->setDSASignature(signed_ ? QStringLiteral("MC0C") : QString());
    VLValidationErrors errors;
    if (enclosure->isValid(&errors))
        return QStringLiteral("valid");
    const VLError error = VLValidation::errorForKey(errors, QStringLiteral("DSASignature"));
    // An error under another key is returned with the names of the keys, so the caller's
    // comparison fails and shows what was wrong.
    if (error.isNull())
        return QStringLiteral("invalid: ") + QStringList(errors.keys()).join(u',');
    EXPECT_EQ(error.domain(), QStringLiteral("Sparkle"));
    EXPECT_EQ(error.code(), 10001);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("No DSA Signature specified."));
    // The reason is what tells a missing key file from a missing signature; domain, code and
    // description are the same for both.
    return error.localizedFailureReason();
}

TEST_F(VLSparkleAppcastTest, FrameworkVersionOneNeedsADSASignatureUnlessTheEnclosureComesOverHTTPS)
{
    const QString missingKey = QStringLiteral("Velmor cannot generate a DSA signature because the private "
                                              "key file cannot be found. Specify the file "
                                              "in the feed's Sparkle Appcasting settings.");
    const QString needsSignature = QStringLiteral(
        "Sparkle 1.5 requires DSA signatures for enclosure files or that enclosures are delivered via SSL.");
    // Runs 3 x 2 x 2 x 3 = 36 combinations, of which three are invalid: version 1 over http
    // without a signature, once for each state of the key file. Only "missing" gets the text about
    // the key file; "off" and "present" get the general one.
    for (const qint64 version : {1, 2, 3}) {
        for (const char *scheme : {"https", "http"}) {
            for (const bool signed_ : {true, false}) {
                for (const char *keyFile : {"off", "missing", "present"}) {
                    QString expected = QStringLiteral("valid");
                    if (version == 1 && QByteArray(scheme) == "http" && !signed_)
                        expected = QByteArray(keyFile) == "missing" ? missingKey : needsSignature;
                    EXPECT_EQ(validationOutcome(version, QString::fromLatin1(scheme), signed_, keyFile),
                              expected)
                        << version << scheme << signed_ << keyFile;
                }
            }
        }
    }
}

TEST_F(VLSparkleAppcastTest, OnlyAppcastValuesWithoutEnclosureDetailsAreReportedUnderURL)
{
    const auto feed = appcastFeed();
    const auto item = feed->items().first();
    // Has a version but no address, length or type, which is the state the message below is about.
    auto enclosure = std::make_shared<VLSparkleItemEnclosure>();
    enclosure->setVersion(QStringLiteral("7"));
    item->setEnclosure(enclosure);
    VLValidationErrors errors;
    EXPECT_FALSE(item->isValid(errors));
    // Errors are nested: the item files its enclosure's errors under "enclosure", and the message
    // sits under "url" inside them.
    const VLError error = VLValidation::errorForKey(
        VLValidation::errorsForKey(errors, QStringLiteral("enclosure")), QStringLiteral("url"));
    EXPECT_EQ(error.domain(), QStringLiteral("Sparkle"));
    EXPECT_EQ(error.code(), 10001);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("No enclosure details specified."));
    EXPECT_EQ(error.localizedFailureReason(),
              QStringLiteral("Sparkle extensions are in use but no enclosure has been specified. Enter the "
                             "enclosure details of the download file."));
    // The item writer needs an address: no enclosure element.
    EXPECT_FALSE(writtenData(*feed).contains("sparkle:version=\"7\""));
}

TEST_F(VLSparkleAppcastTest, ReleaseNotesLinksMustBeWebAddresses)
{
    const auto feed = appcastFeed();
    VLSparkleItemAttributes &attributes = *feed->items().first()->sparkleAttributes();
    // No link at all is valid, since the link is optional. The upper-case scheme passes because
    // QUrl turns a scheme into lower case when it parses an address.
    const QList<std::pair<QString, bool>> cases = {
        {QString(), true},
        {QStringLiteral("http://example.com/notes"), true},
        {QStringLiteral("https://example.com/notes"), true},
        {QStringLiteral("ftp://example.com/notes"), false},
        {QStringLiteral("HTTP://example.com/notes"), true},
    };
    for (const auto &[link, valid] : cases) {
        attributes.setReleaseNotesLink(QUrl(link));
        // New for each link, so an error of the ftp case cannot be taken for one of the next.
        VLValidationErrors errors;
        EXPECT_EQ(attributes.isValid(errors), valid) << link.toStdString();
        if (valid)
            continue;
        const VLError error = VLValidation::errorForKey(errors, QStringLiteral("releaseNotesLink"));
        EXPECT_EQ(error.domain(), QStringLiteral("Sparkle"));
        EXPECT_EQ(error.code(), 10002);
        EXPECT_EQ(error.localizedDescription(),
                  QStringLiteral("Release Notes Link should be an http:// or https:// link."));
        EXPECT_EQ(error.localizedFailureReason(),
                  QStringLiteral(
                      "Release Notes Link should use the HTTP protocol and point to a web page where there "
                      "release notes can be found."));
    }
}

} // namespace
