/*
 * Checks the upload records from creation to saving: choosing a local file, deriving the name and
 * address on a server, marking for upload, storing, copying and archiving. The fixture gives the
 * tests a fresh library with one server at index 0 and a temporary folder of real files, since
 * most of the behaviour depends on what is on disk or in the library. The earlier tests use
 * records on their own or on a counting owner; the later ones attach them to items and feeds,
 * where back links decide who is saved and which undo manager is used. Saves are counted by
 * subclasses that override dataDidChange. User defaults, icon theme settings and undo managers
 * outlive a single statement, so the order of setting and clearing them matters.
 */
#include "../model/VLLibraryTestFixture.h"

#include "feedxml/VLMP3MediaFile.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLPropertyList.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLFeedImageUpload.h"
#include "publishing/VLFileUpload.h"
#include "publishing/VLImageUpload.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QImage>
#include <QJsonArray>

namespace {

// The text that stands for an absent value in the stored form. Tests look for it both in the
// dictionary and in the file as plistlib reads it.
const QString Null = QStringLiteral("$VLNULL$");
// With no value under this key the library counts as being in its default location; a path stored
// here makes it count as elsewhere, which silences the missing-file check.
const QString CustomLocationKey = QStringLiteral("VLCustomLibraryLocation");
// Whole seconds in UTC, because the stored text has the form 2024-03-09 10:11:12, with neither
// fraction nor zone. A time with milliseconds would not come back equal.
const QDateTime UploadDate(QDate(2024, 3, 9), QTime(10, 11, 12), Qt::UTC);

// A library object that counts the saves handed to it.
class CountingRecord : public VLLibraryObject
{
public:
    // Replaces the inherited handling instead of extending it, so a change only raises the count.
    void dataDidChange() override { ++saves; }
    int saves = 0;
};

// A plain upload record held by a counting record, as an item's record holds its uploads.
class OwnedUpload : public VLFileUpload
{
public:
    // Each upload makes its own owner, so its count starts at zero. The member is public so that
    // tests can read the count directly.
    std::shared_ptr<CountingRecord> owner = VLLibraryObject::create<CountingRecord>();

protected:
    // This is how the upload finds whom to notify: its setters for the mark and the upload date
    // end in dataDidChange of the record returned here.
    std::shared_ptr<VLLibraryObject> owningRecord() const override { return owner; }
};

// An item's record and a feed that count the saves handed to them.
class CountingItemRecord : public VLFeedItemAttributes
{
public:
    // Reached through the item's uploads: changing the mark of an enclosure, thumbnail or artwork
    // upload ends here once the record is set on the item.
    void dataDidChange() override { ++saves; }
    int saves = 0;

private:
    friend class VLLibraryObject;
};

class CountingFeed : public VLFeed
{
public:
    // Reached from the channel image's upload, whose owner is the feed and not an item's record.
    void dataDidChange() override { ++saves; }
    int saves = 0;

private:
    friend class VLLibraryObject;
};

// Every upload class, for the cases that hold for the whole family.
std::vector<std::shared_ptr<VLFileUpload>> oneOfEachClass(const QString &path)
{
    // The elements share the base pointer type but differ in their dynamic class, so loops over
    // them exercise the virtual className and copy. uploadWithPath leaves each record marked for
    // upload, which the copy test relies on.
    return {VLFileUpload::uploadWithPath<VLFileUpload>(path),
            VLFileUpload::uploadWithPath<VLEnclosureUpload>(path),
            VLFileUpload::uploadWithPath<VLImageUpload>(path),
            VLFileUpload::uploadWithPath<VLFeedImageUpload>(path),
            VLFileUpload::uploadWithPath<VLMediaThumbnailImageUpload>(path),
            VLFileUpload::uploadWithPath<VLiTunesImageUpload>(path)};
}

// Full encoding makes a space show as %20, so expected addresses can be written exactly. The
// std::string lets a failing comparison print readable text.
std::string text(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded).toStdString();
}

// Takes the record through the same serialization step as a library file. Absent values therefore
// appear as the null text, and the identifier is included.
QVariantMap storedForm(const VLFileUpload &upload)
{
    return VLLibraryObject::dictionaryForPropertyListSerialization(upload.propertyListRepresentation());
}

// The stored form without the identifier, which copies do not share.
QVariantMap storedFormWithoutIdentifier(const VLFileUpload &upload)
{
    QVariantMap dictionary = storedForm(upload);
    dictionary.remove(VLLibraryObject::LibraryObjectIdentifierKey);
    return dictionary;
}

class VLFileUploadTests : public VLLibraryTestFixture
{
protected:
    // Runs once, before the first test of the suite, so the classes are registered by the time any
    // test reads a keyed archive.
    static void SetUpTestSuite() { VLFeedItem::registerArchivedClasses(); }

    void SetUp() override
    {
        // The base set-up has to come first, because the library, the managers and the defaults
        // used below belong to it.
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(false);
        m_server = makeServer(QStringLiteral("Studio"));
        m_server->setWebAddress(QUrl(QStringLiteral("https://cdn.example.com/site/")));
        // A stored server is found again by looking up its identifier in the library, so the
        // server must be inserted and not merely exist. One archive test later removes it by this
        // index.
        m_library->insertObjectInServersAtIndex(m_server, 0);
        // Drops whatever the set-up registered, so a later canUndo on the application-wide manager
        // reports only what the test itself did.
        undoManager().removeAllActions();
        m_files = VLTest::makeTemporaryFolder();
    }

    // The default contents are not real audio. Most tests need only an existing file with a given
    // name; passing a picture's name gives a file that exists but cannot be read as an image.
    QString makeFile(const QString &name, const QByteArray &contents = "audio")
    {
        const QString path = m_files + u'/' + name;
        writeFile(path, contents);
        return path;
    }

    // Writes a real image whose pixel size the upload can read. QImage::save picks the format from
    // the suffix, so the extension must be one that Qt can write, and .bmp really yields a BMP
    // file.
    QString makePicture(const QString &name, int width, int height)
    {
        const QString path = m_files + u'/' + name;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // A non-fatal check, since the fatal ASSERT macros cannot be used in a function that
        // returns a value. The path is returned even when saving failed.
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }

    // The record's stored form written as a library file and read back by plistlib.
    QJsonObject writtenAndReadWithPlistlib(const VLFileUpload &upload)
    {
        // The name is fixed, so each call replaces the file of the one before. The first
        // property-list test reads this same file again after calling the helper.
        const QString path = m_files + QStringLiteral("/upload.plist");
        VLError error;
        const QByteArray data = VLPropertyList::binaryData(storedForm(upload), &error);
        EXPECT_TRUE(VLPropertyList::writeDataAtomically(data, path, &error))
            << error.toString().toStdString();
        // Reading with Python gives a second opinion on the file, independent of the code that
        // wrote it.
        return VLTest::readPropertyListWithPython(path);
    }

