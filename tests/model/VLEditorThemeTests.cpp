/*
 * Checks that editor themes keep themselves stored: reading a theme that is not stored yet writes
 * the built-in one, and a colour change writes the theme again under its name and posts a
 * notification. Light and dark appearances have separate keys in the user defaults, which the
 * tests share, so each test first removes the keys it depends on. The notification counter shows
 * when a write took place, and reading the theme again shows what was written.
 */
#include "editing/VLEditorTheme.h"
#include "platform/VLColorExtensions.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Parses the text stored under the light theme's key. Text that is missing or is no JSON object
// gives an empty object, so lookups in it give empty values.
QJsonObject storedTheme()
{
    return QJsonDocument::fromJson(VLUserDefaults::standardUserDefaults()
                                       .stringForKey(VLEditorTheme::DefaultEditorThemeKey)
                                       .toUtf8())
        .object();
}

} // namespace

TEST(VLEditorTheme, TheSavedLightThemeIsStoredOnEveryColourChange)
{
    VLUserDefaults::standardUserDefaults().removeObjectForKey(VLEditorTheme::DefaultEditorThemeKey);
    int changes = 0;
    // The handler holds a reference to the local counter, so the observer has to be removed before
    // the test returns.
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLEditorThemeDidChangeNotification, nullptr, [&changes](const VLNotification &) { ++changes; });

    // Nothing stored: the built-in theme, stored at once.
    const std::shared_ptr<VLEditorTheme> theme = VLEditorTheme::savedDefaultTheme();
    EXPECT_EQ(theme->tagsColor(), VLColorExtensions::defaultHTMLTagsColor());
    EXPECT_EQ(storedTheme().value(QStringLiteral("name")).toString(), VLEditorTheme::DefaultEditorThemeKey);
    EXPECT_EQ(storedTheme().value(QStringLiteral("tagValuesColor")).toString(), QStringLiteral("#1a1aa6ff"));
    EXPECT_EQ(changes, 1);

    // The setter stores the theme by itself, with no separate save, and takes the count from 1 to
    // 2.
    theme->setTagAttributesColor(QColor(1, 2, 3));
    EXPECT_EQ(changes, 2);
    // Reading a theme that is already stored posts nothing; the count is still 2 further down.
    const std::shared_ptr<VLEditorTheme> reread = VLEditorTheme::savedDefaultTheme();
    EXPECT_EQ(reread->tagAttributesColor(), QColor(1, 2, 3));
    EXPECT_EQ(reread->textColor(), theme->textColor());
    EXPECT_EQ(reread->backgroundColor(), theme->backgroundColor());
    // QJsonObject gives its keys in sorted order, so the expected list is alphabetical whatever
    // the order of writing.
    EXPECT_EQ(storedTheme().keys(),
              QStringList({QStringLiteral("backgroundColor"), QStringLiteral("name"),
                           QStringLiteral("tagAttributesColor"), QStringLiteral("tagValuesColor"),
                           QStringLiteral("tagsColor"), QStringLiteral("textColor")}));

    // A nameless theme stores nothing.
    reread->setName(QString());
    reread->setTagsColor(QColor(9, 9, 9));
    EXPECT_EQ(changes, 2);
    // The stored theme has to be fetched again, because the nameless object itself does hold the
    // new colour.
    EXPECT_NE(VLEditorTheme::savedDefaultTheme()->tagsColor(), QColor(9, 9, 9));

    VLNotificationCenter::defaultCenter().removeObserver(token);
}

namespace {

// The test palettes differ in just these two colours: a window of 30 with text of 230 for dark,
// and 240 with 10 for light. They are enough to pick the key.
QPalette paletteWithWindow(const QColor &window, const QColor &windowText)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, windowText);
    return palette;
}

} // namespace

TEST(VLEditorTheme, EachAppearanceHasItsOwnStoredTheme)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(VLEditorTheme::DefaultEditorThemeKey);
    defaults.removeObjectForKey(VLEditorTheme::DarkEditorThemeKey);
    const QPalette dark = paletteWithWindow(QColor(30, 30, 30), QColor(230, 230, 230));
    const QPalette light = paletteWithWindow(QColor(240, 240, 240), QColor(10, 10, 10));
    // The keys are spelled out because they name stored data: with a changed key, themes stored
    // earlier would no longer be found.
    EXPECT_EQ(VLEditorTheme::defaultsKeyForAppearance(dark), QStringLiteral("VLDarkEditorTheme"));
    EXPECT_EQ(VLEditorTheme::defaultsKeyForAppearance(light), QStringLiteral("VLDefaultEditorTheme"));

    int changes = 0;
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLEditorThemeDidChangeNotification, nullptr, [&changes](const VLNotification &) { ++changes; });

    // Nothing stored for dark: the built-in dark theme, stored once under its own key only.
    const std::shared_ptr<VLEditorTheme> darkTheme = VLEditorTheme::savedThemeForAppearance(dark);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(darkTheme->name(), VLEditorTheme::DarkEditorThemeKey);
    EXPECT_EQ(darkTheme->tagsColor(), VLColorExtensions::defaultDarkHTMLTagsColor());
    EXPECT_EQ(darkTheme->tagAttributesColor(), VLColorExtensions::defaultDarkHTMLAttributesColor());
    EXPECT_EQ(darkTheme->tagValuesColor(), VLColorExtensions::defaultDarkHTMLValuesColor());
    EXPECT_FALSE(defaults.stringForKey(VLEditorTheme::DarkEditorThemeKey).isEmpty());
    EXPECT_TRUE(defaults.stringForKey(VLEditorTheme::DefaultEditorThemeKey).isEmpty());
    // The second read finds the stored theme, so the count stays at 1.
    EXPECT_EQ(VLEditorTheme::savedThemeForAppearance(dark)->tagsColor(), darkTheme->tagsColor());
    EXPECT_EQ(changes, 1);

    // The light theme as start-up stores it (the built-in one with the user's tag colours) reads back
    // unchanged through its appearance.
    VLEditorTheme::savedDefaultTheme()->setTagsColor(QColor(0x12, 0x34, 0x56));
    // The raw text is compared before and after the read, which also catches a rewrite that leaves
    // the colours equal.
    const std::string stored = defaults.stringForKey(VLEditorTheme::DefaultEditorThemeKey).toStdString();
    const std::shared_ptr<VLEditorTheme> lightTheme = VLEditorTheme::savedThemeForAppearance(light);
    EXPECT_EQ(lightTheme->name(), VLEditorTheme::DefaultEditorThemeKey);
    EXPECT_EQ(lightTheme->tagsColor(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(lightTheme->tagValuesColor(), VLColorExtensions::defaultHTMLValuesColor());
    EXPECT_EQ(defaults.stringForKey(VLEditorTheme::DefaultEditorThemeKey).toStdString(), stored);

    // Asking for the built-in theme of an appearance replaces what was stored for it.
    darkTheme->setTagsColor(QColor(1, 1, 1));
    // The setter above stored the colour 1, 1, 1 under the dark key, since that is the theme's
    // name. The call answers the built-in theme and also writes it, which the next read confirms.
    EXPECT_EQ(VLEditorTheme::defaultThemeForAppearance(dark)->tagsColor(), VLColorExtensions::defaultDarkHTMLTagsColor());
    EXPECT_EQ(VLEditorTheme::savedThemeForAppearance(dark)->tagsColor(), VLColorExtensions::defaultDarkHTMLTagsColor());

    VLNotificationCenter::defaultCenter().removeObserver(token);
}
