/*
 * Tests the image of a feed: its XML form, its validation, the ranges of the editor's size fields,
 * its undoable setters and the upload record that comes with a local picture. Tests of plain
 * values build a separate image with readImage() or validImage(), while those of undo, saving and
 * uploads work on m_feed->image(). Image and upload record refer to each other, and setUrl()
 * decides from the address whether a record is attached, kept or detached. Validation errors are
 * collected by key and turned into lines of text, so that a whole set is compared at once and an
 * unexpected extra error fails the test.
 */
#include "VLLibraryTestFixture.h"

#include "model/VLFeedImage.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"
#include "publishing/VLFeedImageUpload.h"

#include <QImage>

#include <functional>

namespace {

// Must be the same address as the channel link in ShowFile, since validation compares the image
// link with the feed link.
const QUrl FeedLink(QStringLiteral("https://example.com/show/"));
const QUrl WebLogo(QStringLiteral("https://cdn.example.com/logo.png"));

// The channel has no image element, so m_feed->image() starts with empty values.
const QByteArray ShowFile = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Morning Show</title><link>https://example.com/show/</link>
<description>News at dawn</description></channel></rss>
)";

// The image's keys with errors, each with its description.
QStringList errorList(const VLValidationErrors &errors)
{
    // The lines come in the order of the map's keys, and expected lists have to follow it: link,
    // title, url, width.
    QStringList list;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        list.append(it.key() + QStringLiteral(": ") + it.value().value<VLError>().localizedDescription());
    return list;
}

QString writtenImage(const VLFeedImage &image)
{
    VLXMLWriter document(false);
    VLXMLWriterElement channel = document.startRootElement(QStringLiteral("channel"));
    image.writeToElement(channel);
    const QByteArray data = document.finishedData();
    // Drops what the writer puts before the channel element, so expected strings begin with the
    // markup under test.
    return QString::fromUtf8(data.mid(data.indexOf("<channel>")));
}

std::shared_ptr<VLFeedImage> readImage(const QByteArray &xml)
{
    VLError error;
    const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(xml, &error);
    // Does not end the test when parsing fails; the caller then gets null.
    EXPECT_TRUE(document) << error.toString().toStdString();
    if (!document)
        return nullptr;
    const VLXMLElement root = document->rootElement();
    // Accepts an image element as the root, as in the literals here, or a parent around it, as in
    // the channel that writtenImage() produces.
    return VLFeedImage::feedImageWithElement(
        root.name() == u"image" ? root : root.firstChildForName(QStringLiteral("image")));
}

class VLFeedImageTests : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_show = makeFolder(*m_library, QStringLiteral("Show"));
        m_feed = placedFeed(*m_show, QStringLiteral("show.xml"), ShowFile);
        // This path becomes part of the server address of an uploaded picture.
        m_feed->feedAttributes()->setImagesPath(QStringLiteral("art"));
        undoManager().removeAllActions();
    }

    // A valid web image of the feed, apart from what the test changes.
    std::shared_ptr<VLFeedImage> validImage() const
    {
        auto image = std::make_shared<VLFeedImage>();
        image->setUrl(WebLogo);
        image->setTitle(QStringLiteral("Morning Show"));
        image->setLink(FeedLink);
        // Without a feed there is no feed link to compare with, and the link would be reported.
        // The image gets a plain pointer, so m_feed has to outlive its use.
        image->setFeed(m_feed.get());
        return image;
    }

    QString makePicture(const QString &name, int width, int height) const
    {
        const QString path = m_folder + u'/' + name;
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // QImage::save() picks the format from the suffix of the name. A second call with the same
        // name replaces the picture.
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
        return path;
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_show;
    std::shared_ptr<VLFeed> m_feed;
};

