/*
 * Checks how a feed's validation errors are reduced to the one error the sidebar shows.
 * errorForValidationErrors takes a flag for channel errors, the channel's dictionary and the item
 * errors keyed by number. A table of such inputs is run through it, and domain, code, description
 * and failure reason are compared. A dictionary value is either an error or another dictionary, so
 * nesting is part of what is tested.
 */
#include "librarywindow/VLSidebarItemError.h"

#include <gtest/gtest.h>

namespace {

// All input errors share this domain and code, so a result with 20002 is an input error passed
// through unchanged, while a summary has a code of its own.
VLError error(const QString &description)
{
    return VLError::withDescription(QStringLiteral("Feed"), 20002, description);
}

QVariant entry(const QString &description)
{
    return QVariant::fromValue(error(description));
}

} // namespace

TEST(VLSidebarItemError, ShowsTheSingleErrorItselfElseASummaryThatSaysWhereToLook)
{
    const QVariantMap oneChannelError{{QStringLiteral("title"), entry(QStringLiteral("No title"))}};
    const QVariantMap twoChannelErrors{{QStringLiteral("title"), entry(QStringLiteral("No title"))},
                                       {QStringLiteral("link"), entry(QStringLiteral("No link"))}};
    // The same nested value is used twice with different results: as channel errors its single
    // entry is unwrapped and shown, as an item's errors it leads to the summary.
    const QVariantMap nestedOne{
        {QStringLiteral("image"),
         QVariantMap{{QStringLiteral("url"), entry(QStringLiteral("No image URL"))}}}};
    const QVariantMap nestedTwo{
        {QStringLiteral("image"),
         QVariantMap{{QStringLiteral("url"), entry(QStringLiteral("No image URL"))},
                     {QStringLiteral("title"), entry(QStringLiteral("No image title"))}}}};
    const QVariantMap deeper{
        {QStringLiteral("enclosure"),
         QVariantMap{{QStringLiteral("media"),
                      QVariantMap{{QStringLiteral("url"), entry(QStringLiteral("Deep"))}}}}}};
    using Items = QMap<qsizetype, VLValidationErrors>;
    const QVariantMap itemTitle{{QStringLiteral("title"), entry(QStringLiteral("Item 1: No title"))}};

    struct Case
    {
        const char *name;
        // Kept apart from the dictionary because it can be true while the dictionary is empty,
        // which gives the channel summary.
        bool hasChannelErrors;
        QVariantMap channel;
        Items items;
        qint64 code;
        QString description;
        // Empty for errors passed through, since error() sets no failure reason.
        QString reason;
    };
    const QString channelSummary = QStringLiteral("This feed has validation errors.");
    const QString channelReason =
        QStringLiteral("Check the warning icons shown in the Feed view to resolve the errors.");
    const QString oneItem = QStringLiteral("One of the items in this feed has validation errors.");
    const QString oneItemReason =
        QStringLiteral("Edit the item shown with a warning icon to view and resolve the errors.");
    const QString itemsReason =
        QStringLiteral("Edit the items with warning icons to view and resolve the errors.");
    // Channel errors are looked at before item errors, so an item's error is hidden while the
    // channel has one. A lone item with one direct error shows that error. The count in the last
    // case is the number of items: keys 1, 2 and 5 give 3, not 5.
    const Case cases[] = {
        {"one channel error", true, oneChannelError, {}, 20002, QStringLiteral("No title"), {}},
        {"a one-entry dictionary is unwrapped",
         true,
         nestedOne,
         {},
         20002,
         QStringLiteral("No image URL"),
         {}},
        {"two channel errors", true, twoChannelErrors, {}, 200010, channelSummary, channelReason},
        {"a dictionary of two", true, nestedTwo, {}, 200010, channelSummary, channelReason},
        // The podcast or sharing settings have errors that the channel dictionary does not hold.
        {"errors outside the channel dictionary", true, {}, {}, 200010, channelSummary, channelReason},
        {"channel errors come first",
         true,
         oneChannelError,
         Items{{1, itemTitle}},
         20002,
         QStringLiteral("No title"),
         {}},
        {"one item with one error",
         false,
         {},
         Items{{1, itemTitle}},
         20002,
         QStringLiteral("Item 1: No title"),
         {}},
        {"one item with a nested error", false, {}, Items{{1, nestedOne}}, 20005, oneItem, oneItemReason},
        {"one item with two errors", false, {}, Items{{1, twoChannelErrors}}, 20005, oneItem, oneItemReason},
        {"one item, deeper", false, {}, Items{{1, deeper}}, 20005, oneItem, oneItemReason},
        {"three items",
         false,
         {},
         Items{{1, itemTitle}, {2, itemTitle}, {5, itemTitle}},
         20005,
         QStringLiteral("There are 3 items with validation errors in this feed."),
         itemsReason},
    };
    for (const Case &c : cases) {
        // Names the failing case, since the checks below are the same for each.
        SCOPED_TRACE(c.name);
        const VLError shown =
            VLSidebarItemError::errorForValidationErrors(c.hasChannelErrors, c.channel, c.items);
        EXPECT_EQ(shown.domain(), QStringLiteral("Feed"));
        EXPECT_EQ(shown.code(), c.code);
        EXPECT_EQ(shown.localizedDescription(), c.description);
        EXPECT_EQ(shown.localizedFailureReason(), c.reason);
    }
    // With no errors at all the result is a null error, which callers can tell from a real one.
    EXPECT_TRUE(VLSidebarItemError::errorForValidationErrors(false, {}, {}).isNull());
}
