/*
 * Finds a hunspell dictionary for a locale, loads it and checks text word by word against it. A
 * search through the folders turns the locale name into a base path, and loading turns the path
 * into a checker that remembers which of two encodings its dictionary uses. Shared checkers are
 * kept per locale, and so is the finding that there is none. Checking a text splits it at Unicode
 * word boundaries, leaves out what no dictionary could hold and gives the positions of the words
 * that hunspell rejects.
 */
#include "VLSpellChecker.h"

#include "VLLog.h"

#include <hunspell.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTextBoundaryFinder>

namespace {

// A ".dic" without its ".aff", or the other way round, does not count, so the search goes on to
// the next folder.
bool hasDictionaryFiles(const QString &basePath)
{
    return QFileInfo(basePath + QStringLiteral(".dic")).isFile() && QFileInfo(basePath + QStringLiteral(".aff")).isFile();
}

// Whether a word is one a dictionary could hold: some letter, no digit.
bool isCheckableWord(QStringView word)
{
    bool hasLetter = false;
    for (const QChar character : word) {
        if (character.isDigit())
            return false;
        hasLetter = hasLetter || character.isLetter();
    }
    return hasLetter;
}

} // namespace

VLSpellChecker::VLSpellChecker(std::unique_ptr<Hunspell> hunspell, QString dictionaryPath, bool latin1)
    : m_hunspell(std::move(hunspell)), m_dictionaryPath(std::move(dictionaryPath)), m_latin1(latin1)
{
}

// Defined here, where Hunspell is a complete type, because unique_ptr needs that to delete it.
VLSpellChecker::~VLSpellChecker() = default;

QStringList VLSpellChecker::dictionaryFolders()
{
    QStringList folders;
    const QString searchPath = qEnvironmentVariable("DICPATH");
    for (const QString &folder : searchPath.split(u':', Qt::SkipEmptyParts))
        folders.append(folder);
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    folders.append(dataHome + QStringLiteral("/hunspell"));
    folders.append({QStringLiteral("/usr/local/share/hunspell"), QStringLiteral("/usr/share/hunspell"),
                    QStringLiteral("/usr/share/myspell"), QStringLiteral("/usr/share/myspell/dicts")});
    return folders;
}

QString VLSpellChecker::dictionaryPathForLocale(const QString &localeName, const QStringList &folders)
{
    // Accepts "en-US" as well as "en_US"; the part before the first underscore, "en", is the
    // language.
    const QString name = QString(localeName).replace(u'-', u'_');
    const QString language = name.section(u'_', 0, 0);
    if (language.isEmpty())
        return {};
    // The name is the outer loop, so "en_US" in the last folder wins over a plain "en" in the
    // first.
    for (const QString &candidate : {name, language}) {
        for (const QString &folder : folders) {
            const QString basePath = QDir(folder).filePath(candidate);
            if (hasDictionaryFiles(basePath))
                return basePath;
        }
    }
    for (const QString &folder : folders) {
        // Sorting by name makes the choice repeatable: with "en_GB" and "en_US" in a folder, a
        // search for "en_AU" ends at "en_GB".
        const QStringList regions =
            QDir(folder).entryList({language + QStringLiteral("_*.dic")}, QDir::Files, QDir::Name);
        for (const QString &region : regions) {
            const QString basePath = QDir(folder).filePath(QFileInfo(region).completeBaseName());
            if (hasDictionaryFiles(basePath))
                return basePath;
        }
    }
    return {};
}

std::unique_ptr<VLSpellChecker> VLSpellChecker::checkerForLocale(const QString &localeName, const QStringList &folders)
{
    const QString basePath = dictionaryPathForLocale(localeName, folders);
    if (basePath.isEmpty())
        return nullptr;
    const QByteArray affixFile = QFile::encodeName(basePath + QStringLiteral(".aff"));
    const QByteArray wordFile = QFile::encodeName(basePath + QStringLiteral(".dic"));
    auto hunspell = std::make_unique<Hunspell>(affixFile.constData(), wordFile.constData());
    const QString encoding = QString::fromStdString(hunspell->get_dict_encoding()).toUpper();
    const bool latin1 = encoding == QLatin1String("ISO8859-1") || encoding == QLatin1String("ISO-8859-1");
    // Words reach hunspell as bytes in the dictionary's encoding, and isCorrectWord converts to
    // these two only; with another encoding, words with accents would be judged wrongly.
    if (!latin1 && encoding != QLatin1String("UTF-8")) {
        VLLog::log("The spelling dictionary %@ is written in %@, which spelling does not read", basePath, encoding);
        return nullptr;
    }
    // make_unique cannot reach the private constructor.
    return std::unique_ptr<VLSpellChecker>(new VLSpellChecker(std::move(hunspell), basePath, latin1));
}

VLSpellChecker *VLSpellChecker::sharedChecker()
{
    // A null checker is stored as well, so a locale without a dictionary is searched for and
    // logged just once. The table owns the checkers and drops none of them, so a returned pointer
    // stays valid after the program's locale changes.
    static QHash<QString, std::shared_ptr<VLSpellChecker>> checkers;
    const QString localeName = QLocale().name();
    const auto found = checkers.constFind(localeName);
    if (found != checkers.constEnd())
        return found->get();
    std::shared_ptr<VLSpellChecker> checker = checkerForLocale(localeName, dictionaryFolders());
    if (!checker)
        VLLog::log("No spelling dictionary is installed for %@: spelling is not checked", localeName);
    checkers.insert(localeName, checker);
    return checker.get();
}

bool VLSpellChecker::isCorrectWord(const QString &word) const
{
    // toLatin1 replaces characters it cannot hold, so converting back and comparing shows whether
    // the word survived.
    const QByteArray encoded = m_latin1 ? word.toLatin1() : word.toUtf8();
    // A word the dictionary's encoding cannot hold is no word of that dictionary.
    if (m_latin1 && QString::fromLatin1(encoded) != word)
        return false;
    return m_hunspell->spell(encoded.toStdString());
}

QList<VLSpellChecker::WordRange> VLSpellChecker::misspelledWordRanges(const QString &text) const
{
    QList<WordRange> ranges;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    qsizetype start = -1;
    // In "ab, cd" the words run from 0 to 2 and from 4 to 6, counted in UTF-16 units.
    // toNextBoundary returns -1 after the end of the text, which stops the loop.
    for (qsizetype position = words.position(); position >= 0; position = words.toNextBoundary()) {
        const QTextBoundaryFinder::BoundaryReasons reasons = words.boundaryReasons();
        // The end is handled before the start because one boundary can be both; the other order
        // would overwrite the start of the word that is just ending.
        if (start >= 0 && reasons.testFlag(QTextBoundaryFinder::EndOfItem)) {
            const QStringView word = QStringView(text).mid(start, position - start);
            if (isCheckableWord(word) && !isCorrectWord(word.toString()))
                ranges.append({start, position - start});
            start = -1;
        }
        if (reasons.testFlag(QTextBoundaryFinder::StartOfItem))
            start = position;
    }
    return ranges;
}
