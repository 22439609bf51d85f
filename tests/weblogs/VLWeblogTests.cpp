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

} // namespace
