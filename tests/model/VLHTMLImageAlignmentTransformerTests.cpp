/*
 * Checks the two-way mapping between image alignment keywords and pop-up positions, with 0
 * standing for no known keyword. Both directions are static calls, so the tests need no setup.
 */
#include "editing/VLHTMLImageAlignmentTransformer.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(VLHTMLImageAlignmentTransformer, MapsKeywordsToPopUpIndexesAndBack)
{
    const QStringList keywords{
        QStringLiteral("top"),       QStringLiteral("middle"),   QStringLiteral("bottom"),
        QStringLiteral("left"),      QStringLiteral("right"),    QStringLiteral("texttop"),
        QStringLiteral("absmiddle"), QStringLiteral("baseline"), QStringLiteral("absbottom")};
    // Positions start at 1: top at index 0 gives 1, and absbottom at index 8 gives 9.
    for (qsizetype index = 0; index < keywords.size(); ++index) {
        EXPECT_EQ(VLHTMLImageAlignmentTransformer::transformedValue(keywords.at(index)).toInt(), index + 1);
        EXPECT_EQ(VLHTMLImageAlignmentTransformer::reverseTransformedValue(index + 1).toString(),
                  keywords.at(index));
    }
    // The match is case-sensitive, so Top falls to 0 just as a null value does.
    for (const QVariant &unknown : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("Top")),
                                    QVariant(QStringLiteral("center"))})
        EXPECT_EQ(VLHTMLImageAlignmentTransformer::transformedValue(unknown).toInt(), 0);
    // The valid range is 1 to 9, and 0 does not map back to a keyword.
    for (const QVariant &outside : {QVariant(0), QVariant(10), QVariant(-1), QVariant()})
        EXPECT_TRUE(VLHTMLImageAlignmentTransformer::reverseTransformedValue(outside).isNull());
}
