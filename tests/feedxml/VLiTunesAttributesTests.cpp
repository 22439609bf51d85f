// The podcast values a channel and an item share: reading, writing, validation, artwork and undo.

#include "VLTestSupport.h"
#include "VLiTunesElements.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Owns the undo manager for the tests that look at undo steps and builds the attributes they work
// on. Attributes start without undo unless asked, so that a test of reading or validation
// registers nothing.
class VLiTunesAttributesTest : public ::testing::Test
{
protected:
    // Groups are opened and closed by hand in stepOf(), so one measured change makes one step,
    // whatever events are processed.
    void SetUp() override { m_undoManager.setGroupsByEvent(false); }

    // Item attributes on the test's undo manager (none when the steps do not matter).
    std::shared_ptr<VLiTunesItemAttributes> itemAttributes(bool undoable = false)
    {
        auto attributes = VLLibraryObject::create<VLiTunesItemAttributes>();
        attributes->setUndoManager(undoable ? &m_undoManager : nullptr);
        return attributes;
    }

    // The name of the step the change registered as a step of its own, or "none".
    QString stepOf(const std::function<void()> &change)
    {
        // Clears the history first, so that what can be undone afterwards stems from this change
        // alone. As a result a later undo() in a test reaches just the last change made through
        // stepOf().
        m_undoManager.removeAllActions();
        m_undoManager.beginUndoGrouping();
        change();
        m_undoManager.endUndoGrouping();
        // Relies on an empty group leaving nothing to undo: a setter that registers no action is
        // reported as "none".
        return m_undoManager.canUndo() ? m_undoManager.undoActionName() : QStringLiteral("none");
    }

    // As a member it outlives the attributes, which are locals of the tests and were handed its
    // address.
    VLUndoManager m_undoManager;
};

// Explicit and block differ on an empty element: an empty explicit means that nothing is set,
// while an empty block counts as yes. Both compare their words without regard to case.
TEST_F(VLiTunesAttributesTest, ReadsTheCommonElementsByLocalName)
{
    const struct
    {
        const char *element;
        qint32 explicitFlag;
    } explicitCases[] = {
        {"<itunes:explicit>yes</itunes:explicit>", VLiTunesAttributes::Explicit},
        {"<itunes:explicit>YES</itunes:explicit>", VLiTunesAttributes::Explicit},
        {"<itunes:explicit>true</itunes:explicit>", VLiTunesAttributes::Explicit},
        {"<itunes:explicit>clean</itunes:explicit>", VLiTunesAttributes::Clean},
        {"<itunes:explicit>CLEAN</itunes:explicit>", VLiTunesAttributes::Clean},
        {"<itunes:explicit>false</itunes:explicit>", VLiTunesAttributes::Clean},
        {"<itunes:explicit>no</itunes:explicit>", VLiTunesAttributes::ExplicitNotSet},
        {"<itunes:explicit/>", VLiTunesAttributes::ExplicitNotSet},
    };
    for (const auto &c : explicitCases) {
        SCOPED_TRACE(c.element);
        const auto attributes = itemAttributes();
        // The flag starts out set, so "no" and the empty element must actively reset it. A reader
        // that skipped such values would leave Explicit in place.
        attributes->setExplicitFlag(VLiTunesAttributes::Explicit);
        readITunesElements(*attributes, c.element);
        EXPECT_EQ(attributes->explicitFlag(), c.explicitFlag);
    }

    const struct
    {
        const char *element;
        bool blocked;
    } blockCases[] = {
        {"<itunes:block/>", true},
        {"<itunes:block>yes</itunes:block>", true},
        {"<itunes:block>Yes</itunes:block>", true},
        {"<itunes:block>no</itunes:block>", false},
    };
    for (const auto &c : blockCases) {
        SCOPED_TRACE(c.element);
        const auto attributes = itemAttributes();
        // Starts from the opposite of the expected value, so that an element which is ignored
        // fails the row.
        attributes->setBlockFlag(!c.blocked);
        readITunesElements(*attributes, c.element);
        EXPECT_EQ(attributes->blockFlag(), c.blocked);
    }

    // The artwork is stored as read, without undo; "link" names it like "image".
    for (const char *name : {"image", "link"}) {
        SCOPED_TRACE(name);
        const auto attributes = itemAttributes();
        m_undoManager.removeAllActions();
        // The character reference puts a line feed into the middle of the address, and it has to
        // be gone from the stored URL. The unknown element that follows must not disturb the
        // values already read.
        readITunesElements(
            *attributes,
            QByteArray("<itunes:") + name +
                " href=\"https://example.com/&#10;art.jpg\"/><itunes:unknown>x</itunes:unknown>");
        EXPECT_EQ(attributes->imageURL(), QUrl(QStringLiteral("https://example.com/art.jpg")));
        EXPECT_EQ(attributes->imageUpload(), nullptr);
    }

    // Line breaks are removed from author and keywords without putting a blank in their place, so
    // "Tom", a line feed and "& Jerry" become "Tom& Jerry". Subtitle and summary keep theirs. An
    // image element without an address leaves the URL empty.
    const auto attributes = itemAttributes();
    readITunesElements(*attributes, "<itunes:author>Tom\n&amp; Jerry</itunes:author>"
                                    "<itunes:keywords>a,\nb</itunes:keywords>"
                                    "<itunes:subtitle>Line\none</itunes:subtitle>"
                                    "<itunes:summary>Para\n\ntwo</itunes:summary>"
                                    "<itunes:image/>");
    EXPECT_EQ(attributes->author(), QStringLiteral("Tom& Jerry"));
    EXPECT_EQ(attributes->keywords(), QStringLiteral("a,b"));
    EXPECT_EQ(attributes->subtitle(), QStringLiteral("Line\none"));
    EXPECT_EQ(attributes->summary(), QStringLiteral("Para\n\ntwo"));
    EXPECT_TRUE(attributes->imageURL().isEmpty());
}

