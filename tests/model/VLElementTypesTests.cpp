#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLLibraryManager.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLUndoManager.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

class VLElementTypesTest : public ::testing::Test
{
protected:
    // Only the back reference is under test: the feed is never asked for anything.
    std::shared_ptr<VLFeed> m_feed = VLLibraryObject::create<VLFeed>();
};

TEST_F(VLElementTypesTest, CopiesTakeEveryValueButNotTheFeed)
{
    VLFeedCloud cloud;
    cloud.setDomain(QStringLiteral("rpc.example.com"));
    cloud.setPort(80);
    cloud.setPath(QStringLiteral("/RPC2"));
    cloud.setRegisterProcedure(QStringLiteral("pleaseNotify"));
    cloud.setProtocol(QStringLiteral("xml-rpc"));
    cloud.setFeed(m_feed.get());
    const auto cloudCopy = cloud.copy();
    EXPECT_EQ(cloudCopy->domain(), QStringLiteral("rpc.example.com"));
    EXPECT_EQ(cloudCopy->port(), 80);
    EXPECT_EQ(cloudCopy->path(), QStringLiteral("/RPC2"));
    EXPECT_EQ(cloudCopy->registerProcedure(), QStringLiteral("pleaseNotify"));
    EXPECT_EQ(cloudCopy->protocol(), QStringLiteral("xml-rpc"));
    EXPECT_EQ(cloudCopy->feed(), nullptr);
    EXPECT_EQ(cloud.feed(), m_feed.get());

    VLFeedImage image;
    image.setUrl(QUrl(QStringLiteral("https://example.com/logo.png")));
    image.setTitle(QStringLiteral("Logo"));
    image.setLink(QUrl(QStringLiteral("https://example.com/")));
    image.setWidth(144);
    image.setHeight(40);
    image.setDescriptionText(QStringLiteral("The show's logo"));
    image.setFeed(m_feed.get());
    const auto imageCopy = image.copy();
    EXPECT_EQ(imageCopy->url(), image.url());
    EXPECT_EQ(imageCopy->title(), QStringLiteral("Logo"));
    EXPECT_EQ(imageCopy->link(), image.link());
    EXPECT_EQ(imageCopy->width(), 144);
    EXPECT_EQ(imageCopy->height(), 40);
    EXPECT_EQ(imageCopy->descriptionText(), QStringLiteral("The show's logo"));
    EXPECT_EQ(imageCopy->feed(), nullptr);
    EXPECT_EQ(image.feed(), m_feed.get());

    VLUndoManager editorUndoManager;
    const auto category = VLCategory::categoryWithName(QStringLiteral("Tech"), QStringLiteral("dmoz"));
    category->setFeed(m_feed.get());
    category->setUndoManager(&editorUndoManager);
    const auto categoryCopy = category->copy();
    EXPECT_EQ(categoryCopy->name(), QStringLiteral("Tech"));
    EXPECT_EQ(categoryCopy->domain(), QStringLiteral("dmoz"));
    EXPECT_NE(categoryCopy->identifier(), category->identifier());
    EXPECT_EQ(categoryCopy->feed(), nullptr);
    EXPECT_EQ(categoryCopy->undoManager(), VLLibraryManager::undoManager());
    EXPECT_EQ(category->feed(), m_feed.get());
    EXPECT_EQ(category->undoManager(), &editorUndoManager);

    // The URL's extension suggests CSS; the copy keeps the type the source was given afterwards.
    VLXMLStylesheet stylesheet;
    stylesheet.setURL(QUrl(QStringLiteral("https://example.com/feed.css")));
    stylesheet.setType(VLXMLStylesheet::XSLType);
    stylesheet.setMedia(6);
    stylesheet.setFeed(m_feed.get());
    const auto stylesheetCopy = stylesheet.copy();
    EXPECT_EQ(stylesheetCopy->URL(), stylesheet.URL());
    EXPECT_EQ(stylesheetCopy->type(), VLXMLStylesheet::XSLType);
    EXPECT_EQ(stylesheetCopy->media(), 6);
    EXPECT_NE(stylesheetCopy->identifier(), stylesheet.identifier());
    EXPECT_EQ(stylesheetCopy->feed(), nullptr);
    EXPECT_EQ(stylesheet.feed(), m_feed.get());
}

