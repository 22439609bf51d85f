#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The command line of `velmor`: the files and links to open and the options that stand in for keys held
// at launch. The desktop hands the program its "x-velmor-tw" links (the Twitter authorization's return)
// as arguments.
// Wayland and the offscreen platform report no held keys, so "--choose-library" does what Alt does and
// "--safe" what Ctrl+Shift does.
struct VLLaunchArguments
{
    QStringList filePaths;
    QList<QUrl> urls;
    bool chooseLibrary = false;
    bool safe = false;
    // "--help" or "--version" was answered, or the line was wrong: the program ends with this status.
    bool finished = false;
    int exitStatus = 0;

    // Prints help, the version or the mistake itself when the arguments ask for it or are wrong.
    static VLLaunchArguments parse(const QStringList &arguments);
};
