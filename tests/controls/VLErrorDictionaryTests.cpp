#include "VLValidationDisplayFixtures.h"

#include "controls/VLErrorDictionary.h"
#include "controls/VLErrorLists.h"
#include "controls/VLErrorRowHeights.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace Fixture = VLValidationDisplayFixtures;

namespace {

// One line per error, so that a failure prints readably.
std::string descriptionsOf(const QList<VLError> &errors)
{
    QStringList descriptions;
    for (const VLError &error : errors)
        descriptions.append(error.localizedDescription());
    return descriptions.join(QLatin1Char('\n')).toStdString();
}

std::string lines(const QStringList &descriptions)
{
    return descriptions.join(QLatin1Char('\n')).toStdString();
}

QVariant errorValue(const QString &description)
{
    return QVariant::fromValue(Fixture::validationError(description));
}

} // namespace

TEST(VLErrorDictionaryTests, AKeyPathReachesOnlyAnErrorThroughNestedDictionaries)
{
    const VLValidationErrors errors{
        {"title", errorValue("Title")},
        {"image", QVariantMap{{"url", errorValue("Image URL")}, {"width", QStringLiteral("not an error")}}},
        {"owner", QVariantMap{}},
        {"count", 3},
        {"link", QStringLiteral("https://example.com/")},
    };
    const struct
    {
        const char *keyPath;
        const char *description; // empty: no error
    } cases[] = {
        {"title", "Title"},
        {"selection.title", "Title"},
        {"image.url", "Image URL"},
        {"selection.image.url", "Image URL"},
        {"author", ""},       // missing key
        {"image", ""},        // a nested dictionary at a plain key
        {"image.title", ""},  // missing inside the nested dictionary
        {"image.width", ""},  // a string where an error is expected
        {"owner.email", ""},  // an empty nested dictionary
        {"cloud.domain", ""}, // no nested dictionary at all
        {"title.text", ""},   // walking into an error
        {"count", ""},        // a number
        {"link", ""},         // the field's value, not an error
    };
    for (const auto &entry : cases) {
        const VLError error =
            VLErrorDictionary::errorFromValue(VLErrorDictionary::valueAtKeyPath(errors, entry.keyPath));
        EXPECT_EQ(error.isNull(), !*entry.description) << entry.keyPath;
        if (*entry.description) {
            EXPECT_EQ(error.localizedDescription().toStdString(), entry.description) << entry.keyPath;
        }
    }
}

TEST(VLErrorDictionaryTests, FlatteningIsDepthFirstInKeyOrderAndSkipsOtherValues)
{
    const VLValidationErrors errors{
        {"title", errorValue("title")},
        {"categories", QVariantMap{{"B-ID", QVariantMap{{"name", errorValue("category B")}}},
                                   {"A-ID", QVariantMap{{"name", errorValue("category A")},
                                                        {"domain", errorValue("domain A")}}}}},
        {"author", errorValue("author")},
        {"enclosure", QVariantMap{}},
        {"note", QStringLiteral("<b>not an error</b>")},
        {"count", 12},
    };
    EXPECT_EQ(descriptionsOf(VLErrorDictionary::errorsFromDictionary(errors)),
              lines({"author", "domain A", "category A", "category B", "title"}));
    EXPECT_TRUE(VLErrorDictionary::errorsFromDictionary({}).isEmpty());
}

TEST(VLErrorDictionaryTests, AFeedListsItsChannelThenItsItemsInNumericOrder)
{
    const auto feed = Fixture::invalidFeed();
    feed->setUseiTunesExtension(true);
    feed->validate();

    EXPECT_EQ(descriptionsOf(VLErrorLists::errorsOfFeed(*feed)),
              lines({
                  // The channel, its keys in order: the image's address, the title, the webmaster.
                  "Image URL is empty.",
                  "Title is empty.",
                  "Webmaster does not contain an email address.",
                  // The podcast values.
                  "No iTunes category chosen.",
                  "No iTunes artwork provided.",
                  // Item 2 before item 10.
                  "Item 2: Either Title or Description must not be empty.",
                  "Item 10: Either Title or Description must not be empty.",
              }));
    EXPECT_TRUE(VLErrorLists::errorsOfFeed(*Fixture::validFeed(3)).isEmpty());
}

TEST(VLErrorDictionaryTests, AnItemListsItsOwnFieldsAndItsNestedCategories)
{
    const auto item = Fixture::itemOfNewFeed(QString());
    item->setAuthor(QStringLiteral("nobody"));
    item->addCategory(VLCategory::categoryWithName(QString(), QString()));
    item->validate();

    EXPECT_EQ(descriptionsOf(VLErrorLists::errorsOfItem(*item)),
              lines({"Author does not contain an email address.", "Category name is empty.",
                     "Either Title or Description must not be empty."}));
}

TEST(VLErrorDictionaryTests, RowHeightsFollowTheWidthsAndAreMeasuredOncePerWidth)
{
    const QString longText =
        QStringLiteral("Enter an email address, or remove everything from the field. ").repeated(4);
    VLErrorRowHeights heights;
    heights.setFont(QApplication::font());
    heights.setErrors({Fixture::validationError(QStringLiteral("Short."), longText),
                       Fixture::validationError(longText),
                       Fixture::validationError(QStringLiteral("x").repeated(400)),
                       Fixture::validationError(QStringLiteral("Title is empty."))});

    const int narrowLong = heights.heightOfRow(0, 200, 200);
    const int narrowDescription = heights.heightOfRow(1, 200, 200);
    const int narrowUnbroken = heights.heightOfRow(2, 200, 200);
    const int oneLine = heights.heightOfRow(3, 200, 200);
    EXPECT_EQ(heights.measurementCount(), 4);

    // The longer text of a row sets its height, whichever column holds it.
    EXPECT_GT(narrowLong, oneLine);
    EXPECT_EQ(narrowLong, narrowDescription);
    // A word too long for the column wraps too.
    EXPECT_GT(narrowUnbroken, oneLine);
    // A row without a failure reason is as high as its description, plus the padding.
    const qreal lineHeight = QFontMetricsF(heights.font()).height();
    EXPECT_NEAR(oneLine, lineHeight + VLErrorRowHeights::VerticalPadding, 2.0);

    // Asking again at the same widths measures nothing.
    EXPECT_EQ(heights.heightOfRow(0, 200, 200), narrowLong);
    EXPECT_EQ(heights.measurementCount(), 4);

    // Wider columns: fewer lines, measured once more per row.
    EXPECT_LT(heights.heightOfRow(0, 200, 900), narrowLong);
    EXPECT_LT(heights.heightOfRow(1, 900, 200), narrowDescription);
    EXPECT_EQ(heights.measurementCount(), 6);
    EXPECT_EQ(heights.heightOfRow(99, 200, 200), VLErrorRowHeights::VerticalPadding);
}
