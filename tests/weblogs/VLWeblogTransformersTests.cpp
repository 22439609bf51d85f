/*
 * Checks two value transformers through their static calls: one translates weblog software codes
 * to pop-up positions and back, the other picks a button title by whether an account value is
 * present.
 */
#include "weblogs/VLSharingButtonTitleTransformer.h"
#include "weblogs/VLWeblogPopupToWeblogSoftwareTransformer.h"

#include <gtest/gtest.h>

TEST(VLWeblogPopupToWeblogSoftwareTransformer, MapsSoftwareCodesAndPopUpPositions)
{
    // Position 5 is the separator and has no row here, so the codes from 1000 on sit one place
    // further down: 1000 gives 6 and 1002 gives 8.
    const std::pair<qint64, qint64> table[] = {{0, 0}, {1, 1},    {2, 2},    {3, 3},
                                               {4, 4}, {1000, 6}, {1001, 7}, {1002, 8}};
    for (const auto &[software, position] : table) {
        EXPECT_EQ(VLWeblogPopupToWeblogSoftwareTransformer::transformedValue(software).toLongLong(),
                  position);
        EXPECT_EQ(VLWeblogPopupToWeblogSoftwareTransformer::reverseTransformedValue(position).toLongLong(),
                  software);
    }
    // The separator and anything outside the tables give 0.
    for (const QVariant &outside : {QVariant(5), QVariant(9), QVariant(-1), QVariant()})
        EXPECT_EQ(VLWeblogPopupToWeblogSoftwareTransformer::reverseTransformedValue(outside).toLongLong(), 0);
    // Here 5 is a software code, just past the low run of 0 to 4, and not the separator's
    // position.
    for (const QVariant &outside : {QVariant(5), QVariant(999), QVariant(1003), QVariant()})
        EXPECT_EQ(VLWeblogPopupToWeblogSoftwareTransformer::transformedValue(outside).toLongLong(), 0);
}

TEST(VLSharingButtonTitleTransformer, SetUpUntilAnAccountIsThere)
{
    EXPECT_EQ(VLSharingButtonTitleTransformer::transformedValue(QVariant()).toString(),
              QStringLiteral("Set Up..."));
    EXPECT_EQ(VLSharingButtonTitleTransformer::transformedValue(QStringLiteral("account")).toString(),
              QStringLiteral("Change..."));
}
