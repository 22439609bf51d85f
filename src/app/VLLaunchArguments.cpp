/*
 * Sorts the command line into files, links and switches, or answers it outright. The options are
 * declared first, then QCommandLineParser reads the list; a mistake, a request for help or one for
 * the version returns early with finished set. Otherwise the scheme of each positional argument
 * decides whether it lands in filePaths or urls, and the two switches are copied last.
 */
#include "VLLaunchArguments.h"
#include "VLAddItemLink.h"

#include "model/VLApplicationInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

namespace {

// A URL scheme: a letter, then at least one more letter, digit, "+", "-" or ".".
bool isLinkScheme(const QString &scheme)
{
    // An empty or one-letter scheme does not match: "file" passes, while "C", as in a drive
    // letter, fails and its argument is kept as a path.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+$"));
    return pattern.match(scheme).hasMatch();
}

} // namespace

VLLaunchArguments VLLaunchArguments::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("VLLaunchArguments", "Write, keep and publish web feeds."));
    const QCommandLineOption chooseLibraryOption(
        QStringLiteral("choose-library"),
        QCoreApplication::translate("VLLaunchArguments", "Ask which library to open (as holding Alt does)."));
    const QCommandLineOption safeOption(
        QStringLiteral("safe"),
        QCoreApplication::translate("VLLaunchArguments",
                                    "Run no scheduled publish jobs and restore no windows (as holding "
                                    "Ctrl+Shift does)."));
    parser.addOption(chooseLibraryOption);
    parser.addOption(safeOption);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QCoreApplication::translate("VLLaunchArguments",
                                    "A library (a .vllib folder or a .vllibrary file), feed files or x-velmor links to open."),
        QStringLiteral("[files...]"));

    VLLaunchArguments result;
    QTextStream out(stdout);
    // parse() only reports a mistake, where process() would end the program itself, so the caller
    // gets exit status 2 and decides when to stop.
    if (!parser.parse(arguments)) {
        QTextStream(stderr) << parser.errorText() << '\n';
        result.finished = true;
        result.exitStatus = 2;
        return result;
    }
    // Help is tested before the version, so a line asking for both prints only the help. Neither
    // branch touches exitStatus, which stays 0.
    if (parser.isSet(helpOption)) {
        out << parser.helpText();
        result.finished = true;
        return result;
    }
    if (parser.isSet(versionOption)) {
        out << VLApplicationInfo::applicationNameAndVersion() << '\n';
        result.finished = true;
        return result;
    }
    for (const QString &argument : parser.positionalArguments()) {
        // The desktop's "%U" hands files over as file links; any other link goes to openURL, which
        // ignores what is not ours.
        const QString scheme = VLAddItemLink::schemeOfLink(argument);
        if (!isLinkScheme(scheme))
            result.filePaths.append(argument);
        else if (scheme.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
            result.filePaths.append(QUrl(argument).toLocalFile());
        else
            result.urls.append(argument);
    }
    result.chooseLibrary = parser.isSet(chooseLibraryOption);
    result.safe = parser.isSet(safeOption);
    return result;
}
