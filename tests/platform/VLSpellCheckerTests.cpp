/*
 * Checks which dictionary is chosen for a locale and which words a checker then marks. The lookup
 * test puts a temporary folder of stub dictionaries ahead of the system Hunspell folder, so each
 * expected path tells both the folder and the fallback that won. The marking test needs a real
 * en_US dictionary in the system folder. The last test steers the shared checker by changing the
 * default QLocale, which it puts back at its end.
 */
#include "platform/VLLog.h"
#include "platform/VLSpellChecker.h"

#include "VLTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

const QString SystemDictionaries = QStringLiteral("/usr/share/hunspell");

// Cuts the words out of the text by the reported ranges and keeps their order, so a wrong start or
// length shows up as a wrong word.
QStringList misspelledWords(const VLSpellChecker &checker, const QString &text)
{
    QStringList words;
    for (const VLSpellChecker::WordRange &range : checker.misspelledWordRanges(text))
        words.append(text.mid(range.start, range.length));
    return words;
}

void writeEmptyDictionary(const QString &basePath)
{
    for (const char *extension : {".aff", ".dic"}) {
        QFile file(basePath + QString::fromLatin1(extension));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A Hunspell .dic file opens with its word count, here 1, followed by the words.
        file.write(extension == QByteArray(".aff") ? "SET UTF-8\n" : "1\nword\n");
    }
}

} // namespace

TEST(VLSpellChecker, FindsTheDictionaryOfTheLocaleItsLanguageOrARegion)
{
    const QString own = VLTest::makeTemporaryFolder();
    writeEmptyDictionary(own + QStringLiteral("/de"));
    writeEmptyDictionary(own + QStringLiteral("/pt_BR"));
    // A word list without its affix file is no dictionary.
    QFile lonely(own + QStringLiteral("/fr_FR.dic"));
    ASSERT_TRUE(lonely.open(QIODevice::WriteOnly));
    lonely.close();
    const QStringList folders{own, SystemDictionaries};

    // The en_GB row relies on the system folder holding en_US but no en_GB; likewise the fi_FI and
    // fr_FR rows need those languages to be absent there.
    const struct
    {
        const char *locale;
        QString expected;
    } cases[] = {
        {"en_US", SystemDictionaries + QStringLiteral("/en_US")},
        {"en-US", SystemDictionaries + QStringLiteral("/en_US")},
        {"en_GB", SystemDictionaries + QStringLiteral("/en_US")},
        {"de_AT", own + QStringLiteral("/de")},
        {"pt_PT", own + QStringLiteral("/pt_BR")},
        {"fr_FR", QString()},
        {"fi_FI", QString()},
        {"C", QString()},
        {"", QString()},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(VLSpellChecker::dictionaryPathForLocale(QString::fromLatin1(entry.locale), folders), entry.expected)
            << entry.locale;
    EXPECT_EQ(VLSpellChecker::checkerForLocale(QStringLiteral("fi_FI"), folders), nullptr);
    EXPECT_TRUE(VLSpellChecker::dictionaryFolders().contains(SystemDictionaries));
}

TEST(VLSpellChecker, MarksTheWordsTheDictionaryDoesNotKnow)
{
    const std::unique_ptr<VLSpellChecker> checker =
        VLSpellChecker::checkerForLocale(QStringLiteral("en_US"), {SystemDictionaries});
    ASSERT_TRUE(checker);
    const QString text = QStringLiteral("The quick brwon fox jumpd over teh 3rd dog's back, didn't it?\nA naïve recieve.");
    // The dictionary spells it "naive": a word with a letter outside ASCII is checked whole.
    EXPECT_EQ(misspelledWords(*checker, text),
              (QStringList{QStringLiteral("brwon"), QStringLiteral("jumpd"), QStringLiteral("teh"),
                           QStringLiteral("naïve"), QStringLiteral("recieve")}));
    // "The quick " takes 10 characters, so "brwon" starts at 10 and is 5 long. value(0) gives a
    // default range when the list is empty, so that case fails the comparison instead of crashing.
    EXPECT_EQ(checker->misspelledWordRanges(text).value(0), (VLSpellChecker::WordRange{10, 5}));
    EXPECT_TRUE(checker->misspelledWordRanges(QString()).isEmpty());
    EXPECT_TRUE(checker->misspelledWordRanges(QStringLiteral("  12 -- 3.5 ... ")).isEmpty());
}

TEST(VLSpellChecker, WithoutADictionaryForTheLocaleNothingIsCheckedAndThatIsLoggedOnce)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QStringLiteral("fi_FI")));
    VLLogCapture log;
    EXPECT_EQ(VLSpellChecker::sharedChecker(), nullptr);
    EXPECT_EQ(VLSpellChecker::sharedChecker(), nullptr);
    EXPECT_EQ(log.lines().filter(QStringLiteral("No spelling dictionary")).size(), 1) << log.lines().join(u'\n').toStdString();

    // The earlier null result must not stick: once the default locale has a dictionary, the next
    // call has to return a checker, and the same one each time.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    VLSpellChecker *checker = VLSpellChecker::sharedChecker();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(VLSpellChecker::sharedChecker(), checker);
    QLocale::setDefault(previous);
}