    template <typename T>
    std::shared_ptr<T> archivedAndRead(const std::shared_ptr<T> &upload, QByteArray *archive = nullptr)
    {
        // Returns null when the archive cannot be read or holds an object that is not a T, so
        // callers assert the result before using it.
        VLError error;
        const QByteArray data = VLKeyedArchiver::archivedDataWithRootObject(upload, &error);
        EXPECT_FALSE(data.isEmpty()) << error.toString().toStdString();
        if (archive)
            *archive = data;
        // Admits the whole family and not just T. A record that comes back as the wrong class then
        // shows up as a failed cast, or as a different className when T is the base class.
        const QSet<QString> classes{VLFileUpload::ClassName,
                                    VLEnclosureUpload::ClassName,
                                    VLImageUpload::ClassName,
                                    VLFeedImageUpload::ClassName,
                                    VLMediaThumbnailImageUpload::ClassName,
                                    VLiTunesImageUpload::ClassName};
        const VLCodingPointer object = VLKeyedUnarchiver::unarchivedObject(data, classes, &error);
        EXPECT_TRUE(object) << error.toString().toStdString();
        return std::dynamic_pointer_cast<T>(object);
    }

    // The library installed as the current one, kept here so that tests can take servers out of
    // it.
    std::shared_ptr<VLLibrary> m_library;
    // Held by the fixture as well as by the library, so it stays alive after being removed or
    // after the library is closed. Tests can then tell a failed lookup from a destroyed server.
    std::shared_ptr<VLServer> m_server;
    QString m_files;
};

// --- Property-list form

TEST_F(VLFileUploadTests, PropertyListHoldsEveryKeyAndReadsBackTheSameRecord)
{
    // The factory also derives the name on the server from the local one: Episode 1.mp3 becomes
    // episode-1.mp3, in lower case with a hyphen for the space.
    auto upload = VLEnclosureUpload::enclosureUploadForFile(makeFile(QStringLiteral("Episode 1.mp3")));
    upload->setServer(m_server);
    upload->setServerPath(QStringLiteral("media/2024"));
    upload->setDateLastUploaded(UploadDate);
    upload->setItemGUID(QStringLiteral("tag:example.com,2024:1"));

    const QJsonObject read = writtenAndReadWithPlistlib(*upload);
    // QJsonObject returns its keys sorted, so this list must stay in alphabetical order. It is
    // exact: a new stored key has to be added here. The item's GUID is there because this is an
    // enclosure upload.
    EXPECT_EQ(read.keys(), (QStringList{"aliasData", "dateLastUploaded", "itemGUID", "lastKnownFilename",
                                        "libraryObjectAppVersion", "libraryObjectIdentifier", "server",
                                        "serverFilename", "serverPath", "uploadNextTime"}));
    EXPECT_EQ(read["libraryObjectIdentifier"].toString(), upload->libraryObjectIdentifier());
    EXPECT_EQ(read["libraryObjectAppVersion"].toInteger(), 372);
    // Made here: no bookmark, since this platform has none.
    EXPECT_EQ(read["aliasData"].toString(), Null);
    EXPECT_EQ(read["lastKnownFilename"].toString(), upload->localFilename());
    EXPECT_EQ(read["serverFilename"].toString(), QStringLiteral("episode-1.mp3"));
    EXPECT_EQ(read["serverPath"].toString(), QStringLiteral("media/2024"));
    EXPECT_EQ(read["dateLastUploaded"].toString(), QStringLiteral("2024-03-09 10:11:12"));
    // A number, not a boolean.
    EXPECT_TRUE(read["uploadNextTime"].isDouble());
    EXPECT_EQ(read["uploadNextTime"].toInteger(), 1);
    EXPECT_EQ(read["server"].toString(), m_server->libraryObjectIdentifier());
    EXPECT_EQ(read["itemGUID"].toString(), QStringLiteral("tag:example.com,2024:1"));

    VLError error;
    const auto dictionary = VLLibraryObject::dictionaryFromPropertyListFileAtURL(
        QUrl::fromLocalFile(m_files + QStringLiteral("/upload.plist")), &error);
    ASSERT_TRUE(dictionary) << error.toString().toStdString();
    const auto restored = VLLibraryObject::initWithPropertyListRepresentation<VLEnclosureUpload>(*dictionary);
    // The identifier is part of the comparison: restoring keeps the record's identity, whereas
    // copy gives a new one.
    EXPECT_EQ(storedForm(*restored), storedForm(*upload));
    // Compares pointers, so restoring must yield the library's own server object and not an equal
    // second one.
    EXPECT_EQ(restored->server(), m_server);
    EXPECT_TRUE(restored->localFileExists());
}

TEST_F(VLFileUploadTests, MissingValuesAreStoredAsNullAndTheMarkAsZero)
{
    // A bare record with no file, server or date, so the file shows what each field stores when
    // nothing was ever set.
    const auto upload = VLLibraryObject::create<VLFileUpload>();
    const QJsonObject read = writtenAndReadWithPlistlib(*upload);
    for (const char *key :
         {"aliasData", "lastKnownFilename", "serverFilename", "serverPath", "dateLastUploaded", "server"})
        EXPECT_EQ(read[key].toString(), Null) << key;
    EXPECT_EQ(read["uploadNextTime"].toInteger(), 0);
    EXPECT_EQ(upload->localFilename(), QStringLiteral(""));
    // QString distinguishes null from empty. A missing filename is stored as the null text but
    // read from the record as an empty string that is not null.
    EXPECT_FALSE(upload->localFilename().isNull());
    EXPECT_FALSE(upload->localFileExists());
}

TEST_F(VLFileUploadTests, RestoringKeepsTheStoredMarkAndAliasDataWithoutSaving)
{
    // The length is given because the bytes contain a zero: 4 for "book", 1 for the zero and 19
    // for the rest make 24. Without it the array would end after "book", and the test would not
    // notice binary data being cut.
    const QByteArray bookmark("book\0mark from elsewhere", 24);
    OwnedUpload upload;
    // Choosing a file through setLocalFilename drops the alias data and the upload date and saves
    // nothing by itself worth keeping here, so restoring must show none of those effects. The date
    // is passed as a QDateTime, not as its stored text, and the unknown key must do no harm.
    upload.setValuesFromPropertyListRepresentation({{"aliasData", bookmark},
                                                    {"lastKnownFilename", "/Users/someone/Music/show.mp3"},
                                                    {"uploadNextTime", qint64(1)},
                                                    {"dateLastUploaded", UploadDate},
                                                    {"unknownKey", "ignored"}});
    EXPECT_EQ(upload.aliasData(), bookmark);
    EXPECT_TRUE(upload.uploadNextTime());
    EXPECT_EQ(upload.dateLastUploaded(), UploadDate);
    EXPECT_EQ(upload.localFilename(), QStringLiteral("/Users/someone/Music/show.mp3"));
    // The mark and the date do save when changed through their setters. Reading a record from disk
    // must not, or opening a library would already write to it.
    EXPECT_EQ(upload.owner->saves, 0);
    EXPECT_EQ(upload.propertyListRepresentation().value("aliasData"), QVariant(bookmark));
}