TEST_F(VLFeedImageTests, ReadsFirstChildrenCleansURLsAndToleratesMissingOrBadValues)
{
    const auto image = readImage(R"(<image>
        <url>https://cdn.example.com/
logo.png</url><url>https://other.example.com/x.png</url>
        <title>Morning Show</title><description>Sunrise</description>
        <width>88</width><height>many</height></image>)");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->url(), WebLogo);
    EXPECT_EQ(image->title(), QStringLiteral("Morning Show"));
    EXPECT_EQ(image->descriptionText(), QStringLiteral("Sunrise"));
    EXPECT_EQ(image->width(), 88);
    EXPECT_EQ(image->height(), 0);
    // No link child: no link, which the validation then reports.
    EXPECT_TRUE(image->link().isEmpty());
    // A width of 88 with no height would be an error of its own. With the height filled in, the
    // missing link is the only thing left to report.
    image->setHeight(31);
    image->setFeed(m_feed.get());
    VLValidationErrors errors;
    EXPECT_FALSE(image->isValid(&errors));
    EXPECT_EQ(errorList(errors), QStringList{"link: Image link should be the same as feed link."});
    EXPECT_EQ(VLValidation::errorForKey(errors, QStringLiteral("link")).localizedFailureReason(),
              QStringLiteral("Set the image link to \"https://example.com/show/\"."));

    // Addresses that cannot be read become empty, but the image is still created.
    const auto unreadable = readImage("<image><url>not a url</url><link>http://[bad</link></image>");
    EXPECT_TRUE(unreadable->url().isEmpty());
    EXPECT_TRUE(unreadable->link().isEmpty());
}

TEST_F(VLFeedImageTests, WritesChildrenInOrderAndSizesOnlyAbove0)
{
    const auto image = validImage();
    // Sizes of 0 and an empty description produce no elements at all.
    EXPECT_EQ(writtenImage(*image).toStdString(),
              "<channel><image><url>https://cdn.example.com/logo.png</url><title>Morning Show</title>"
              "<link>https://example.com/show/</link></image></channel>\n");
    image->setWidth(144);
    image->setHeight(40);
    image->setDescriptionText(QStringLiteral("Sun & rise"));
    // The order of the children is the writer's own: the description comes last, after the sizes.
    EXPECT_EQ(writtenImage(*image).toStdString(),
              "<channel><image><url>https://cdn.example.com/logo.png</url><title>Morning Show</title>"
              "<link>https://example.com/show/</link><width>144</width><height>40</height>"
              "<description>Sun &amp; rise</description></image></channel>\n");

    // Reading back what was written must give the same values, including "&", which passes through
    // the file as "&amp;".
    const auto read = readImage(writtenImage(*image).toUtf8());
    EXPECT_EQ(read->url(), image->url());
    EXPECT_EQ(read->link(), image->link());
    EXPECT_EQ(read->descriptionText(), image->descriptionText());
    EXPECT_EQ(read->height(), 40);
}

