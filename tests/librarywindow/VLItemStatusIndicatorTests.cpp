/*
 * Checks the mark an item gets and the error its popup shows, each with a table of inputs and
 * expected values. The first table sends a status with the error and selection flags through
 * forItem() and forStatusColumn(); the column is not told about errors, so the two results differ
 * where errors exist. The second table collects errors from numberedError() and expects
 * errorForItemErrors() to return a null error, the single error's text or a summary.
 */
#include "librarywindow/VLItemStatusIndicator.h"

#include "model/VLFeed.h"

#include <gtest/gtest.h>

namespace {

// The description reads "Item 3: No title" while the bare "No title" is kept under its own key.
// The popup test expects the bare text, so a result with the number in it fails.
QVariant numberedError(const QString &original)
{
    QVariantMap userInfo = VLError::dictionaryWithErrorDescription(QStringLiteral("Item 3: ") + original);
    userInfo.insert(VLFeedOriginalErrorDescription, original);
    return QVariant::fromValue(VLError(QStringLiteral("Feed"), 20002, userInfo));
}

} // namespace

// The mark for each status, with and without errors, on plain and selected rows; the status column's own.
TEST(VLItemStatusIndicatorTest, TheMarkFollowsErrorsThenStatus)
{
    struct Case
    {
        quint64 status;
        bool errors;
        bool emphasised;
        VLItemStatusIndicator item;
        VLItemStatusIndicator column;
    };
    const VLItemStatusIndicator none;
    const VLItemStatusIndicator warning{true, "WarningTemplate", true, "Error", true};
    const VLItemStatusIndicator scheduled{true, "ItemScheduledTemplate", true, "Publishing Scheduled", false};
    const VLItemStatusIndicator draft{true, "ItemDraftTemplate", true, "Draft", false};
    // Errors win over any status in the item's mark, so status 3 with errors is a warning there
    // and still a draft in the column. For status 0 the item's mark is hidden but keeps the text
    // "Published", while the column gets an empty mark. A status outside the known ones, 7 here,
    // gives an empty mark in both.
    const Case cases[] = {
        {0, false, false, {false, {}, false, "Published", false}, none},
        {1,
         false,
         false,
         {true, "ItemUnpublished", false, "Unpublished", false},
         {true, "ItemUnpublished", false, "Unpublished", false}},
        {1,
         false,
         true,
         {true, "ItemUnpublished", true, "Unpublished", false},
         {true, "ItemUnpublishedTemplate", true, "Unpublished", false}},
        {2, false, false, scheduled, scheduled},
        {3, false, true, draft, draft},
        {0, true, false, warning, none},
        {3, true, true, warning, draft},
        {7, false, false, none, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << (c.errors ? " with errors" : "")
                                        << (c.emphasised ? " selected" : ""));
        EXPECT_EQ(VLItemStatusIndicator::forItem(c.status, c.errors, c.emphasised), c.item);
        EXPECT_EQ(VLItemStatusIndicator::forStatusColumn(c.status, c.emphasised), c.column);
    }
}

// One error shows its own text without the item's number; two, or a nested entry of two, the summary.
TEST(VLItemStatusIndicatorTest, ThePopupShowsTheSingleErrorElseASummary)
{
    const QVariant noTitle = numberedError(QStringLiteral("No title"));
    const QVariant noLink = numberedError(QStringLiteral("No link"));
    struct Case
    {
        const char *name;
        VLValidationErrors errors;
        const char *description;
    };
    const char *multiple = "There are multiple validation errors for this item.";
    // A nested map counts by its entries: the enclosure with a url and a type error is a single
    // key at the top but two errors, so it gets the summary.
    const Case cases[] = {
        {"none", {}, ""},
        {"one", {{"title", noTitle}}, "No title"},
        {"nested one", {{"enclosure", QVariantMap{{"url", noLink}}}}, "No link"},
        {"two", {{"title", noTitle}, {"link", noLink}}, multiple},
        {"nested two", {{"enclosure", QVariantMap{{"url", noLink}, {"type", noTitle}}}}, multiple},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VLError error = VLItemStatusIndicator::errorForItemErrors(c.errors);
        // An empty description in the table stands for a null error, since its first character is
        // already the terminator.
        EXPECT_EQ(error.isNull(), !*c.description);
        if (!error.isNull()) {
            EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(c.description));
        }
        // The QByteArray makes this a comparison of the texts instead of the two pointers.
        if (QByteArray(c.description) == multiple) {
            EXPECT_EQ(error.code(), 20005);
            EXPECT_EQ(error.localizedFailureReason(),
                      QStringLiteral("Edit the item to view and resolve the errors."));
        }
    }
}
