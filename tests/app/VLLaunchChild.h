#pragma once

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariant>

// A private set of user folders for one or more launches of the program.
struct VLLaunchFixture
{
    VLLaunchFixture();

    QProcessEnvironment environment() const;
    QString defaultLibraryFolder() const;
    QString defaultLibraryPackage() const;

    // Runs the launch in a second process with scripted alert answers and held keys; answers what it saw:
    // "alerts", "terminated", "exitStatus", "window", "libraryLoaded", "custom", "version", "skipRestore",
    // "runScheduledJobs", "openFilenames", "log", "conflictRows" (-1 without the conflict panel).
    QJsonObject launch(const QString &answers, const QString &modifiers, const QStringList &arguments = {},
                       const QString &picked = QStringLiteral("-")) const;
    // Writes a user default the next launch reads.
    void setDefault(const QString &key, const QVariant &value) const;

    static QStringList alertMessages(const QJsonObject &result);

    QString root;
    // A second-layout library the launches find outside the default folder, to be copied into it.
    QString secondLayoutLibrary;
    // How the launch answers the conflict panel: "keep" (the first row's box, then Keep) or "cancel".
    QString conflictPanelAnswer;
};