TEST_F(VLFeedImageTests, SizeChecksCollectOrStopAsTheirOrderSays)
{
    struct Case
    {
        qint64 width;
        qint64 height;
        QStringList errors;
    };
    // The limits are 144 for the width and 400 for the height, both allowed. With 200 x 500 both
    // are exceeded and both are reported. With 0 x 500 the height is too large as well, but the
    // missing width is the only error, since that check stops the validation. 0 x 0 means that no
    // size is given and passes.
    const Case cases[] = {
        {0, 0, {}},
        {144, 400, {}},
        {150, 100, {"width: Image width is too large."}},
        {0, 500, {"width: Image height is specified but width is not."}},
        {100, 401, {"height: Image height is too large."}},
        {200, 500, {"height: Image height is too large.", "width: Image width is too large."}},
        {100, 0, {"height: Image width is specified but height is not."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const auto image = validImage();
        image->setWidth(c.width);
        image->setHeight(c.height);
        VLValidationErrors errors;
        EXPECT_EQ(image->isValid(&errors), c.errors.isEmpty());
        EXPECT_EQ(errorList(errors), c.errors);
        // The verdict must not depend on whether the caller wants the list of errors.
        EXPECT_EQ(image->isValid(nullptr), c.errors.isEmpty());
    }

    // A stopping check hides what the upload record would report; the earlier checks all run.
    auto empty = std::make_shared<VLFeedImage>();
    empty->setWidth(150);
    empty->setHeight(10);
    VLValidationErrors errors;
    EXPECT_FALSE(empty->isValid(&errors));
    EXPECT_EQ(errorList(errors), QStringList({"link: Image link should be the same as feed link.",
                                              "title: Image title is empty.", "url: Image URL is empty.",
                                              "width: Image width is too large."}));
    EXPECT_EQ(VLValidation::errorForKey(errors, QStringLiteral("url")).localizedFailureReason(),
              QStringLiteral("Enter the URL of the image or remove the contents of the other image fields."));
    EXPECT_EQ(VLValidation::errorForKey(errors, QStringLiteral("url")).domain(),
              QStringLiteral("Feed Image"));
    EXPECT_EQ(VLValidation::errorForKey(errors, QStringLiteral("url")).code(), 10001);
}

TEST_F(VLFeedImageTests, OnlyPNGJPEGAndGIFPicturesOrUnknownTypesPass)
{
    // Only a type known to be something else is refused. An address without a suffix passes, the
    // dot in the folder name "v1.2" does not count as one, and "ashx" says nothing about a
    // picture, so it passes too. Letter case is ignored, as "logo.JPG" shows.
    const struct
    {
        const char *url;
        bool valid;
    } cases[] = {
        {"https://e.com/logo.png", true},   {"https://e.com/logo.JPG", true},
        {"https://e.com/logo.jpeg", true},  {"https://e.com/logo.jpe", true},
        {"https://e.com/logo.gif", true},   {"https://e.com/logo", true},
        {"https://e.com/v1.2/logo", true},  {"https://e.com/logo.ashx?id=3", true},
        {"https://e.com/logo.tiff", false}, {"https://e.com/logo.tif", false},
        {"https://e.com/logo.bmp", false},  {"https://e.com/logo.html", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const auto image = validImage();
        image->setUrl(QUrl(QString::fromLatin1(c.url)));
        VLValidationErrors errors;
        EXPECT_EQ(image->isValid(&errors), c.valid);
        EXPECT_EQ(errorList(errors),
                  c.valid ? QStringList() : QStringList{"url: Image is not a valid type."});
    }
}

TEST_F(VLFeedImageTests, EditorSizeFieldsTakeTheirRangesOnly)
{
    // Both ranges include their ends: 0 and 144 are accepted for the width, -1 and 145 are not;
    // for the height 400 is the last accepted value. Wrapping the calls lets width and height
    // share one loop.
    const struct
    {
        std::function<bool(VLError *)> validate;
        bool valid;
        const char *description;
    } cases[] = {
        {[](VLError *e) { return VLFeedImage::validateWidth(0, e); }, true, ""},
        {[](VLError *e) { return VLFeedImage::validateWidth(144, e); }, true, ""},
        {[](VLError *e) { return VLFeedImage::validateWidth(145, e); }, false,
         "Image width must be between 0 and 144."},
        {[](VLError *e) { return VLFeedImage::validateWidth(-1, e); }, false,
         "Image width must be between 0 and 144."},
        {[](VLError *e) { return VLFeedImage::validateHeight(400, e); }, true, ""},
        {[](VLError *e) { return VLFeedImage::validateHeight(401, e); }, false,
         "Image height must be between 0 and 400."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        VLError error;
        EXPECT_EQ(c.validate(&error), c.valid);
        if (c.valid) {
            // An accepted value must leave the error untouched.
            EXPECT_TRUE(error.isNull());
        } else {
            EXPECT_EQ(error.localizedDescription().toStdString(), c.description);
            EXPECT_EQ(error.code(), 20003);
            EXPECT_EQ(error.userInfo().size(), 1);
        }
    }
}

TEST_F(VLFeedImageTests, EverySetterNamesItsActionSavesTheFeedAndIsUndone)
{
    const auto image = m_feed->image();
    // The functions capture image by reference, and each pair sets and reads the same property,
    // which lets one loop test all six setters.
    const struct
    {
        const char *actionName;
        std::function<void()> apply;
        std::function<QVariant()> value;
    } cases[] = {
        {"Set Image URL", [&] { image->setUrl(WebLogo); }, [&] { return QVariant(image->url()); }},
        {"Set Image Title", [&] { image->setTitle(QStringLiteral("Logo")); },
         [&] { return QVariant(image->title()); }},
        {"Set Image Link", [&] { image->setLink(FeedLink); }, [&] { return QVariant(image->link()); }},
        {"Set Image Width", [&] { image->setWidth(88); }, [&] { return QVariant(image->width()); }},
        {"Set Image Height", [&] { image->setHeight(31); }, [&] { return QVariant(image->height()); }},
        {"Set Image Description", [&] { image->setDescriptionText(QStringLiteral("Sunrise")); },
         [&] { return QVariant(image->descriptionText()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.actionName);
        const QVariant before = c.value();
        // With the feed's file deleted, its return after the setter proves that the change was
        // saved, without comparing contents or dates.
        ASSERT_TRUE(QFile::remove(m_feed->absoluteFilename()));
        c.apply();
        EXPECT_TRUE(QFileInfo::exists(m_feed->absoluteFilename()));
        EXPECT_EQ(undoManager().undoActionName().toStdString(), c.actionName);
        const QVariant after = c.value();
        EXPECT_NE(after, before);
        undoManager().undo();
        EXPECT_EQ(c.value(), before);
        undoManager().redo();
        EXPECT_EQ(c.value(), after);

        // The same value again is no change.
        undoManager().removeAllActions();
        c.apply();
        EXPECT_FALSE(undoManager().canUndo());
    }

    // A size field emptied in the editor is 0.
    image->setNilValueForKey(QStringLiteral("width"));
    image->setNilValueForKey(QStringLiteral("height"));
    EXPECT_EQ(image->width(), 0);
    EXPECT_EQ(image->height(), 0);
}

TEST_F(VLFeedImageTests, ALocalPictureIsUploadedAndNamedByItsServerAddress)
{
    const auto image = m_feed->image();
    // Gives the image a web address that the undo below has to bring back, and then clears the
    // stack so that the choice of the picture stands alone.
    image->setUrl(WebLogo);
    undoManager().removeAllActions();

    // Twice the allowed width: 288 is halved to 144, and the height follows in proportion from 100
    // to 50.
    const QString picture = makePicture(QStringLiteral("Logo.png"), 288, 100);
    image->setUrl(QUrl::fromLocalFile(picture));
    const std::shared_ptr<VLFeedImageUpload> upload = image->imageUpload();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->feedImage(), image);
    EXPECT_EQ(upload->serverPath(), QStringLiteral("art"));
    EXPECT_TRUE(image->isImageUpload());
    EXPECT_FALSE(image->isOnlineImage());
    // While a record is attached, url() gives the local file and onlineImageURL() the address on
    // the server.
    EXPECT_EQ(image->url(), QUrl::fromLocalFile(picture));
    // Attaching takes the feed's title and link and the size the picture is scaled to.
    EXPECT_EQ(image->title(), QStringLiteral("Morning Show"));
    EXPECT_EQ(image->link(), FeedLink);
    EXPECT_EQ(image->width(), 144);
    EXPECT_EQ(image->height(), 50);
    EXPECT_TRUE(image->isValid(nullptr));

    const QUrl serverAddress = upload->fileURLOnServer();
    // Built from the feed link, the images path "art", the file name in lower case and the scaled
    // size: "Logo.png" at 144 x 50 becomes logo-144x50.png.
    EXPECT_EQ(serverAddress.toString().toStdString(), "https://example.com/show/art/logo-144x50.png");
    EXPECT_EQ(image->onlineImageURL(), serverAddress);
    // The feed must name the address on the server; a local path would mean nothing to its
    // readers.
    EXPECT_TRUE(writtenImage(*image).contains(QStringLiteral("<url>") + serverAddress.toString() +
                                              QStringLiteral("</url>")));

    // The whole choice is one step; undoing it detaches the record without keeping its address.
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Set Image URL"));
    undoManager().undo();
    EXPECT_FALSE(image->imageUpload());
    // Both directions of the connection have to be cut, not just the image's side.
    EXPECT_FALSE(upload->feedImage());
    EXPECT_EQ(image->url(), WebLogo);
    // Title, link and size were filled in by attaching the picture, so the same single undo clears
    // them again.
    EXPECT_TRUE(image->title().isEmpty());
    EXPECT_EQ(image->width(), 0);
    undoManager().redo();
    ASSERT_TRUE(image->imageUpload());
    EXPECT_EQ(image->url(), QUrl::fromLocalFile(picture));
}

TEST_F(VLFeedImageTests, AWebAddressDetachesTheUploadUnlessItIsTheUploadedPicture)
{
    const auto image = m_feed->image();
    image->setUrl(QUrl::fromLocalFile(makePicture(QStringLiteral("logo.png"), 100, 100)));
    const auto upload = image->imageUpload();
    ASSERT_TRUE(upload);
    const QUrl serverAddress = upload->fileURLOnServer();

    // A reader copying the written image back in keeps the record.
    image->setUrl(serverAddress);
    // The address is the one the record already stands for, so the very same record stays
    // attached.
    EXPECT_EQ(image->imageUpload(), upload);

    image->setUrl(WebLogo);
    EXPECT_FALSE(image->imageUpload());
    EXPECT_EQ(image->url(), WebLogo);
    EXPECT_TRUE(image->isOnlineImage());

    // Removing the record alone leaves the image at the uploaded picture.
    image->setUrl(QUrl::fromLocalFile(makePicture(QStringLiteral("logo.png"), 100, 100)));
    ASSERT_TRUE(image->imageUpload());
    image->setImageUpload(nullptr);
    // Unlike the undo of the choice, which restores the earlier address, removing the record keeps
    // pointing at the picture on the server.
    EXPECT_EQ(image->url(), serverAddress);
    EXPECT_TRUE(image->isOnlineImage());
}

TEST_F(VLFeedImageTests, ACopyKeepsItsValuesAndGetsItsOwnRecord)
{
    const auto image = m_feed->image();
    image->setUrl(QUrl::fromLocalFile(makePicture(QStringLiteral("logo.png"), 100, 100)));
    image->setDescriptionText(QStringLiteral("Sunrise"));

    // A record refers back to one image, so the copy cannot share it and needs its own, with the
    // same local file behind it. The copy belongs to no feed until it is given one.
    const auto copy = image->copy();
    EXPECT_EQ(copy->feed(), nullptr);
    EXPECT_EQ(copy->url(), image->url());
    EXPECT_EQ(copy->title(), QStringLiteral("Morning Show"));
    EXPECT_EQ(copy->link(), FeedLink);
    // 100 x 100 lies within the limits, so the picture keeps its size.
    EXPECT_EQ(copy->width(), 100);
    EXPECT_EQ(copy->descriptionText(), QStringLiteral("Sunrise"));
    ASSERT_TRUE(copy->imageUpload());
    EXPECT_NE(copy->imageUpload(), image->imageUpload());
    EXPECT_EQ(copy->imageUpload()->feedImage(), copy);
}

TEST_F(VLFeedImageTests, AMissingUploadFileIsReportedAtTheURL)
{
    const auto image = m_feed->image();
    const QString picture = makePicture(QStringLiteral("logo.png"), 100, 100);
    image->setUrl(QUrl::fromLocalFile(picture));
    // The file disappears only after it has been attached, so the record exists and points to
    // nothing.
    ASSERT_TRUE(QFile::remove(picture));

    // The record reports a missing file only for a library in its default place.
    EXPECT_TRUE(image->isValid(nullptr));
    // Removing the custom location makes the library count as being in its default place, which
    // turns on the check for the missing file. The image itself is unchanged between the two calls
    // of isValid().
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLCustomLibraryLocation"));
    ASSERT_TRUE(manager().libraryIsInDefaultLocation());
    VLValidationErrors errors;
    EXPECT_FALSE(image->isValid(&errors));
    // The problem is found by the upload record but listed under the image's url key, where the
    // editor's user entered the picture.
    EXPECT_EQ(errorList(errors), QStringList{"url: The file to be uploaded cannot be found."});
}

} // namespace
