#include "model/VLTemplate.h"

#include "platform/VLLog.h"

#include <gtest/gtest.h>

namespace {

TEST(VLTemplateTests, BuiltInTemplatesComeFromTheResource)
{
    VLLogCapture log;
    const auto defaultTemplate = VLTemplate::defaultTemplate();
    ASSERT_TRUE(defaultTemplate);
    EXPECT_EQ(defaultTemplate->templateType(), VLTemplate::DefaultTemplateType);
    EXPECT_FALSE(defaultTemplate->libraryObjectIdentifier().isEmpty());
    EXPECT_NE(VLTemplate::defaultTemplate()->libraryObjectIdentifier(),
              defaultTemplate->libraryObjectIdentifier());
    // The resource lists no standard templates yet; it must still be found and read.
    EXPECT_TRUE(VLTemplate::standardTemplates().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST(VLTemplateTests, WritesBackEveryKeyItRead)
{
    const QVariantMap stored = {
        {QStringLiteral("libraryObjectIdentifier"), QStringLiteral("8E9F0A1B-2C3D-4E5F-8071-92A3B4C5D6E7")},
        {QStringLiteral("libraryObjectAppVersion"), qint64(372)},
        {QStringLiteral("name"), QStringLiteral("Sparkle")},
        {QStringLiteral("descriptionText"), QStringLiteral("For appcasts")},
        {QStringLiteral("identifier"), QStringLiteral("VLSparkleTemplate")},
        {QStringLiteral("templateType"), qint64(2)},
        {QStringLiteral("version"), qint64(380)},
        {QStringLiteral("introductionVersion"), qint64(200)},
        {QStringLiteral("feedSettings"), QVariantMap{{QStringLiteral("useSparkleExtension"), true}}},
        {QStringLiteral("sparkleViewSettings"), QVariantMap{{QStringLiteral("version"), true}}},
        {QStringLiteral("inverse.feeds"), QVariantList{}},
    };
    const auto itemTemplate = VLLibraryObject::initWithPropertyListRepresentation<VLTemplate>(
        VLLibraryObject::dictionaryFromPropertyListSerialization(stored));
    EXPECT_EQ(itemTemplate->identifier(), QStringLiteral("VLSparkleTemplate"));
    EXPECT_EQ(itemTemplate->templateType(), VLTemplate::StandardTemplateType);
    EXPECT_EQ(
        VLLibraryObject::dictionaryForPropertyListSerialization(itemTemplate->propertyListRepresentation()),
        stored);
}

} // namespace
