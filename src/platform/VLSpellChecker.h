#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

// Spelling through hunspell with one installed dictionary ("<locale>.aff" and "<locale>.dic"). Main
// thread: a checker is not safe to share between threads.
class VLSpellChecker
{
public:
    struct WordRange
    {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const WordRange &other) const = default;
    };

    ~VLSpellChecker();
    VLSpellChecker(const VLSpellChecker &) = delete;
    VLSpellChecker &operator=(const VLSpellChecker &) = delete;

    // Where dictionaries are looked for, first match wins: the folders of $DICPATH, then the user's own and
    // the system's hunspell and myspell folders.
    static QStringList dictionaryFolders();
    // The dictionary for a locale name ("en_US"), without its extension: the locale's own, else the
    // language's ("en"), else the first other region of the language ("en_GB"). Empty when none is installed.
    static QString dictionaryPathForLocale(const QString &localeName, const QStringList &folders);
    // A checker for the locale's dictionary; null when none is installed or it cannot be read.
    static std::unique_ptr<VLSpellChecker> checkerForLocale(const QString &localeName, const QStringList &folders);
    // The checker for the program's locale (QLocale()), loaded once per locale; null when no dictionary
    // is installed for it, which is logged once.
    static VLSpellChecker *sharedChecker();

    QString dictionaryPath() const { return m_dictionaryPath; }
    bool isCorrectWord(const QString &word) const;
    // The words of the text that the dictionary does not know. Words holding digits are not checked.
    QList<WordRange> misspelledWordRanges(const QString &text) const;

private:
    VLSpellChecker(std::unique_ptr<Hunspell> hunspell, QString dictionaryPath, bool latin1);

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_dictionaryPath;
    // Dictionaries written in ISO 8859-1 take their words in it; the others in UTF-8.
    bool m_latin1 = false;
};
