/*
 * Builds the script popup's list by trying each file of the folder as a user script and marking
 * the one the feed names.
 */
#include "VLPostPublishingScriptChoices.h"

#include "publishing/VLUserScriptTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

VLPostPublishingScriptChoices VLPostPublishingScriptChoices::listScripts(const QUrl &scriptsFolder,
                                                                           const QUrl &feedScript)
{
    VLPostPublishingScriptChoices result;
    const QDir folder(scriptsFolder.toLocalFile());
    const QFileInfoList entries = folder.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QUrl url = QUrl::fromLocalFile(entry.absoluteFilePath());
        VLError error;
        // Only the outcome of the attempt counts; the task and the error are dropped.
        if (!VLUserScriptTask::initWithURL(url, &error))
            continue;
        // The size before appending is the index this entry is about to get.
        if (url == feedScript)
            result.selectedIndex = int(result.choices.size());
        result.choices.append({entry.completeBaseName(), url, false});
    }
    // A script that is in the folder but was refused above also ends up here. After two listed
    // scripts it gets index 2.
    if (!feedScript.isEmpty() && result.selectedIndex < 0) {
        const QString name = QFileInfo(feedScript.toLocalFile()).completeBaseName();
        result.selectedIndex = int(result.choices.size());
        result.choices.append(
            {QCoreApplication::translate("VLPostPublishingScriptChoices", "%1 (missing)").arg(name), feedScript,
             true});
    }
    return result;
}