TEST_F(VLFileUploadTests, ServerIsRestoredOnlyFromTheIdentifierOfAServerOfTheLibrary)
{
    // The last column says whether a server is expected. The dictionary case holds a valid
    // identifier one level down, to show that only a plain identifier text is looked up.
    const struct
    {
        const char *name;
        QVariant stored;
        bool found;
    } cases[] = {
        {"known identifier", m_server->libraryObjectIdentifier(), true},
        {"unknown identifier", QStringLiteral("0F000000-0000-4000-8000-00000000000F"), false},
        {"empty string", QStringLiteral(""), false},
        {"null", Null, false},
        {"number", qint64(7), false},
        {"dictionary", QVariantMap{{"libraryObjectIdentifier", m_server->libraryObjectIdentifier()}}, false},
    };
    for (const auto &testCase : cases) {
        // The value first goes through the reading counterpart of the serialization step, so the
        // null text is handled as it would be when coming from a file.
        const auto upload = VLLibraryObject::initWithPropertyListRepresentation<VLFileUpload>(
            VLLibraryObject::dictionaryFromPropertyListSerialization({{"server", testCase.stored}}));
        EXPECT_EQ(upload->server() != nullptr, testCase.found) << testCase.name;
        // A value that found no server is not carried along: writing the record again stores the
        // null text in its place.
        EXPECT_EQ(storedForm(*upload).value("server"), testCase.found ? testCase.stored : QVariant(Null))
            << testCase.name;
    }

    // The fixture still holds the server, so a failure to find it now comes from the lookup going
    // through the manager's current library.
    manager().setLibrary(nullptr);
    const auto upload = VLLibraryObject::initWithPropertyListRepresentation<VLFileUpload>(
        {{"server", m_server->libraryObjectIdentifier()}});
    EXPECT_FALSE(upload->server()) << "without an open library";
}

TEST_F(VLFileUploadTests, MaxImageSizeIsWrittenInTheSizeTextForm)
{
    // One table serves both directions: each text must be produced from its size and read back to
    // the same size. Fractions are kept, and whole numbers are written without a decimal point.
    const struct
    {
        QSizeF size;
        const char *text;
    } written[] = {
        {QSizeF(144, 400), "{144, 400}"},
        {QSizeF(0, 0), "{0, 0}"},
        {QSizeF(1400.5, 0.25), "{1400.5, 0.25}"},
    };
    for (const auto &testCase : written) {
        EXPECT_EQ(VLImageUpload::stringFromSize(testCase.size), QString::fromUtf8(testCase.text));
        EXPECT_EQ(VLImageUpload::sizeFromString(QString::fromUtf8(testCase.text)), testCase.size);
    }
    // Covers missing braces, one or three numbers, words, a negative and an infinite side. They
    // all read as zero by zero, the same value as "{0, 0}", so a caller cannot tell unreadable
    // text from a stored zero size.
    for (const char *unreadable : {"", "144, 400", "{144}", "{a, b}", "{-1, 5}", "{inf, 5}", "{1, 2, 3}"})
        EXPECT_EQ(VLImageUpload::sizeFromString(QString::fromUtf8(unreadable)), QSizeF(0, 0)) << unreadable;
    // Reading is more lenient than writing: outer and inner spaces are skipped and exponents
    // accepted, so 1e2 gives 100.
    EXPECT_EQ(VLImageUpload::sizeFromString(QStringLiteral(" { 72 ,1e2 } ")), QSizeF(72, 100));

    const auto image = VLFileUpload::uploadWithPath<VLFeedImageUpload>(makePicture("logo.png", 10, 10));
    const QJsonObject read = writtenAndReadWithPlistlib(*image);
    // The picture is 10 by 10 and the stored maximum is still 144 by 400: the field holds the
    // limit of the class, not the size of the file.
    EXPECT_EQ(read["maxImageSize"].toString(), QStringLiteral("{144, 400}"));
    EXPECT_EQ(read["imageSizeMode"].toInteger(), VLImageUpload::ScaledToFit);

    // Artwork keeps no maximum of its own: it stores the dimension setting it works with.
    VLUserDefaults::standardUserDefaults().setObject(1400, VLiTunesImageUpload::PodcastArtworkDimensionKey);
    const auto artwork = VLFileUpload::uploadWithPath<VLiTunesImageUpload>(makePicture("cover.png", 10, 10));
    // The single number in the setting gives both sides of the square, hence 1400 by 1400.
    EXPECT_EQ(storedForm(*artwork).value("maxImageSize").toString(), QStringLiteral("{1400, 1400}"));
    // The setting is shared by all artwork uploads, so it is taken out again before anything else
    // reads it.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(
        VLiTunesImageUpload::PodcastArtworkDimensionKey);

    // A record stored without a maximum size has none, whatever its class's default.
    QVariantMap stored = storedForm(*image);
    // Only the size is removed. The mode stays in the dictionary, so the checks below separate a
    // missing key from one that was stored.
    stored.remove("maxImageSize");
    const auto restored = VLLibraryObject::initWithPropertyListRepresentation<VLFeedImageUpload>(stored);
    EXPECT_EQ(restored->maxImageSize(), QSizeF(0, 0));
    EXPECT_EQ(restored->imageSizeMode(), VLImageUpload::ScaledToFit);
}

// --- Copies and keyed archives

TEST_F(VLFileUploadTests, CopiesAreIndependentRecordsOfTheSameClass)
{
    // The file holds no picture data, so the image classes are also copied with a file whose size
    // cannot be read.
    for (const auto &upload : oneOfEachClass(makeFile("cover.png"))) {
        upload->setServer(m_server);
        upload->setServerPath(QStringLiteral("images"));
        upload->setDateLastUploaded(UploadDate);
        const auto copy = upload->copy();
        const std::string name = upload->className().toStdString();
        EXPECT_EQ(copy->className(), upload->className()) << name;
        EXPECT_NE(copy->libraryObjectIdentifier(), upload->libraryObjectIdentifier()) << name;
        EXPECT_EQ(storedFormWithoutIdentifier(*copy), storedFormWithoutIdentifier(*upload)) << name;

        // These changes come after the comparison above and touch the copy only. If the two shared
        // state, the original would lose its folder or its mark.
        copy->setServerPath(QStringLiteral("elsewhere"));
        copy->setUploadNextTime(false);
        EXPECT_EQ(upload->serverPath(), QStringLiteral("images")) << name;
        EXPECT_TRUE(upload->uploadNextTime()) << name;
    }
}

