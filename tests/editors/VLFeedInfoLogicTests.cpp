/*
 * Checks three pieces of editor logic with plain values, without any view or feed: text search
 * that ignores case and accents, the choice of the sections to show, and the choice of the one
 * error that explains a pane's state. The section test passes its words in through a callback
 * built on TestSections. The other two walk through tables of cases and name the failing case in
 * the message.
 */
#include "editors/VLFeedInfoErrorSummary.h"
#include "platform/VLSearchFolding.h"
#include "editors/VLVisibleSections.h"

#include <gtest/gtest.h>

namespace {

// One row of the search table: contains is the answer expected when searchText is looked for
// inside text.
struct FoldingCase
{
    const char *text;
    const char *searchText;
    bool contains;
};

// Domain and code are the same for each of these errors, so only the description tells them apart,
// and neither matches those of the summary error.
VLError fieldError(const QString &description)
{
    return VLError::withDescription(QStringLiteral("VLFeedErrorDomain"), 1, description);
}

// Sections as plain names with their words.
struct TestSections
{
    // A section without an entry gives an empty list, and so no words to find.
    QHash<QString, QStringList> terms;
    QList<QString> names() const
    {
        return {QStringLiteral("Overview"), QStringLiteral("Image"), QStringLiteral("Cloud")};
    }
    // Hands out words already folded, while the test passes the search text as typed, such as
    // "CAFE"; visibleSections therefore has to fold that side itself.
    QStringList folded(const QString &section) const
    {
        return VLSearchFolding::foldedTexts(terms.value(section));
    }
};

} // namespace

TEST(VLSearchFolding, IgnoresCaseAndAccents)
{
    // Both sides are folded, so "ÉTÉ" is found in "été". A match may begin inside a word, as
    // "view" in "Overview", or run across a space, as "naive res". An empty search text matches,
    // while an empty text does not contain "x".
    const FoldingCase cases[] = {
        {"Café Society", "cafe", true},
        {"été", "ÉTÉ", true},
        {"Ångström", "ANGSTROM", true},
        {"Naïve Résumé", "naive res", true},
        {"Overview", "view", true},
        {"Overview", "clouds", false},
        {"Ça va", "ca v", true},
        {"Image", "", true},
        {"", "x", false},
    };
    for (const FoldingCase &c : cases) {
        EXPECT_EQ(VLSearchFolding::textContains(QString::fromUtf8(c.text), QString::fromUtf8(c.searchText)),
                  c.contains)
            << c.text << " / " << c.searchText;
    }
}

// An empty restriction means all sections and an empty search text means no filter; when both are
// given, a section has to pass both.
TEST(VLVisibleSections, RestrictionThenSearch)
{
    TestSections sections;
    sections.terms = {
        {QStringLiteral("Overview"), {QStringLiteral("Overview"), QStringLiteral("Café Télé")}},
        {QStringLiteral("Image"), {QStringLiteral("Image"), QStringLiteral("https://cafe.example/")}},
        {QStringLiteral("Cloud"), {QStringLiteral("Cloud"), QStringLiteral("rssCloud")}}};
    const auto folded = [&sections](const QString &name) { return sections.folded(name); };
    const QList<QString> all = sections.names();
    const QList<QString> imageOnly = {QStringLiteral("Image")};

    EXPECT_EQ(VLVisibleSections::visibleSections(all, {}, {}, folded), all);
    EXPECT_EQ(VLVisibleSections::visibleSections(all, imageOnly, {}, folded), imageOnly);
    // "CAFE" matches "Café Télé" in Overview and also the middle of the address in Image, so two
    // of the three sections remain, in their original order.
    EXPECT_EQ(VLVisibleSections::visibleSections(all, {}, QStringLiteral("CAFE"), folded),
              (QList<QString>{QStringLiteral("Overview"), QStringLiteral("Image")}));
    EXPECT_EQ(VLVisibleSections::visibleSections(all, {}, QStringLiteral("télé"), folded),
              QList<QString>{QStringLiteral("Overview")});
    // Restricted to one section, a word only another one holds shows nothing.
    EXPECT_TRUE(
        VLVisibleSections::visibleSections(all, imageOnly, QStringLiteral("cloud"), folded).isEmpty());
    EXPECT_TRUE(VLVisibleSections::visibleSections(all, {}, QStringLiteral("nowhere"), folded).isEmpty());
}

// No errors give a null error, a single one is returned itself, and several give a general
// summary. A single error is also found one level down, as in image → url, but not two levels
// down: image → upload → url gives the summary although it holds just one error.
TEST(VLFeedInfoErrorSummary, ChoosesTheErrorToExplain)
{
    const VLError title = fieldError(QStringLiteral("The title is missing."));
    const VLError url = fieldError(QStringLiteral("The image URL is invalid."));
    const VLError width = fieldError(QStringLiteral("The width is too large."));
    // Builds one level of errors. A value is either an error or another such map, which is how the
    // nested cases are written.
    const auto map = [](std::initializer_list<std::pair<QString, QVariant>> entries) {
        VLValidationErrors errors;
        for (const auto &[key, value] : entries)
            errors.insert(key, value);
        return errors;
    };
    const QVariant titleValue = QVariant::fromValue(title);
    const QVariant urlValue = QVariant::fromValue(url);
    const QVariant widthValue = QVariant::fromValue(width);

    struct SummaryCase
    {
        const char *name;
        VLValidationErrors errors;
        QString expectedDescription; // empty: the summary; "-": no error at all
    };
    const QString summary;
    const SummaryCase cases[] = {
        {"none", {}, QStringLiteral("-")},
        {"one field", map({{"title", titleValue}}), title.localizedDescription()},
        {"two fields", map({{"title", titleValue}, {"link", urlValue}}), summary},
        {"nested one", map({{"image", map({{"url", urlValue}})}}), url.localizedDescription()},
        {"nested two", map({{"image", map({{"url", urlValue}, {"width", widthValue}})}}), summary},
        {"nested in nested", map({{"image", map({{"upload", map({{"url", urlValue}})}})}}), summary},
    };
    for (const SummaryCase &c : cases) {
        const VLError chosen = VLFeedInfoErrorSummary::errorToShow(c.errors);
        if (c.expectedDescription == QStringLiteral("-")) {
            EXPECT_TRUE(chosen.isNull()) << c.name;
        } else if (c.expectedDescription.isEmpty()) {
            // Domain and code identify the summary here; the field errors carry another domain and
            // the code 1.
            EXPECT_EQ(chosen.domain(), QStringLiteral("VLFeedInfoViewErrorDomain")) << c.name;
            EXPECT_EQ(chosen.code(), 10001) << c.name;
            EXPECT_EQ(chosen.localizedDescription(),
                      QStringLiteral("There are multiple validation errors for this section."))
                << c.name;
            EXPECT_EQ(chosen.localizedFailureReason(),
                      QStringLiteral("Click the warning icons to see help on how to resolve these errors."))
                << c.name;
        } else {
            EXPECT_EQ(chosen.localizedDescription(), c.expectedDescription) << c.name;
        }
    }
}