TEST_F(VLElementTypesTest, NewIdentifiersAreUpperCaseUUIDs)
{
    const VLCategory category;
    const VLXMLStylesheet stylesheet;
    for (const QString &identifier : {category.identifier(), stylesheet.identifier()}) {
        EXPECT_EQ(identifier.size(), 36) << identifier.toStdString();
        EXPECT_EQ(identifier, identifier.toUpper());
    }
    EXPECT_NE(category.identifier(), VLCategory().identifier());
}

TEST_F(VLElementTypesTest, AnySingleFieldMakesAnElementNonEmpty)
{
    struct Case
    {
        const char *name;
        std::function<bool()> isEmptyAfterSetting;
    };
    const Case cases[] = {
        {"cloud domain",
         [] {
             VLFeedCloud c;
             c.setDomain(QStringLiteral("d"));
             return c.isEmpty();
         }},
        {"cloud port",
         [] {
             VLFeedCloud c;
             c.setPort(5337);
             return c.isEmpty();
         }},
        {"cloud path",
         [] {
             VLFeedCloud c;
             c.setPath(QStringLiteral("/"));
             return c.isEmpty();
         }},
        {"cloud procedure",
         [] {
             VLFeedCloud c;
             c.setRegisterProcedure(QStringLiteral("p"));
             return c.isEmpty();
         }},
        {"cloud protocol",
         [] {
             VLFeedCloud c;
             c.setProtocol(QStringLiteral("soap"));
             return c.isEmpty();
         }},
        {"image url",
         [] {
             VLFeedImage i;
             i.setUrl(QUrl(QStringLiteral("https://e.com/a.png")));
             return i.isEmpty();
         }},
        {"image title",
         [] {
             VLFeedImage i;
             i.setTitle(QStringLiteral("t"));
             return i.isEmpty();
         }},
        {"image link",
         [] {
             VLFeedImage i;
             i.setLink(QUrl(QStringLiteral("https://e.com/")));
             return i.isEmpty();
         }},
        {"image width",
         [] {
             VLFeedImage i;
             i.setWidth(1);
             return i.isEmpty();
         }},
        {"image height",
         [] {
             VLFeedImage i;
             i.setHeight(1);
             return i.isEmpty();
         }},
        {"image description",
         [] {
             VLFeedImage i;
             i.setDescriptionText(QStringLiteral("d"));
             return i.isEmpty();
         }},
        {"category name",
         [] {
             VLCategory c;
             c.setName(QStringLiteral("n"));
             return c.isEmpty();
         }},
        {"category domain",
         [] {
             VLCategory c;
             c.setDomain(QStringLiteral("d"));
             return c.isEmpty();
         }},
        {"stylesheet URL",
         [] {
             VLXMLStylesheet s;
             s.setURL(QUrl(QStringLiteral("https://e.com/s")));
             return s.isEmpty();
         }},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(c.isEmptyAfterSetting()) << c.name;

    EXPECT_TRUE(VLFeedCloud().isEmpty());
    EXPECT_TRUE(VLFeedImage().isEmpty());
    EXPECT_TRUE(VLCategory().isEmpty());
    // Type and media alone describe no stylesheet.
    VLXMLStylesheet withoutURL;
    withoutURL.setType(VLXMLStylesheet::XSLType);
    withoutURL.setMedia(3);
    EXPECT_TRUE(withoutURL.isEmpty());
}

TEST_F(VLElementTypesTest, StylesheetURLSetsTheTypeOnlyForCSSAndXSL)
{
    const struct
    {
        const char *url;
        qint32 typeBefore;
        qint32 typeAfter;
    } cases[] = {
        {"https://example.com/feed.xsl", VLXMLStylesheet::CSSType, VLXMLStylesheet::XSLType},
        {"https://example.com/feed.css", VLXMLStylesheet::XSLType, VLXMLStylesheet::CSSType},
        {"https://example.com/feed.xsl?v=2", VLXMLStylesheet::CSSType, VLXMLStylesheet::XSLType},
        {"https://example.com/feed.CSS", VLXMLStylesheet::XSLType, VLXMLStylesheet::XSLType},
        {"https://example.com/feed.xml", VLXMLStylesheet::XSLType, VLXMLStylesheet::XSLType},
        {"https://example.com/style", VLXMLStylesheet::XSLType, VLXMLStylesheet::XSLType},
    };
    for (const auto &c : cases) {
        VLXMLStylesheet stylesheet;
        stylesheet.setType(c.typeBefore);
        stylesheet.setURL(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(stylesheet.type(), c.typeAfter) << c.url;
    }
    EXPECT_EQ(VLXMLStylesheet().media(), 0);
}

} // namespace
