#include "VLLaunchArguments.h"

#include "model/VLApplicationInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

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
                                    "A library (a .vllib folder or a .vllibrary file) to open."),
        QStringLiteral("[files...]"));

    VLLaunchArguments result;
    QTextStream out(stdout);
    if (!parser.parse(arguments)) {
        QTextStream(stderr) << parser.errorText() << '\n';
        result.finished = true;
        result.exitStatus = 2;
        return result;
    }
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
        const QUrl url(argument, QUrl::StrictMode);
        if (url.scheme() == QLatin1String("x-velmor-tw"))
            result.urls.append(url);
        else
            result.filePaths.append(argument);
    }
    result.chooseLibrary = parser.isSet(chooseLibraryOption);
    result.safe = parser.isSet(safeOption);
    return result;
}
