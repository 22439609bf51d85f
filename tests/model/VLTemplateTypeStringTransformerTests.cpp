/*
 * Checks that the type numbers 0 to 3 get their names, with 0 read like 1, and that the other
 * values tried give a null result.
 */
#include "editors/VLTemplateTypeStringTransformer.h"

#include <gtest/gtest.h>

TEST(VLTemplateTypeStringTransformer, NamesTheFourTypesOnly)
{
    // A null name marks a value that must have no result.
    const std::pair<QVariant, const char *> cases[] = {
        {0, "Custom Template"}, {1, "Custom Template"}, {2, "Standard Template"}, {3, "Default Template"},
        {4, nullptr},           {5, nullptr},           {-1, nullptr},          {QVariant(), nullptr},
    };
    for (const auto &[type, name] : cases) {
        const QVariant result = VLTemplateTypeStringTransformer::transformedValue(type);
        if (name)
            EXPECT_EQ(result.toString().toStdString(), name);
        else
            EXPECT_TRUE(result.isNull()) << type.toString().toStdString();
    }
}