TEST_F(VLFileUploadTests, ACopiedChannelImageGetsACopyOfItsUploadPointingAtIt)
{
    auto image = std::make_shared<VLFeedImage>();
    image->setImageUpload(VLFileUpload::uploadWithPath<VLFeedImageUpload>(makePicture("logo.png", 50, 50)));
    // Setting the upload on the image also sets the link back. The upload needs it to find the
    // image it belongs to.
    EXPECT_EQ(image->imageUpload()->feedImage(), image);

    const std::shared_ptr<VLFeedImage> copy = image->copy();
    ASSERT_TRUE(copy->imageUpload());
    EXPECT_NE(copy->imageUpload(), image->imageUpload());
    // The back link must name the copy. Copying the field as it stands would leave the new upload
    // tied to the original image.
    EXPECT_EQ(copy->imageUpload()->feedImage(), copy);
    EXPECT_EQ(copy->imageUpload()->localFilename(), image->imageUpload()->localFilename());

    // Holds the upload beyond its removal, so that the cleared back link can still be read from
    // it.
    const auto detached = image->imageUpload();
    image->setImageUpload(nullptr);
    EXPECT_FALSE(detached->feedImage());
}

TEST_F(VLFileUploadTests, KeyedArchiveKeepsClassFieldsAndServer)
{
    // Archived as its concrete class, so the helper's cast checks that it comes back as a channel
    // image upload and not as a plain record.
    auto upload = VLImageUpload::imageUploadForFile<VLFeedImageUpload>(makePicture("wide.png", 300, 200));
    upload->setServer(m_server);
    upload->setServerPath(QStringLiteral("images"));
    upload->setDateLastUploaded(UploadDate);
    // Must follow the factory call, because choosing a file clears the alias data.
    upload->setAliasData(QByteArray("kept", 4));

    QByteArray archive;
    const auto read = archivedAndRead(upload, &archive);
    ASSERT_TRUE(read);
    EXPECT_EQ(storedForm(*read), storedForm(*upload));
    EXPECT_EQ(read->server(), m_server);
    EXPECT_EQ(read->maxImageSize(), QSizeF(144, 400));

    // Other installations find the class chains they expect, the server archived as a server record.
    const QString path = m_files + QStringLiteral("/upload.archive");
    writeFile(path, archive);
    // A keyed archive is itself a property list. Its $objects array has an entry for each class
    // used, whose $classes names the chain from the class up to its root. The script prints those
    // chains as JSON, with no knowledge of the types here.
    const QByteArray chains =
        VLTest::runPython(QStringLiteral("import json,plistlib,sys\n"
                                         "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                                         "print(json.dumps([o['$classes'] for o in d['$objects'] "
                                         "if isinstance(o,dict) and '$classes' in o]))"),
                          {path});
    const QJsonArray classes = QJsonDocument::fromJson(chains).array();
    EXPECT_TRUE(classes.contains(
        QJsonArray{"VLFeedImageUpload", "VLImageUpload", "VLFileUpload", "VLLibraryObject", "NSObject"}))
        << chains.constData();
    EXPECT_TRUE(classes.contains(QJsonArray{"VLFTPServer", "VLServer", "VLLibraryObject", "NSObject"}))
        << chains.constData();

    // An archive never makes a server: one the library does not have reads as none.
    m_library->removeObjectFromServersAtIndex(0);
    // The upload still refers to the removed server, so the archive does contain one. Reading
    // looks for it in the library, finds none and leaves the field empty.
    const auto withoutServer = archivedAndRead(upload);
    ASSERT_TRUE(withoutServer);
    EXPECT_FALSE(withoutServer->server());
}

TEST_F(VLFileUploadTests, EveryClassComesBackFromAKeyedArchiveAsItself)
{
    // The elements are base pointers, so the helper's cast succeeds for any class of the family.
    // The className check is what catches a record that came back as something else.
    for (const auto &upload : oneOfEachClass(makeFile("notes.pdf"))) {
        const auto read = archivedAndRead(upload);
        ASSERT_TRUE(read) << upload->className().toStdString();
        EXPECT_EQ(read->className(), upload->className());
        EXPECT_EQ(storedForm(*read), storedForm(*upload)) << upload->className().toStdString();
    }
}

// --- Local file, validity and saving

TEST_F(VLFileUploadTests, MissingFileMarkedForUploadIsInvalidOnlyInTheDefaultLocation)
{
    const QString path = makeFile("Episode 2.mp3");
    const auto upload = VLFileUpload::uploadWithPath<VLFileUpload>(path);
    // Puts the library in its default location, the only place where a missing file counts as an
    // error. The assertion below stops the test if that did not take effect.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(CustomLocationKey);
    ASSERT_TRUE(manager().libraryIsInDefaultLocation());

    VLValidationErrors errors;
    EXPECT_TRUE(upload->localFileExists());
    EXPECT_TRUE(upload->isValid(errors));

    // The same record is asked again after the file is gone, so the file's existence is looked up
    // at each call and not remembered.
    QFile::remove(path);
    EXPECT_FALSE(upload->localFileExists());
    EXPECT_FALSE(upload->isValid(errors));
    const VLError error = VLValidation::errorForKey(errors, QStringLiteral("localFilename"));
    // The earlier successful check used the same collection, so exactly one entry also shows that
    // it had added nothing.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(error.domain(), QStringLiteral("File Upload"));
    EXPECT_EQ(error.code(), 10001);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("The file to be uploaded cannot be found."));
    EXPECT_EQ(
        error.localizedFailureReason(),
        QStringLiteral("The file \"%1\" cannot be found. Choose a new file to upload or remove the upload.")
            .arg(path));

    // A fresh collection, since the first already holds an error. It serves both following cases:
    // a missing file that is not marked, and one that is marked in a library stored elsewhere.
    VLValidationErrors untouched;
    upload->setUploadNextTime(false);
    EXPECT_TRUE(upload->isValid(untouched));
    upload->setUploadNextTime(true);
    VLUserDefaults::standardUserDefaults().setObject(packagePath(), CustomLocationKey);
    EXPECT_TRUE(upload->isValid(untouched)) << "a library elsewhere never reports missing files";
    EXPECT_TRUE(untouched.isEmpty());
}

TEST_F(VLFileUploadTests, ChoosingAFileStartsTheRecordOverAndAnEmptyPathKeepsIt)
{
    OwnedUpload upload;
    // The date and the alias data are set first so that there is something for the new file to
    // clear.
    upload.setDateLastUploaded(UploadDate);
    upload.setAliasData(QByteArray("bookmark of the file chosen elsewhere", 37));
    // A new file resets everything tied to the old one: the server name is derived again, the
    // upload date and alias data are dropped, and the record is marked for upload.
    upload.setLocalFilename(makeFile("Episode 3.m4a"));
    EXPECT_EQ(upload.serverFilename(), QStringLiteral("episode-3.m4a"));
    EXPECT_FALSE(upload.dateLastUploaded().isValid());
    EXPECT_TRUE(upload.uploadNextTime());
    EXPECT_TRUE(upload.aliasData().isNull()) << "the old bookmark names another file";

    const QString chosen = upload.localFilename();
    // An empty path is ignored as a whole: the file, its server name and the cleared alias data
    // stay as they were.
    upload.setLocalFilename(QString());
    EXPECT_EQ(upload.localFilename(), chosen);
    EXPECT_TRUE(upload.aliasData().isNull());
    EXPECT_EQ(upload.serverFilename(), QStringLiteral("episode-3.m4a"));
}

TEST_F(VLFileUploadTests, DisplayNameAndDateFollowTheLocalFile)
{
    const QString path = makeFile("Episode 4.mp3");
    const auto upload = VLFileUpload::fileUploadWithPath(path);
    EXPECT_EQ(upload->className(), VLFileUpload::ClassName);
    EXPECT_EQ(upload->displayName(), QStringLiteral("Episode 4.mp3"));
    EXPECT_EQ(upload->dateFileModified(), QFileInfo(path).lastModified().toUTC());

    QFile::remove(path);
    // The suffix appears as soon as the file is gone, because the name is composed from the
    // current state of the disk.
    EXPECT_EQ(upload->displayName(), QStringLiteral("Episode 4.mp3 - File Not Found"));
    EXPECT_FALSE(upload->dateFileModified().isValid());
    // With no filename at all, the note stands alone without the dash.
    EXPECT_EQ(VLLibraryObject::create<VLFileUpload>()->displayName(), QStringLiteral("File Not Found"));
}

TEST_F(VLFileUploadTests, IconIsTheThemesIconForTheFilesTypeElseForItsKind)
{
    // A theme with an icon for PNG pictures and one for audio of any kind.
    const QString themes = m_files + QStringLiteral("/icons");
    // Qt accepts a folder as an icon theme when it holds an index.theme that lists its icon
    // directories. The folder has to exist before makePicture runs, since saving an image creates
    // no folders.
    const QString theme = themes + QStringLiteral("/velmor-test");
    QDir().mkpath(theme + QStringLiteral("/16x16"));
    writeFile(theme + QStringLiteral("/index.theme"),
              "[Icon Theme]\nName=velmor-test\nDirectories=16x16\n\n[16x16]\nSize=16\n");
    for (const char *name : {"image-png", "audio-x-generic"})
        makePicture(QStringLiteral("icons/velmor-test/16x16/%1.png").arg(QLatin1String(name)), 16, 16);
    // The search paths and the theme name belong to the whole process. They are kept here and put
    // back at the end; the checks between do not leave the function, so the restoring lines are
    // reached even when one fails.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes});
    QIcon::setThemeName(QStringLiteral("velmor-test"));

    // The specific icon is tried first: a PNG file maps to image-png, which this theme has.
    EXPECT_EQ(VLFileUpload::fileUploadWithPath(makePicture("cover.png", 4, 4))->iconImage().name(),
              QStringLiteral("image-png"));
    // The theme has no icon for MP3 in particular, so the lookup falls back to the general audio
    // icon. A PDF finds neither kind and gets a null icon.
    EXPECT_EQ(VLFileUpload::fileUploadWithPath(makeFile("Episode 4.mp3"))->iconImage().name(),
              QStringLiteral("audio-x-generic"));
    EXPECT_TRUE(VLFileUpload::fileUploadWithPath(makeFile("notes.pdf"))->iconImage().isNull());

    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
}

TEST_F(VLFileUploadTests, UploadMarkAndDateSaveTheOwnerOncePerChange)
{
    OwnedUpload upload;
    // A new record is unmarked, so the first call is a change and the second is not: the count
    // goes from 0 to 1 and stays there.
    upload.setUploadNextTime(true);
    upload.setUploadNextTime(true);
    EXPECT_EQ(upload.owner->saves, 1);
    upload.setUploadNextTime(false);
    EXPECT_EQ(upload.owner->saves, 2);

    upload.setDateLastUploaded(UploadDate);
    // Setting an equal date again is no change, so the count rises from 2 to 3 only once for both
    // calls.
    upload.setDateLastUploaded(UploadDate);
    EXPECT_EQ(upload.owner->saves, 3);

    // The owner saves these itself.
    upload.setServer(m_server);
    upload.setServerPath(QStringLiteral("media"));
    upload.setServerFilename(QStringLiteral("a.mp3"));
    EXPECT_EQ(upload.owner->saves, 3);

    // The mark is false at this point, so the next call is a real change. The count stays at 3
    // because of the updating flag, not because the value was equal.
    upload.setIsBeingUpdated(true);
    upload.setUploadNextTime(true);
    EXPECT_EQ(upload.owner->saves, 3);
}

// --- Addresses on the server and picture sizes

TEST_F(VLFileUploadTests, FileURLOnServerAppendsFolderAndNameToTheWebAddress)
{
    // The folder goes between the address's path and the file name. Slashes around it are not
    // doubled, an empty folder adds none, and the user, port and query of the web address are
    // kept.
    const struct
    {
        const char *webAddress;
        const char *serverPath;
        const char *expected;
    } cases[] = {
        {"https://cdn.example.com", "media", "https://cdn.example.com/media/a%20b.mp3"},
        {"https://cdn.example.com", "", "https://cdn.example.com/a%20b.mp3"},
        {"https://user@cdn.example.com:8443/site/?q=1", "/media/",
         "https://user@cdn.example.com:8443/site/media/a%20b.mp3?q=1"},
    };
    auto upload = VLLibraryObject::create<VLFileUpload>();
    upload->setServerFilename(QStringLiteral("a b.mp3"));
    EXPECT_TRUE(upload->fileURLOnServer().isEmpty()) << "no server";
    upload->setServer(m_server);
    for (const auto &testCase : cases) {
        // The server object is changed under the upload, so the address has to be put together
        // from its current settings at each call.
        m_server->setWebAddress(QUrl(QString::fromUtf8(testCase.webAddress)));
        upload->setServerPath(QString::fromUtf8(testCase.serverPath));
        EXPECT_EQ(text(upload->fileURLOnServer()), testCase.expected);
    }
    upload->setServerPath(QStringLiteral("media"));
    // Unlike the URL, this is the plain path for the server, with the space left unencoded.
    EXPECT_EQ(upload->fullServerFilename(), QStringLiteral("media/a b.mp3"));
    upload->setServerPath(QString());
    EXPECT_EQ(upload->fullServerFilename(), QStringLiteral("a b.mp3"));
    upload->setServerPath(QStringLiteral("media"));
    upload->setServerFilename(QString());
    // A folder alone names no file, so the result is null even though a path is set.
    EXPECT_TRUE(upload->fullServerFilename().isNull());
}

TEST_F(VLFileUploadTests, ChannelImageWithoutServerTakesTheFeedLinksSchemeHostAndPath)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    // The link has a user, a port and a query on purpose: the channel image's address must drop
    // all three, keeping https, the host and /show.
    feed->setLink(QUrl(QStringLiteral("https://user@blog.example.com:8080/show?x=1")));
    feed->image()->setImageUpload(
        VLImageUpload::imageUploadForFile<VLFeedImageUpload>(makePicture("Logo.bmp", 300, 200)));
    const auto upload = feed->image()->imageUpload();
    upload->setServerPath(QStringLiteral("images"));
    // The 300 by 200 picture is limited to 144 wide, and 200 × 144 / 300 = 96 gives the height.
    // The BMP is converted, hence the .jpg extension.
    EXPECT_EQ(upload->serverFilename().toStdString(), "logo-144x96.jpg");
    EXPECT_EQ(text(upload->fileURLOnServer()), "https://blog.example.com/show/images/logo-144x96.jpg");

    // A name the channel image does not take gets the generated extension, without a server only.
    upload->setServerFilename(QStringLiteral("logo.bmp"));
    EXPECT_EQ(text(upload->fileURLOnServer()), "https://blog.example.com/show/images/logo.jpg");
    // With a server of its own the name is used exactly as stored, so .bmp returns although the
    // same name gave .jpg just before.
    upload->setServer(m_server);
    EXPECT_EQ(text(upload->fileURLOnServer()), "https://cdn.example.com/site/images/logo.bmp");

    // Neither a link nor a server is left to build on, so the address is empty and not a relative
    // one.
    feed->setLink(QUrl());
    upload->setServer(nullptr);
    EXPECT_TRUE(upload->fileURLOnServer().isEmpty());
}

TEST_F(VLFileUploadTests, ArtworkAddressTakesTheGeneratedExtensionForANameTheDirectoriesRefuse)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    // The same link as for the channel image, with a different outcome: artwork keeps its user,
    // port and query.
    feed->setLink(QUrl(QStringLiteral("https://user@blog.example.com:8080/show?x=1")));
    const auto artwork = VLFileUpload::uploadWithPath<VLiTunesImageUpload>(makePicture("cover.bmp", 20, 20));
    feed->iTunesAttributes()->setImageUpload(artwork);
    artwork->setServerPath(QStringLiteral("images"));
    // A refused extension is replaced with or without a server, unlike the channel image's. The
    // test for accepted names ignores case, so .JPG is kept as typed.
    const struct
    {
        const char *serverFilename;
        bool server;
        const char *expected;
    } cases[] = {
        {"cover.bmp", false, "https://user@blog.example.com:8080/show/images/cover.jpg?x=1"},
        {"cover.png", false, "https://user@blog.example.com:8080/show/images/cover.png?x=1"},
        {"cover.bmp", true, "https://cdn.example.com/site/images/cover.jpg"},
        {"cover.JPG", true, "https://cdn.example.com/site/images/cover.JPG"},
    };
    // One artwork record goes through all cases. Its folder is set once and must survive each
    // change of server and name.
    for (const auto &testCase : cases) {
        artwork->setServer(testCase.server ? m_server : nullptr);
        artwork->setServerFilename(QString::fromUtf8(testCase.serverFilename));
        EXPECT_EQ(text(artwork->fileURLOnServer()), testCase.expected) << testCase.serverFilename;
    }
}

