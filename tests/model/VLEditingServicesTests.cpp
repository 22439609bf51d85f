/*
 * Checks that the Markdown flags are put together from switches in the user defaults, and that the
 * default preview style is one shared object from the full list. The defaults are shared by the
 * whole process, so the fixture removes the switches after each of its tests.
 */
#include "editing/VLMarkdownExtensions.h"
#include "editing/VLPreviewStyle.h"
#include "platform/VLUserDefaults.h"

#include <gtest/gtest.h>

namespace {

// The fixture clears exactly these keys; a switch missing here would keep its value for later
// tests.
const QStringList MarkdownSwitches = {VLMarkdownUseAutoLinkedURLs, VLMarkdownUseFencedCodeBlocks,
                                      VLMarkdownUseHardNewLines,   VLMarkdownUseStrikethroughs,
                                      VLMarkdownUseTables,         VLMarkdownUseUnderscoresInWords};

class VLMarkdownExtensionsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (const QString &key : MarkdownSwitches)
            VLUserDefaults::standardUserDefaults().removeObjectForKey(key);
    }
};

TEST_F(VLMarkdownExtensionsTest, EachSwitchedOnDefaultAddsItsExtension)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    EXPECT_EQ(markdownExtensionsFromPreferences().toInt(), 0);

    defaults.setObject(true, VLMarkdownUseTables);
    defaults.setObject(true, VLMarkdownUseAutoLinkedURLs);
    defaults.setObject(false, VLMarkdownUseStrikethroughs);
    // Two switches on give two bits, 0x100 and 0x1. A stored false adds nothing, just like a
    // missing value.
    EXPECT_EQ(markdownExtensionsFromPreferences().toInt(), 0x101);

    for (const QString &key : MarkdownSwitches)
        defaults.setObject(true, key);
    // 0x369 has six bits set, one for each switch.
    EXPECT_EQ(markdownExtensionsFromPreferences().toInt(), 0x369);
    defaults.setObject(false, VLMarkdownUseUnderscoresInWords);
    EXPECT_FALSE(markdownExtensionsFromPreferences().testFlag(VLMarkdownExtensionUnderscoresInWords));
}

TEST(VLPreviewStyleTests, TheDefaultStyleIsOneOfTheListedStyles)
{
    const auto style = VLPreviewStyle::defaultStyle();
    ASSERT_TRUE(style);
    EXPECT_EQ(style->name(), QStringLiteral("Default"));
    EXPECT_EQ(VLPreviewStyle::defaultStyle(), style);
    EXPECT_TRUE(VLPreviewStyle::allPreviewStyles().contains(style));
}

} // namespace
