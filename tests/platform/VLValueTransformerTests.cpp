/*
 * Exercises a registry, reached through static functions, that maps a name to a forward function
 * and an optional reverse one. Lookups hand back the function itself, and an empty function stands
 * for an unknown name or a missing direction. The registry belongs to no object here, so the test
 * removes both of its names before it ends.
 */
#include "platform/VLValueTransformer.h"

#include <gtest/gtest.h>

TEST(VLValueTransformer, RegistersAForwardAndAnOptionalReverseFunction)
{
    const QString twoWay = QStringLiteral("VLTestTwoWayTransformer");
    const QString oneWay = QStringLiteral("VLTestOneWayTransformer");
    // 21 doubles to 42 and 42 halves to 21, so swapped directions would show.
    VLValueTransformer::setValueTransformerForName(
        twoWay, [](const QVariant &value) { return value.toInt() * 2; },
        [](const QVariant &value) { return value.toInt() / 2; });
    VLValueTransformer::setValueTransformerForName(oneWay,
                                                   [](const QVariant &value) { return value.toInt() + 1; });

    EXPECT_EQ(VLValueTransformer::valueTransformerForName(twoWay)(21).toInt(), 42);
    EXPECT_EQ(VLValueTransformer::reverseValueTransformerForName(twoWay)(42).toInt(), 21);
    EXPECT_EQ(VLValueTransformer::valueTransformerForName(oneWay)(1).toInt(), 2);
    EXPECT_FALSE(VLValueTransformer::reverseValueTransformerForName(oneWay));

    // Registering again replaces both; an empty forward function removes the name.
    VLValueTransformer::setValueTransformerForName(twoWay, [](const QVariant &) { return 0; });
    // The old reverse function must not survive beside a forward function it does not undo.
    EXPECT_FALSE(VLValueTransformer::reverseValueTransformerForName(twoWay));
    VLValueTransformer::setValueTransformerForName(twoWay, {});
    EXPECT_FALSE(VLValueTransformer::valueTransformerForName(twoWay));
    EXPECT_FALSE(VLValueTransformer::reverseValueTransformerForName(QStringLiteral("NoSuchTransformer")));
    VLValueTransformer::setValueTransformerForName(oneWay, {});
}
