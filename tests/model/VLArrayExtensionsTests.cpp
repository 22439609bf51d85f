/*
 * Checks two list helpers: one picks the shared pointers of a wanted class out of a mixed list,
 * the other looks for a dictionary equal to a given one in a list of variants. The small class
 * hierarchy supplies a subclass of a subclass and an unrelated sibling, so one list shows both
 * what a class takes in and what it leaves out.
 */
#include "model/VLArrayExtensions.h"

#include <gtest/gtest.h>

namespace {

struct Shape
{
    // The virtual destructor makes the type polymorphic, which a run-time downcast from Shape
    // requires.
    virtual ~Shape() = default;
};
struct Circle : Shape
{
};
struct Ring : Circle
{
};
struct Square : Shape
{
};

} // namespace

TEST(VLArrayExtensions, ObjectsOfAClassIncludeItsSubclassesInOrder)
{
    const auto ring = std::make_shared<Ring>();
    const auto circle = std::make_shared<Circle>();
    // The null entry belongs to no class, so asking for Shape gives 3 of these 4 entries.
    const QList<std::shared_ptr<Shape>> shapes{ring, std::make_shared<Square>(), nullptr, circle};

    const QList<std::shared_ptr<Circle>> circles = VLArrayExtensions::arrayOfObjectsOfClass<Circle>(shapes);
    ASSERT_EQ(circles.size(), 2);
    EXPECT_EQ(circles.at(0), ring);
    EXPECT_EQ(circles.at(1), circle);
    EXPECT_EQ(VLArrayExtensions::arrayOfObjectsOfClass<Shape>(shapes).size(), 3);
    EXPECT_TRUE(VLArrayExtensions::arrayOfObjectsOfClass<Ring>(QList<std::shared_ptr<Shape>>{}).isEmpty());
}

TEST(VLArrayExtensions, FindsTheFirstEqualDictionary)
{
    const QVariantMap wanted{{QStringLiteral("title"), QStringLiteral("Episode")},
                             {QStringLiteral("number"), 3}};
    const QVariantMap other{{QStringLiteral("title"), QStringLiteral("Episode")},
                            {QStringLiteral("number"), 4}};
    const QVariantMap nested{{QStringLiteral("inner"), wanted}};

    struct Case
    {
        const char *name;
        QVariantList array;
        QVariantMap dictionary;
        bool found;
    } cases[] = {
        {"equal element", {other, QStringLiteral("text"), wanted}, wanted, true},
        {"same numbers of another type",
         {QVariantMap{{QStringLiteral("number"), 3.0}}},
         QVariantMap{{QStringLiteral("number"), 3}},
         true},
        {"nested dictionaries compared by value",
         {nested},
         QVariantMap{{QStringLiteral("inner"), wanted}},
         true},
        {"subset is not equal",
         {QVariantMap{{QStringLiteral("title"), QStringLiteral("Episode")}}},
         wanted,
         false},
        {"a list holding the dictionary is no dictionary", {QVariant(QVariantList{wanted})}, wanted, false},
        {"empty array", {}, wanted, false},
    };
    for (const Case &c : cases) {
        // A miss is an empty optional. The match is dereferenced only when present, so an
        // unexpected miss shows up as a failed check on has_value.
        const std::optional<QVariantMap> match =
            VLArrayExtensions::dictionaryEqualToDictionary(c.array, c.dictionary);
        EXPECT_EQ(match.has_value(), c.found) << c.name;
        if (match) {
            EXPECT_EQ(*match, c.dictionary) << c.name;
        }
    }
}
