#pragma once

#include <QString>
#include <QStringList>

// The command line of `velmor`: the files and links to open and the options that stand in for keys held
// at launch. The desktop hands the program its "x-velmor" and "x-velmor-tw" links as arguments; they are
// kept as written, since a scheme in other letters is not ours.
// Wayland and the offscreen platform report no held keys, so "--choose-library" does what Alt does and
// "--safe" what Ctrl+Shift does.
struct VLLaunchArguments
{
    QStringList filePaths;
    QStringList urls;
    bool chooseLibrary = false;
    bool safe = false;
    // "--help" or "--version" was answered, or the line was wrong: the program ends with this status.
    bool finished = false;
    int exitStatus = 0;

    // Prints help, the version or the mistake itself when the arguments ask for it or are wrong.
    static VLLaunchArguments parse(const QStringList &arguments);
};