TEST_F(VLFileUploadTests, GeneratedImageSizeAndServerFilenameFollowTheLimits)
{
    // Scaling 3000 by 2000 to a 1400 limit gives 2000 × 1400 / 3000 = 933.3, cut to 933, while
    // cropping fills the square and the name says 1400px once. Pictures within the limits are not
    // enlarged. The small BMP keeps its size but still needs converting, so it gets a generated
    // name. A zero maximum means no limit.
    const struct
    {
        const char *name;
        QSize size;
        qint32 mode;
        QSizeF maximum;
        QSizeF generated;
        const char *generatedName; // none: uploaded as it is
    } cases[] = {
        {"logo.png", QSize(300, 200), VLImageUpload::ScaledToFit, QSizeF(144, 400), QSizeF(144, 96),
         "logo-144x96.png"},
        {"small.jpg", QSize(100, 50), VLImageUpload::ScaledToFit, QSizeF(144, 400), QSizeF(100, 50), nullptr},
        {"small.bmp", QSize(100, 50), VLImageUpload::ScaledToFit, QSizeF(144, 400), QSizeF(100, 50),
         "small-100x50.jpg"},
        {"Wide Art.jpg", QSize(3000, 2000), VLImageUpload::ScaledToFit, QSizeF(1400, 1400), QSizeF(1400, 933),
         "Wide Art-1400x933.jpg"},
        {"square.png", QSize(3000, 2000), VLImageUpload::CroppedToFit, QSizeF(1400, 1400), QSizeF(1400, 1400),
         "square-1400px.png"},
        {"left.png", QSize(3000, 2000), VLImageUpload::LeaveUnchanged, QSizeF(1400, 1400), QSizeF(3000, 2000),
         nullptr},
        {"free.png", QSize(3000, 2000), VLImageUpload::ScaledToFit, QSizeF(0, 0), QSizeF(3000, 2000),
         nullptr},
    };
    for (const auto &testCase : cases) {
        const QString path =
            makePicture(QString::fromUtf8(testCase.name), testCase.size.width(), testCase.size.height());
        // Built without the factory that applies the class limits, then given the limits of the
        // case. The size and name are worked out from the settings in force when they are asked
        // for.
        auto upload = VLFileUpload::uploadWithPath<VLFeedImageUpload>(path);
        upload->setImageSizeMode(testCase.mode);
        upload->setMaxImageSize(testCase.maximum);
        EXPECT_EQ(upload->generatedImageSize(), testCase.generated) << testCase.name;
        EXPECT_EQ(upload->imageNeedsAdjustment(), testCase.generatedName != nullptr) << testCase.name;
        // Without an adjustment the file goes up as it is, so no generated name is compared.
        if (testCase.generatedName) {
            EXPECT_EQ(upload->generatedImageName().toStdString(), testCase.generatedName);
        }
    }

    // The channel image's own limits, through the factory.
    EXPECT_EQ(VLImageUpload::imageUploadForFile<VLFeedImageUpload>(makePicture("logo.png", 300, 200))
                  ->serverFilename(),
              QStringLiteral("logo-144x96.png"));
    EXPECT_EQ(VLImageUpload::imageUploadForFile<VLFeedImageUpload>(makePicture("small.jpg", 100, 50))
                  ->serverFilename(),
              QStringLiteral("small.jpg"));

    // A file that is no picture cannot be converted: it goes up as it is.
    const auto broken =
        VLImageUpload::imageUploadForFile<VLFeedImageUpload>(makeFile("broken.tiff", "no picture"));
    // Zero by zero here means that the size could not be read. It must not be taken for a picture
    // that needs adjusting.
    EXPECT_EQ(broken->generatedImageSize(), QSizeF(0, 0));
    EXPECT_FALSE(broken->imageNeedsAdjustment());
    EXPECT_EQ(broken->serverFilename().toStdString(), "broken.tiff");
}

} // namespace

