/*
 * Registers the application's value transformers and looks them up again by name, first the
 * forward and then the reverse function. Two forward functions are also called, to show that a
 * name leads to the right conversion and not just to some function.
 */
#include "app/VLValueTransformerRegistration.h"
#include "platform/VLValueTransformer.h"

#include <gtest/gtest.h>

TEST(VLValueTransformerRegistration, RegistersTheTwentyFourNamesWithTheirReverseFunctions)
{
    VLValueTransformerRegistration::registerValueTransformers();
    // The flag tells whether a reverse function is registered as well. Names are tested one by one
    // from this table, so a new transformer needs a row here to be covered.
    const std::pair<const char *, bool> names[] = {
        {"VLStringToURLTransformer", true},
        {"VLInfoMenuTitleTransformer", false},
        {"VLShortFilenameTransformer", true},
        {"VLItemCategoriesWindowTitleTransformer", false},
        {"VLValidFilenameTransformer", true},
        {"VLBoolToStringTransformer", false},
        {"VLHTMLImageAlignmentTransformer", true},
        {"VLLanguageCodeTransformer", true},
        {"VLTimeDateFormatTransformer", false},
        {"VLTemplateTypeStringTransformer", false},
        {"VLServerProtocolTransformer", false},
        {"VLFileDisplayNameTransformer", false},
        {"VLFileExistsColorTransformer", false},
        {"VLHTMLToStringTransformer", false},
        {"VLHTMLTextTransformer", true},
        {"VLSWUpdateIntervalToSeconds", true},
        {"VLArrayToStringTransformer", true},
        {"VLItemCategoriesErrorDictionaryToErrorTransformer", false},
        {"VLFloatStyleTransformer", true},
        {"VLWeblogPopupToWeblogSoftwareTransformer", true},
        {"VLSharingButtonTitleTransformer", false},
        {"VLColorComponentValueTransformer", true},
        {"VLDateWithZeroSecondsTransformer", true},
        {"VLItemNumberTransformer", false},
    };
    for (const auto &[name, reversible] : names) {
        EXPECT_TRUE(VLValueTransformer::valueTransformerForName(QString::fromLatin1(name))) << name;
        // Compares in both directions: a missing reverse function fails the test, and so does one
        // registered for a transformer marked as one-way.
        EXPECT_EQ(bool(VLValueTransformer::reverseValueTransformerForName(QString::fromLatin1(name))),
                  reversible)
            << name;
    }
    // The update-interval transformer answers only to the name the layouts use.
    EXPECT_EQ(
        VLValueTransformer::valueTransformerForName(QStringLiteral("VLSWUpdateIntervalToSeconds"))(604800)
            .toInt(),
        1);
    // This one name lacks the Transformer ending that the others have, and the longer spelling
    // must find nothing.
    EXPECT_FALSE(VLValueTransformer::valueTransformerForName(
        QStringLiteral("VLSWUpdateIntervalToSecondsTransformer")));
    EXPECT_EQ(VLValueTransformer::valueTransformerForName(QStringLiteral("VLServerProtocolTransformer"))(6)
                  .toString(),
              QStringLiteral("WebDAV"));
}