TEST_F(VLiTunesAttributesTest, WritesTheCommonElementsInOrderAndOnlyWhenSet)
{
    const auto attributes = itemAttributes();
    // Cuts the output before the item's own elements so that the comparisons cover just the shared
    // part. This needs the episode type to be written even for an item on which nothing was set.
    const auto common = [&attributes] {
        const QByteArray all = writtenITunesElements([&](VLXMLWriterElement &e) { attributes->writeToElement(e); });
        // The item's own elements follow the common ones, from the episode type on.
        return all.left(all.indexOf("<itunes:episodeType>"));
    };
    EXPECT_EQ(common().toStdString(), "");
    attributes->setExplicitFlag(VLiTunesAttributes::Explicit);
    EXPECT_EQ(common().toStdString(), "<itunes:explicit>true</itunes:explicit>");
    // The setters are called in another order than the expected output, which shows that the order
    // of elements is fixed by the writer. Clean is written as "false", which reads back as Clean,
    // whereas an unset flag writes no element at all.
    attributes->setExplicitFlag(VLiTunesAttributes::Clean);
    attributes->setKeywords(QStringLiteral("a, b"));
    attributes->setSummary(QStringLiteral("S & s"));
    attributes->setSubtitle(QStringLiteral("Sub"));
    attributes->setAuthor(QStringLiteral("Au"));
    attributes->setImageURL(QUrl(QStringLiteral("https://example.com/a b.png?x=1&y=2")));
    EXPECT_EQ(common().toStdString(),
              "<itunes:author>Au</itunes:author><itunes:subtitle>Sub</itunes:subtitle>"
              "<itunes:summary>S &amp; s</itunes:summary><itunes:keywords>a, b</itunes:keywords>"
              "<itunes:image href=\"https://example.com/a%20b.png?x=1&amp;y=2\"/>"
              "<itunes:explicit>false</itunes:explicit>");
}

TEST_F(VLiTunesAttributesTest, OverlongFieldsFailWithTheLimitAndTheLength)
{
    // Each row carries a pointer to the base class setter, so one loop can drive all four fields.
    // The key is the name under which the error must be filed, and the field is the name shown to
    // the user.
    const struct
    {
        const char *key;
        void (VLiTunesAttributes::*setter)(const QString &);
        qsizetype limit;
        const char *description;
        const char *field;
    } cases[] = {
        {"author", &VLiTunesAttributes::setAuthor, 255, "Podcast Author is too long.", "Podcast Author"},
        {"subtitle", &VLiTunesAttributes::setSubtitle, 255, "Podcast Subtitle is too long.",
         "Podcast Subtitle"},
        {"keywords", &VLiTunesAttributes::setKeywords, 255, "Podcast Keywords is too long.",
         "Podcast Keywords"},
        {"summary", &VLiTunesAttributes::setSummary, 4000, "Podcast Summary is too long.", "Podcast Summary"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const auto attributes = itemAttributes();
        // UTF-16 units: a character outside the basic plane counts twice.
        const QString atLimit = QString(c.limit - 2, u'a') + QString::fromUtf8("😀");
        ((*attributes).*c.setter)(atLimit);
        // For a limit of 255 the text is 253 letters plus an emoji of two units, exactly 255, and
        // must pass.
        VLValidationErrors errors;
        EXPECT_TRUE(attributes->isValid(errors));
        EXPECT_TRUE(errors.isEmpty());

        ((*attributes).*c.setter)(atLimit + u'b');
        // One more letter makes 256 units but 255 characters as a person would count them. A check
        // that counted code points would still accept this text.
        EXPECT_FALSE(attributes->isValid(errors));
        const VLError error = VLValidation::errorForKey(errors, QString::fromLatin1(c.key));
        EXPECT_EQ(error.domain(), QStringLiteral("iTunes"));
        EXPECT_EQ(error.code(), 10001);
        EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(c.description));
        EXPECT_EQ(
            error.localizedFailureReason(),
            QStringLiteral("The %1 field can contain a maximum of %2 characters but the current length of "
                           "this field is %3 characters.")
                .arg(QString::fromUtf8(c.field))
                .arg(c.limit)
                .arg(c.limit + 1));
        // The list was still empty after the valid text, so this counts the errors of the second
        // check alone: an overlong field reports one error and upsets no other field.
        EXPECT_EQ(errors.size(), 1);
    }
}

