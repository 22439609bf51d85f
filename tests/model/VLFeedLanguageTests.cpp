/*
 * Checks the shared language list: its order, the lookup by code, the entry made for an unlisted
 * code and the choice of the default language. Languages are compared by pointer, so the tests
 * hold the list to one object per code in whatever letter case it is asked for. A lookup can
 * itself lengthen the list, so its growth is measured against a count taken beforehand.
 */
#include "model/VLFeedLanguage.h"
#include "platform/VLUserDefaults.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

class VLFeedLanguageTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A code left in the user defaults would decide defaultLanguage() for a later test.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLFeedLanguage::DefaultLanguageCodeKey);
    }
};

TEST_F(VLFeedLanguageTest, ListIsSortedByNameWithEveryCodeOnce)
{
    VLFeedLanguage::loadLanguages();
    const auto languages = VLFeedLanguage::allLanguages();
    // A floor instead of an exact count, because the list also takes in codes the system knows.
    ASSERT_GT(languages.size(), 150);
    QSet<QString> codes;
    for (qsizetype i = 0; i < languages.size(); ++i) {
        EXPECT_FALSE(codes.contains(languages[i]->code())) << languages[i]->code().toStdString();
        codes.insert(languages[i]->code());
        if (i > 0) {
            // QString compares UTF-16 code units, so this is not a locale's order. Equal names may
            // stand side by side.
            EXPECT_LE(languages[i - 1]->name(), languages[i]->name());
        }
    }
    // A code the system also knows is listed once, with the resource's name (the system says "Bangla").
    EXPECT_EQ(VLFeedLanguage::languageWithCode(QStringLiteral("bn"))->name(), QStringLiteral("Bengali"));
    EXPECT_EQ(VLFeedLanguage::languageWithCode(QStringLiteral("nb"))->name(),
              QString::fromUtf8("Norwegian Bokmål"));
    EXPECT_EQ(VLFeedLanguage::languageWithCode(QStringLiteral("en-gb"))->name(),
              QStringLiteral("English (United Kingdom)"));
}

TEST_F(VLFeedLanguageTest, LanguageWithCodeFindsListedCodesInAnyLetterCase)
{
    const auto english = VLFeedLanguage::languageWithCode(QStringLiteral("en-us"));
    ASSERT_TRUE(english);
    EXPECT_EQ(english->name(), QStringLiteral("English (United States)"));
    EXPECT_EQ(english->description(), english->name());
    EXPECT_EQ(VLFeedLanguage::languageWithCode(QStringLiteral("EN-US")), english);
    EXPECT_EQ(VLFeedLanguage::languageWithCode(QStringLiteral("En-Us")), english);
    // A null and an empty code both give no language. Neither is treated as an unlisted code,
    // which would get an entry of its own.
    EXPECT_EQ(VLFeedLanguage::languageWithCode(QString()), nullptr);
    EXPECT_EQ(VLFeedLanguage::languageWithCode(QStringLiteral("")), nullptr);
}

TEST_F(VLFeedLanguageTest, UnlistedCodeGetsOneLanguageOfItsOwnAtTheEnd)
{
    // Counted before the lookup, since the lookup appends the new language.
    const qsizetype countBefore = VLFeedLanguage::allLanguages().size();
    const auto klingon = VLFeedLanguage::languageWithCode(QStringLiteral("tlh-x-test"));
    ASSERT_TRUE(klingon);
    EXPECT_EQ(klingon->code(), QStringLiteral("tlh-x-test"));
    EXPECT_EQ(klingon->name(), QStringLiteral("tlh-x-test"));

    auto languages = VLFeedLanguage::allLanguages();
    ASSERT_EQ(languages.size(), countBefore + 1);
    EXPECT_EQ(languages.last(), klingon);

    // Asked again, in other letter case, the same object comes back and the list does not grow.
    EXPECT_EQ(VLFeedLanguage::languageWithCode(QStringLiteral("TLH-X-TEST")), klingon);
    EXPECT_EQ(VLFeedLanguage::allLanguages().size(), countBefore + 1);
}

TEST_F(VLFeedLanguageTest, DefaultLanguageFollowsTheUserDefaultElseTheResource)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    const auto english = VLFeedLanguage::languageWithCode(QStringLiteral("en"));
    EXPECT_EQ(VLFeedLanguage::defaultLanguage(), english);

    defaults.setObject(QStringLiteral("FR"), VLFeedLanguage::DefaultLanguageCodeKey);
    EXPECT_EQ(VLFeedLanguage::defaultLanguage(), VLFeedLanguage::languageWithCode(QStringLiteral("fr")));

    // A stored null string counts as no choice and falls back to English.
    defaults.setObject(QString(), VLFeedLanguage::DefaultLanguageCodeKey);
    EXPECT_EQ(VLFeedLanguage::defaultLanguage(), english);
}

} // namespace