// --- Uploads of items and feeds

TEST_F(VLFileUploadTests, EnclosureUploadForItemWritesTheEnclosureURL)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setLink(QUrl(QStringLiteral("https://example.com/show/")));
    feed->feedAttributes()->setEnclosuresPath(QStringLiteral("media"));
    auto item = VLFeedItem::initWithFeed(feed);
    // Set before the upload is made, because the factory records the item's GUID in it.
    item->setGuid(QStringLiteral("episode-1"));

    const auto upload =
        VLEnclosureUpload::enclosureUploadForItem(item, QUrl::fromLocalFile(makeFile("Episode 1.mp3")));
    // The file's type picks the class: an MP3 file gets the more specific record even though the
    // enclosure factory was called.
    EXPECT_EQ(upload->className(), VLMP3MediaFile::ClassName);
    EXPECT_EQ(upload->feedItem(), item);
    EXPECT_EQ(upload->itemGUID(), QStringLiteral("episode-1"));
    EXPECT_EQ(upload->serverPath(), QStringLiteral("media"));
    EXPECT_EQ(upload->serverFilename(), QStringLiteral("episode-1.mp3"));
    EXPECT_TRUE(upload->uploadNextTime());
    // Creating the upload already wrote this address. It joins the feed's link, the enclosures
    // folder from the feed's settings and the derived server name.
    EXPECT_EQ(text(item->enclosure()->url()), "https://example.com/show/media/episode-1.mp3");

    // The feed's enclosures server comes before its link.
    m_server->setDefaultEnclosuresPath(QStringLiteral("audio"));
    feed->feedAttributes()->setEnclosuresServer(m_server);
    // The upload has no server of its own; it falls back to the one set for the feed's enclosures.
    EXPECT_EQ(upload->actualServer(), m_server);
    // The new server does not rewrite the stored folder, which is still "media". The default is
    // now the server's "audio" folder and has to be set before the address is updated.
    upload->setServerPath(upload->defaultServerPath());
    upload->updateEnclosureURL();
    EXPECT_EQ(text(item->enclosure()->url()), "https://cdn.example.com/site/audio/episode-1.mp3");

    // Without a name on the server the enclosure keeps its address.
    upload->setServerFilename(QString());
    // The folder is changed as well, so an update that went ahead without a name would show in the
    // address.
    upload->setServerPath(QStringLiteral("elsewhere"));
    upload->updateEnclosureURL();
    EXPECT_EQ(text(item->enclosure()->url()), "https://cdn.example.com/site/audio/episode-1.mp3");

    // The copy stays tied to the same item: it takes over both the link and the GUID.
    const auto copy = std::static_pointer_cast<VLEnclosureUpload>(upload->copy());
    EXPECT_EQ(copy->feedItem(), item);
    EXPECT_EQ(copy->itemGUID(), QStringLiteral("episode-1"));
}