// Blanks are counted, not words: "one  two" has two words but two blanks and fails, while "a b"
// with its single blank passes as one phrase. A comma anywhere is enough, so "a, b c" passes
// despite its two blanks.
TEST_F(VLiTunesAttributesTest, KeywordsWithSeveralBlanksWantCommas)
{
    const struct
    {
        const char *keywords;
        bool valid;
    } cases[] = {{"a b c", false}, {"a, b c", true}, {"a b", true}, {"one  two", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keywords);
        const auto attributes = itemAttributes();
        attributes->setKeywords(QString::fromUtf8(c.keywords));
        VLValidationErrors errors;
        EXPECT_EQ(attributes->isValid(errors), c.valid);
        if (!c.valid) {
            const VLError error = VLValidation::errorForKey(errors, QStringLiteral("keywords"));
            EXPECT_EQ(error.localizedDescription(),
                      QStringLiteral("Podcast Keywords should be separated using commas."));
            EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("Use commas to separate keywords."));
        }
    }
}

TEST_F(VLiTunesAttributesTest, OnlineArtworkMustBeAJPEGOrPNGOnTheWeb)
{
    const QString localGIF = VLTest::makeTemporaryFolder() + QStringLiteral("/cover.gif");
    // Creates an empty file, so the local row names something that exists although it holds no
    // image data.
    QFile(localGIF).open(QIODevice::WriteOnly);
    // A null description means that no error may be filed for the image. The suffix is compared
    // without regard to case and taken from the path, so a query such as ?size=3000 does not hide
    // it. The overlong address has 20 + 248 + 4 = 272 characters and is otherwise acceptable,
    // which leaves length as its sole reason to fail.
    const struct
    {
        QUrl url;
        const char *description;
    } cases[] = {
        {QUrl(QStringLiteral("https://example.com/x.JPG")), nullptr},
        {QUrl(QStringLiteral("https://example.com/x.jpeg")), nullptr},
        {QUrl(QStringLiteral("http://example.com/x.png?size=3000")), nullptr},
        {QUrl(QStringLiteral("https://example.com/x.gif")), "Podcast Image is not a JPEG or PNG image."},
        {QUrl(QStringLiteral("ftp://example.com/x.jpg")), "Podcast Artwork URL is not a http or https URL."},
        {QUrl(QStringLiteral("https://example.com/") + QString(248, u'a') + QStringLiteral(".jpg")),
         "Podcast Artwork URL is too long."},
        // A local file is uploaded as the record decides: neither its type nor its scheme is asked.
        {QUrl::fromLocalFile(localGIF), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        // The channel's own checks (a category, an owner) are not this test's business.
        const auto attributes = attributesWithoutUndo<VLiTunesChannelAttributes>();
        attributes->setImageURL(c.url);
        VLValidationErrors errors;
        // The result is ignored on purpose: a bare channel may fail for other reasons, so only the
        // entry under "imageURL" is looked at.
        attributes->isValid(errors);
        // Asserted rather than expected, because the description below can be compared only if an
        // error was filed.
        ASSERT_EQ(errors.contains(QStringLiteral("imageURL")), c.description != nullptr);
        if (c.description) {
            EXPECT_EQ(VLValidation::errorForKey(errors, QStringLiteral("imageURL")).localizedDescription(),
                      QString::fromUtf8(c.description));
        }
    }
}

// Setting a local file as the address creates an upload record for it, and setting a web address
// removes the record. Both happen inside the one step named after the image, so undo cannot leave
// an address without its matching record.
TEST_F(VLiTunesAttributesTest, ArtworkRecordComesAndGoesWithTheAddress)
{
    const auto attributes = itemAttributes(true);
    QStringList changes;
    // Collects the keys reported as changed. Setting the address must also announce the values
    // that depend on it, or views bound to those would keep showing the old state.
    attributes->addChangeObserver([&changes](const QString &key) { changes.append(key); });
    const QUrl local = QUrl::fromLocalFile(QStringLiteral("/home/someone/Pictures/cover.png"));
    EXPECT_EQ(stepOf([&] { attributes->setImageURL(local); }), QStringLiteral("Set Podcast Image"));
    ASSERT_TRUE(attributes->imageUpload());
    EXPECT_EQ(attributes->imageUpload()->localFilename(), local.toLocalFile());
    EXPECT_TRUE(attributes->isImageUpload());
    EXPECT_TRUE(changes.contains(QStringLiteral("imageUpload")));
    EXPECT_TRUE(changes.contains(QStringLiteral("isOnlineImage")));

    const QUrl online(QStringLiteral("https://example.com/new.jpg"));
    EXPECT_EQ(stepOf([&] { attributes->setImageURL(online); }), QStringLiteral("Set Podcast Image"));
    EXPECT_EQ(attributes->imageUpload(), nullptr);
    EXPECT_EQ(attributes->storedImageURL(), online);
    EXPECT_TRUE(attributes->isOnlineImage());
    EXPECT_EQ(attributes->onlineImageURL(), online);

    // One step puts back the file and its record together.
    m_undoManager.undo();
    // stepOf() cleared the history before the web address was set, so this single undo() goes back
    // from that address to the local file.
    EXPECT_EQ(attributes->storedImageURL(), local);
    ASSERT_TRUE(attributes->imageUpload());
    EXPECT_EQ(attributes->imageUpload()->localFilename(), local.toLocalFile());
    // The restored record must point back to these attributes. The link is set when a record is
    // attached and cleared when it is removed, as the end of this test shows for the channel.
    EXPECT_EQ(attributes->imageUpload()->iTunesAttributes(), attributes.get());

    // A record removed alone leaves its server address as the stored one.
    const auto channel = attributesWithoutUndo<VLiTunesChannelAttributes>();
    // The server name and path are set before the record is attached, so that its address on the
    // server is known by the time it is removed. While the record is attached, the channel reports
    // the local file as its image.
    const auto upload = VLFileUpload::uploadWithPath<VLiTunesImageUpload>(local.toLocalFile());
    upload->setServerFilename(QStringLiteral("cover.png"));
    upload->setServerPath(QStringLiteral("art"));
    channel->setImageUpload(upload);
    EXPECT_EQ(channel->imageURL(), local);
    EXPECT_FALSE(channel->isOnlineImage());
    channel->setImageUpload(nullptr);
    EXPECT_EQ(channel->storedImageURL(), upload->fileURLOnServer());
    EXPECT_EQ(upload->iTunesAttributes(), nullptr);
}

// A setter compares before it registers: setting "A" a second time leaves no step. Null and empty
// keywords count as the same value, so neither changes a fresh object.
TEST_F(VLiTunesAttributesTest, SettersRegisterNamedStepsOnlyForChanges)
{
    const auto attributes = itemAttributes(true);
    EXPECT_EQ(stepOf([&] { attributes->setAuthor(QStringLiteral("A")); }),
              QStringLiteral("Set Podcast Author"));
    EXPECT_EQ(stepOf([&] { attributes->setAuthor(QStringLiteral("A")); }), QStringLiteral("none"));
    EXPECT_EQ(stepOf([&] { attributes->setSubtitle(QStringLiteral("S")); }),
              QStringLiteral("Set Podcast Subtitle"));
    EXPECT_EQ(stepOf([&] { attributes->setSummary(QStringLiteral("S")); }),
              QStringLiteral("Set Podcast Summary"));
    EXPECT_EQ(stepOf([&] { attributes->setKeywords(QString()); }), QStringLiteral("none"));
    // An empty text is no keywords at all.
    EXPECT_EQ(stepOf([&] { attributes->setKeywords(QStringLiteral("")); }), QStringLiteral("none"));
    EXPECT_EQ(stepOf([&] { attributes->setKeywords(QStringLiteral("k")); }),
              QStringLiteral("Set Podcast Keywords"));
    EXPECT_EQ(stepOf([&] { attributes->setExplicitFlag(VLiTunesAttributes::Clean); }),
              QStringLiteral("Set Podcast Advisory"));
    EXPECT_EQ(stepOf([&] { attributes->setBlockFlag(true); }), QStringLiteral("Set Podcast Block"));

    // Undoes the block flag alone, since each stepOf() call dropped the steps before it. Undo and
    // redo go through the same value, so the flag must follow in both directions.
    m_undoManager.undo();
    EXPECT_FALSE(attributes->blockFlag());
    m_undoManager.redo();
    EXPECT_TRUE(attributes->blockFlag());
}

// The cleaners change the text in place through their first argument and accept a null second one.
// Characters that XML 1.0 does not allow, such as U+0007, U+0000 and U+FFFF, are removed rather
// than refused.
TEST_F(VLiTunesAttributesTest, FieldCleanersKeepWhatEachFieldMayHold)
{
    QString author = QStringLiteral("Tom\n& Jerry") + QChar(0x0007) + QChar(0xFFFF);
    EXPECT_TRUE(VLiTunesAttributes::validateAuthor(author, nullptr));
    EXPECT_EQ(author, QStringLiteral("Tom& Jerry"));
    QString keywords = QStringLiteral("a,\r\nb");
    VLiTunesAttributes::validateKeywords(keywords, nullptr);
    EXPECT_EQ(keywords, QStringLiteral("a,b"));
    // A tab and a line feed are control characters too but are legal in XML, so a summary keeps
    // them while U+0000 goes.
    QString summary = QStringLiteral("One\n\tTwo") + QChar(0x0000) + QChar(0xFFFF);
    VLiTunesAttributes::validateSummary(summary, nullptr);
    EXPECT_EQ(summary, QStringLiteral("One\n\tTwo"));
    QString subtitle = QStringLiteral("A\nB");
    VLiTunesAttributes::validateSubtitle(subtitle, nullptr);
    EXPECT_EQ(subtitle, QStringLiteral("A\nB"));
}

TEST_F(VLiTunesAttributesTest, CachedImageIsReadOnceAndNeverBeyondItsLimit)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString small = folder + QStringLiteral("/small.png");
    // A new QImage has undefined pixels, hence the fill. The uneven size of 4 by 3 tells this
    // picture from others and would show swapped sides.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(small));
    const QString broken = folder + QStringLiteral("/broken.png");
    {
        // The inner scope closes the file, which flushes the bytes to disk before the image is
        // read below.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The signature is that of a PNG, so the file is recognised as one and fails only when its
        // contents are decoded.
        file.write("\x89PNG\r\n\x1a\nnot really");
    }
    // A valid PNG that claims 30,000 pixels square: decoding it would need 3.6 GB.
    const QString huge = folder + QStringLiteral("/huge.png");
    // Lengths and checksums of the chunks are correct, so the header itself can be read and its
    // size believed. At four bytes a pixel, 30,000 times 30,000 makes 3.6 billion bytes, although
    // the file on disk is tiny. The image has to be refused for its claimed size.
    VLTest::runPython(
        QStringLiteral("import struct, sys, zlib\n"
                       "def chunk(kind, data):\n"
                       "    return struct.pack('>I', len(data)) + kind + data + "
                       "struct.pack('>I', zlib.crc32(kind + data))\n"
                       "ihdr = struct.pack('>IIBBBBB', 30000, 30000, 8, 6, 0, 0, 0)\n"
                       "data = zlib.compress(b'\\0' * 1024)\n"
                       "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', ihdr) + "
                       "chunk(b'IDAT', data) + chunk(b'IEND', b''))\n"),
        {huge});
    // A missing file gives a null image as well, so without this check the huge case would pass
    // even if the script had written nothing.
    ASSERT_TRUE(QFile::exists(huge));

    const auto attributes = itemAttributes();
    EXPECT_TRUE(attributes->cachedImage().isNull());
    attributes->setImageURL(QUrl::fromLocalFile(small));
    EXPECT_EQ(attributes->cachedImage().size(), QSize(4, 3));
    // Held: the file is not read again.
    ASSERT_TRUE(QFile::remove(small));
    // The picture can come only from memory now. Dropping the held copy between calls would give a
    // null image here.
    EXPECT_EQ(attributes->cachedImage().size(), QSize(4, 3));

    // The small picture is still held when the first of these is set, so a null result also proves
    // that a new address discards the old picture.
    for (const QString &path : {broken, huge, folder + QStringLiteral("/missing.png")}) {
        SCOPED_TRACE(path.toStdString());
        attributes->setImageURL(QUrl::fromLocalFile(path));
        EXPECT_TRUE(attributes->cachedImage().isNull());
        // Asked twice, because a failed load must give the same null answer on the next call too.
        EXPECT_TRUE(attributes->cachedImage().isNull());
    }
}

} // namespace
