// VLLibraryController as the import delegate of the library: files that could not be added.

#include "VLLibraryController.h"

#include "platform/VLAlert.h"

#include <QFileInfo>

bool VLLibraryController::libraryEncounteredError(const VLError &error, const QString &importingFile,
                                                  bool moreComing)
{
    // A null error has no description of its own to show.
    const QString description = error.isNull() ? QString() : error.localizedDescription();
    const VLAlert alert{tr("The feed %1 could not be imported.").arg(QFileInfo(importingFile).fileName()),
                        description.isEmpty() ? tr("An unknown error occurred.") : description,
                        moreComing ? QStringList{tr("Continue"), tr("Cancel")} : QStringList{tr("OK")}};
    const int answer = alert.runModal();
    return !moreComing || answer == 0;
}