TEST_F(VLFileUploadTests, EnclosureUploadMarkIsUndoableOnTheItemsUndoManagerAndSavesItsRecord)
{
    auto item = VLFeedItem::initWithFeed(VLLibraryObject::create<VLFeed>());
    const auto record = VLLibraryObject::create<CountingItemRecord>();
    // The counting record must be in place before the upload is attached to it, so that the
    // upload's changes are counted there.
    item->setItemAttributes(record);
    VLUndoManager itemUndo;
    item->setUndoManager(&itemUndo);
    record->setEnclosureUpload(
        VLEnclosureUpload::enclosureUploadForItem(item, QUrl::fromLocalFile(makeFile("Episode 5.mp3"))));
    const auto upload = record->enclosureUpload();
    // Creating and attaching the upload may have registered actions. Both managers are emptied so
    // that the action found below comes from the mark alone.
    itemUndo.removeAllActions();
    undoManager().removeAllActions();
    const int savesBefore = record->saves;

    // Two equal calls may save and register only once; a second entry would make the single undo
    // below leave the mark off.
    upload->setUploadNextTime(false);
    upload->setUploadNextTime(false);
    EXPECT_FALSE(upload->uploadNextTime());
    EXPECT_EQ(record->saves, savesBefore + 1);
    EXPECT_EQ(itemUndo.undoActionName(), QStringLiteral("Set Upload Enclosure"));
    EXPECT_FALSE(undoManager().canUndo()) << "the application-wide undo manager stays untouched";
    EXPECT_EQ(upload->undoManager(), &itemUndo);

    itemUndo.undo();
    EXPECT_TRUE(upload->uploadNextTime());
    // Undoing is a change like any other, so it saves the record again.
    EXPECT_EQ(record->saves, savesBefore + 2);
    itemUndo.redo();
    EXPECT_FALSE(upload->uploadNextTime());
    // The item holds a plain pointer to the manager. The manager was declared after the item and
    // so is destroyed first; the pointer has to be cleared before that.
    item->setUndoManager(nullptr);
}

