/*
 * Checks that the user info map holds a failure reason only when one was given, and that an error
 * can be stored through an out parameter.
 */
#include "platform/VLError.h"

#include <gtest/gtest.h>

TEST(VLError, UserInfoBuilderHoldsOnlyTheGivenTexts)
{
    const QVariantMap withoutReason = VLError::dictionaryWithErrorDescription(QStringLiteral("Failed"));
    EXPECT_EQ(withoutReason.size(), 1);
    EXPECT_EQ(withoutReason.value(VLError::LocalizedDescriptionKey).toString(), QStringLiteral("Failed"));

    const QVariantMap withReason =
        VLError::dictionaryWithErrorDescription(QStringLiteral("Failed"), QStringLiteral("Disk full."));
    EXPECT_EQ(withReason.size(), 2);
    EXPECT_EQ(withReason.value(VLError::LocalizedFailureReasonKey).toString(), QStringLiteral("Disk full."));
}

TEST(VLError, OutParameterMayBeNull)
{
    // A null out parameter drops the error, so code that reports one need not test the pointer
    // first.
    VLError::set(nullptr, VLError(QStringLiteral("D"), 1));
    VLError error;
    EXPECT_TRUE(error.isNull());
    VLError::set(&error, VLError::withDescription(QStringLiteral("D"), 7, QStringLiteral("Text")));
    EXPECT_EQ(error.domain(), QStringLiteral("D"));
    EXPECT_EQ(error.code(), 7);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Text"));
}
