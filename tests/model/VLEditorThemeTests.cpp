#include "editing/VLEditorTheme.h"
#include "platform/VLColorExtensions.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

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
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLEditorThemeDidChangeNotification, nullptr, [&changes](const VLNotification &) { ++changes; });

    // Nothing stored: the built-in theme, stored at once.
    const std::shared_ptr<VLEditorTheme> theme = VLEditorTheme::savedDefaultTheme();
    EXPECT_EQ(theme->tagsColor(), VLColorExtensions::defaultHTMLTagsColor());
    EXPECT_EQ(storedTheme().value(QStringLiteral("name")).toString(), VLEditorTheme::DefaultEditorThemeKey);
    EXPECT_EQ(storedTheme().value(QStringLiteral("tagValuesColor")).toString(), QStringLiteral("#1a1aa6ff"));
    EXPECT_EQ(changes, 1);

    theme->setTagAttributesColor(QColor(1, 2, 3));
    EXPECT_EQ(changes, 2);
    const std::shared_ptr<VLEditorTheme> reread = VLEditorTheme::savedDefaultTheme();
    EXPECT_EQ(reread->tagAttributesColor(), QColor(1, 2, 3));
    EXPECT_EQ(reread->textColor(), theme->textColor());
    EXPECT_EQ(reread->backgroundColor(), theme->backgroundColor());
    EXPECT_EQ(storedTheme().keys(),
              QStringList({QStringLiteral("backgroundColor"), QStringLiteral("name"),
                           QStringLiteral("tagAttributesColor"), QStringLiteral("tagValuesColor"),
                           QStringLiteral("tagsColor"), QStringLiteral("textColor")}));

    // A nameless theme stores nothing.
    reread->setName(QString());
    reread->setTagsColor(QColor(9, 9, 9));
    EXPECT_EQ(changes, 2);
    EXPECT_NE(VLEditorTheme::savedDefaultTheme()->tagsColor(), QColor(9, 9, 9));

    VLNotificationCenter::defaultCenter().removeObserver(token);
}
