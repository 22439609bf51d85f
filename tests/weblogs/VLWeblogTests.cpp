#include "weblogs/VLWeblog.h"

#include <gtest/gtest.h>

namespace {

TEST(VLWeblogTests, WritesBackEveryKeyItRead)
{
    const QVariantMap stored = {
        {QStringLiteral("libraryObjectIdentifier"), QStringLiteral("0B7E4C55-1A2B-4C3D-8E9F-A0B1C2D3E4F5")},
        {QStringLiteral("libraryObjectAppVersion"), qint64(372)},
        {QStringLiteral("name"), QStringLiteral("Studio Notes")},
        {QStringLiteral("weblogSoftware"), qint64(1001)},
        {QStringLiteral("userName"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("URL"), QStringLiteral("$VLURL$ = https://blog.example.com/xmlrpc.php")},
        {QStringLiteral("categories"),
         QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("News")}}}},
        {QStringLiteral("lastUpdated"), QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8), Qt::UTC)},
    };
    const auto weblog = VLLibraryObject::initWithPropertyListRepresentation<VLWeblog>(
        VLLibraryObject::dictionaryFromPropertyListSerialization(stored));
    EXPECT_EQ(weblog->libraryObjectIdentifier(), QStringLiteral("0B7E4C55-1A2B-4C3D-8E9F-A0B1C2D3E4F5"));
    EXPECT_EQ(VLLibraryObject::dictionaryForPropertyListSerialization(weblog->propertyListRepresentation()),
              stored);
}

TEST(VLWeblogTests, ANewWeblogWritesItsIdentity)
{
    const auto weblog = VLLibraryObject::create<VLWeblog>();
    const QVariantMap written = weblog->propertyListRepresentation();
    EXPECT_EQ(written.keys(), (QStringList{QStringLiteral("libraryObjectAppVersion"),
                                           QStringLiteral("libraryObjectIdentifier")}));
    EXPECT_EQ(written.value(QStringLiteral("libraryObjectIdentifier")), weblog->libraryObjectIdentifier());
}

TEST(VLWeblogTests, TheServersWindowAnswers)
{
    const auto weblog = VLWeblog::weblog();
    EXPECT_EQ(weblog->displayName(), QStringLiteral("Untitled Blog"));
    EXPECT_EQ(weblog->displayAddress(), QStringLiteral("No Address Set"));
    EXPECT_EQ(weblog->iconImage(), QStringLiteral("Weblog"));
    EXPECT_TRUE(weblog->isEmpty());
    weblog->setEndpointURL(QUrl(QStringLiteral("https://journal.example.com/xmlrpc.php")));
    EXPECT_FALSE(weblog->isEmpty()) << "an address makes it a blog the user set up";
    weblog->setSiteURL(QUrl(QStringLiteral("https://journal.example.com/notes/")));
    EXPECT_EQ(weblog->displayAddress(), QStringLiteral("journal.example.com/notes"));
    weblog->setName(QStringLiteral("Journal"));
    const QVariantMap written = weblog->propertyListRepresentation();
    EXPECT_EQ(written.value(QStringLiteral("name")), QStringLiteral("Journal"));
    const auto copy = weblog->copy();
    EXPECT_NE(copy->libraryObjectIdentifier(), weblog->libraryObjectIdentifier());
    EXPECT_EQ(copy->name(), QStringLiteral("Journal"));
    EXPECT_EQ(copy->siteURL(), weblog->siteURL());
}

} // namespace