TEST_F(VLFileUploadTests, ThumbnailArtworkAndChannelImageUploadsSaveTheirOwners)
{
    auto feed = VLLibraryObject::create<CountingFeed>();
    auto item = VLFeedItem::initWithFeed(feed);
    const auto record = VLLibraryObject::create<CountingItemRecord>();
    item->setItemAttributes(record);
    VLUndoManager itemUndo;
    item->setUndoManager(&itemUndo);

    const QString picture = makePicture("art.png", 20, 20);
    // One picture file serves three records. Each must find its owner by its own route: through
    // the item's media attributes, its iTunes attributes or the feed's image.
    const auto thumbnail = VLFileUpload::uploadWithPath<VLMediaThumbnailImageUpload>(picture);
    record->setMediaThumbnailUpload(thumbnail);
    EXPECT_EQ(thumbnail->mediaAttributes(), item->mediaAttributes().get());
    EXPECT_EQ(thumbnail->feedItem(), item);
    const auto artwork = VLFileUpload::uploadWithPath<VLiTunesImageUpload>(picture);
    item->iTunesAttributes()->setImageUpload(artwork);
    EXPECT_EQ(artwork->iTunesAttributes(), item->iTunesAttributes().get());
    const auto channelImage = VLImageUpload::imageUploadForFile<VLFeedImageUpload>(picture);
    feed->image()->setImageUpload(channelImage);
    itemUndo.removeAllActions();

    const struct
    {
        // Pairs each upload with the counter it should raise. The counter is held by reference, so
        // the loop sees it move; a copied value would never change.
        std::shared_ptr<VLFileUpload> upload;
        const int &saves;
    } cases[] = {{thumbnail, record->saves}, {artwork, record->saves}, {channelImage, feed->saves}};
    for (const auto &testCase : cases) {
        const std::string name = testCase.upload->className().toStdString();
        const int savesBefore = testCase.saves;
        testCase.upload->setUploadNextTime(false);
        testCase.upload->setUploadNextTime(false);
        EXPECT_EQ(testCase.saves, savesBefore + 1) << name;
    }

    // The item's pictures undo on the item's undo manager; the channel image's record has none of its own.
    EXPECT_EQ(thumbnail->undoManager(), &itemUndo);
    EXPECT_EQ(artwork->undoManager(), &itemUndo);
    EXPECT_EQ(channelImage->undoManager(), &undoManager());
    // A single undo brings back both marks, so the two changes fall into one undo group. The
    // channel image's change went to the application-wide manager and is left alone.
    itemUndo.undo();
    EXPECT_TRUE(thumbnail->uploadNextTime());
    EXPECT_TRUE(artwork->uploadNextTime());
    EXPECT_FALSE(channelImage->uploadNextTime());
    item->setUndoManager(nullptr);
}

TEST_F(VLFileUploadTests, ThumbnailSetServerIsUndoableAndTakesTheServersImagesFolder)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setLink(QUrl(QStringLiteral("https://example.com/show/")));
    auto item = VLFeedItem::initWithFeed(feed);
    VLUndoManager itemUndo;
    item->setUndoManager(&itemUndo);
    const auto thumbnail =
        VLMediaThumbnailImageUpload::mediaThumbnailUploadForItem(item, makePicture("thumb.png", 20, 20));
    // Attaching the thumbnail to the item's record gives it the links to the item, and through
    // them the item's undo manager and thumbnail address.
    item->itemAttributes()->setMediaThumbnailUpload(thumbnail);
    // A folder entered by hand, there to show that choosing a server replaces it.
    thumbnail->setServerPath(QStringLiteral("typed"));
    m_server->setDefaultImagesPath(QStringLiteral("pictures"));
    itemUndo.removeAllActions();
    undoManager().removeAllActions();
    // Reads the address from the item at each call, so it shows what the upload wrote there and
    // not what the upload would compute.
    const auto thumbnailURL = [&item] { return text(item->mediaAttributes()->thumbnailURL()); };

    thumbnail->setServer(m_server);
    EXPECT_EQ(thumbnail->serverPath(), QStringLiteral("pictures"));
    EXPECT_EQ(thumbnailURL(), "https://cdn.example.com/site/pictures/thumb.png");
    EXPECT_EQ(itemUndo.undoActionName(), QStringLiteral("Set Server"));
    EXPECT_FALSE(undoManager().canUndo()) << "the application-wide undo manager stays untouched";

    itemUndo.undo();
    // Undoing goes through the setter: the folder typed before is not brought back.
    EXPECT_FALSE(thumbnail->server());
    EXPECT_TRUE(thumbnail->serverPath().isEmpty());
    // Without a server the address falls back to the feed's link, and with an empty folder the
    // file name follows directly.
    EXPECT_EQ(thumbnailURL(), "https://example.com/show/thumb.png");
    itemUndo.redo();
    EXPECT_EQ(thumbnail->server(), m_server);
    EXPECT_EQ(thumbnailURL(), "https://cdn.example.com/site/pictures/thumb.png");

    // The same server again changes nothing.
    thumbnail->setServerPath(QStringLiteral("typed"));
    // If the setter did its work again, the folder would turn back into "pictures". An unchanged
    // server must therefore return before the folder is touched.
    thumbnail->setServer(m_server);
    EXPECT_EQ(thumbnail->serverPath(), QStringLiteral("typed"));
    item->setUndoManager(nullptr);
}

TEST_F(VLFileUploadTests, ChoosingTheFeedsDefaultImagesServerForArtworkOrChannelImageStoresNone)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    // Switched on first, because the feed's iTunes attributes are needed below; the assertion
    // stops the test if they are absent.
    feed->setUseiTunesExtension(true);
    ASSERT_TRUE(feed->iTunesAttributes());
    const QString picture = makePicture("art.png", 20, 20);
    const auto artwork = VLFileUpload::uploadWithPath<VLiTunesImageUpload>(picture);
    feed->iTunesAttributes()->setImageUpload(artwork);
    const auto channelImage = VLFileUpload::uploadWithPath<VLFeedImageUpload>(picture);
    feed->image()->setImageUpload(channelImage);
    const auto other = makeServer(QStringLiteral("Other"));
    VLFeedAttributes &settings = *feed->feedAttributes();

    using Validate = std::function<bool(std::shared_ptr<VLServer> &)>;
    // validateServer is called through a lambda on the concrete type, while actualServer is
    // reached through the shared image class. Its argument is passed in and out: the call may
    // replace the candidate and still return true.
    const struct
    {
        std::shared_ptr<VLImageUpload> upload;
        Validate validate;
    } records[] = {
        {artwork,
         [&](std::shared_ptr<VLServer> &server) { return artwork->validateServer(server, nullptr); }},
        {channelImage,
         [&](std::shared_ptr<VLServer> &server) { return channelImage->validateServer(server, nullptr); }},
    };
    for (const auto &record : records) {
        const std::string name = record.upload->className().toStdString();
        // Resets both settings for each record, since the previous round leaves the other server
        // as the images server.
        settings.setServer(m_server);
        settings.setImagesServer(nullptr);
        std::shared_ptr<VLServer> candidate = m_server;
        EXPECT_TRUE(record.validate(candidate));
        EXPECT_FALSE(candidate) << name << ": the feed's server stands for pictures";

        // An images server takes precedence over the feed's server. The feed's server is now a
        // choice that differs from the default and must be kept, while the other one becomes the
        // default and is stored as none.
        settings.setImagesServer(other);
        candidate = m_server;
        EXPECT_TRUE(record.validate(candidate));
        EXPECT_EQ(candidate, m_server) << name;
        candidate = other;
        EXPECT_TRUE(record.validate(candidate));
        EXPECT_FALSE(candidate) << name;
        // With none stored, the record follows the feed's images server.
        EXPECT_EQ(record.upload->actualServer(), other) << name;
    }
}
