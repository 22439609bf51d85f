#pragma once

#include "VLChildHome.h"

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariant>

// Launches of the program in a second process, in a private set of user folders.
struct VLLaunchFixture : VLChildHome
{
    // The child home's environment, with the launch's own settings.
    QProcessEnvironment environment() const;
    QString defaultLibraryFolder() const;
    QString defaultLibraryPackage() const;

    // Runs the launch in a second process with scripted alert answers and held keys; answers what it saw:
    // "alerts", "terminated", "exitStatus", "window", "libraryLoaded", "custom", "version", "skipRestore",
    // "runScheduledJobs", "openFilenames", "log", "conflictRows" (-1 without the conflict panel), "weblogJobs"
    // (the weblog jobs a feed pointed at a weblog after the launch got).
    QJsonObject launch(const QString &answers, const QString &modifiers, const QStringList &arguments = {},
                       const QString &picked = QStringLiteral("-")) const;
    static QStringList alertMessages(const QJsonObject &result);

    // A second-layout library the launches find outside the default folder, to be copied into it.
    QString secondLayoutLibrary;
    // How the launch answers the conflict panel: "keep" (the first row's box, then Keep) or "cancel".
    QString conflictPanelAnswer;
};
