/*
 * Compresses a folder into a ZIP file the user names, one run at a time. A run goes from the file
 * dialog to the progress sheet, a question if the file exists, a detached writing thread, and back
 * through the main queue to finish. m_running lasts until the run ends for the caller, m_writing
 * until the thread has reported back; after a cancel the second can outlast the first. The thread
 * shares only the m_cancelled flag and otherwise works on copies.
 */
#include "VLCompressEnclosurePanel.h"

#include "VLEnclosureAttributeRules.h"

#include "controls/VLFileDialogSheet.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLZipArchive.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

#include <thread>

VLCompressEnclosurePanel::VLCompressEnclosurePanel(QObject *parent)
    : QObject(parent)
{
}

VLCompressEnclosurePanel::~VLCompressEnclosurePanel()
{
    // The detached thread cannot be waited for; the flag asks it to stop, and its report then
    // finds the panel gone. The handler is not called in that case.
    if (m_cancelled)
        m_cancelled->store(true);
    delete m_progress.data();
}

void VLCompressEnclosurePanel::showSheetToCompressApplicationAtPath(const QString &path, QWidget *window,
                                                                   CompletionHandler handler)
{
    // A cancelled run may still be writing, so m_writing also turns a new request away. The
    // refused handler gets 0 at once, and the run under way keeps its own.
    if (m_running || m_writing) {
        if (handler)
            handler(0);
        return;
    }
    m_parentWindow = window;
    m_handler = std::move(handler);
    m_originalPath = QFileInfo(path).absoluteFilePath();
    m_zipFilename.clear();
    m_running = true;

    auto *dialog = new QFileDialog(window);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Qt's own overwrite question is turned off because beginSheet asks it.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowTitle(tr("Choose where to save the compressed file."));
    dialog->setNameFilter(tr("ZIP Archive (*.zip)"));
    dialog->setDirectory(QFileInfo(m_originalPath).absolutePath());
    dialog->selectFile(VLEnclosureAttributeRules::defaultArchiveName(m_originalPath));
    dialog->setDefaultSuffix(QStringLiteral("zip"));
    VLFileDialogSheet::open(dialog, [panel = QPointer<VLCompressEnclosurePanel>(this), dialog](bool accepted) {
        // The dialog is read and released before the panel is checked, so it is cleaned up even if
        // the panel has gone.
        const QStringList files = dialog->selectedFiles();
        dialog->deleteLater();
        if (!panel)
            return;
        if (!accepted || files.isEmpty()) {
            // No sheet was shown, so there is nothing to end.
            panel->m_running = false;
            panel->m_handler = nullptr;
            return;
        }
        panel->beginSheet(files.first());
    });
}

void VLCompressEnclosurePanel::beginSheet(const QString &zipPath)
{
    m_zipFilename = zipPath;
    m_statusMessage =
        tr("Compressing \"%1\"...").arg(VLEnclosureAttributeRules::applicationDisplayName(m_originalPath));
    // A range of 0 to 0 makes Qt show a busy bar without a percentage.
    m_progress = new QProgressDialog(m_statusMessage, tr("Cancel"), 0, 0, m_parentWindow);
    m_progress->setWindowModality(Qt::WindowModal);
    // Without this, Qt would hold the dialog back for short operations.
    m_progress->setMinimumDuration(0);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, this, &VLCompressEnclosurePanel::cancel);
    m_progress->show();

    // exists() follows links and is false for a link whose target is gone; the second test makes
    // such a link count as an existing file too.
    if (!QFileInfo::exists(zipPath) && !QFileInfo(zipPath).isSymLink()) {
        startWriting();
        return;
    }
    // The old archive stays until the new one takes its place.
    const VLAlert alert(
        tr("A file with the name \"%1\" already exists in the same location as the enclosure.").arg(QFileInfo(zipPath).fileName()),
        tr("You can choose to replace this file or cancel."), {tr("Replace"), tr("Cancel")});
    alert.beginSheetModalForWindow(m_parentWindow, [panel = QPointer<VLCompressEnclosurePanel>(this)](
                                                       const VLAlert::Response &response) {
        // The run may have been cancelled while the question was open, and a late "Replace" must
        // not start writing.
        if (!panel || !panel->m_running)
            return;
        if (response.button == 0)
            panel->startWriting();
        else
            panel->finish(0);
    });
}

void VLCompressEnclosurePanel::startWriting()
{
    // Each run gets a flag of its own, so a new run does not clear the cancellation an earlier
    // thread still looks at.
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    m_writing = true;
    const QPointer<VLCompressEnclosurePanel> panel(this);
    std::thread([panel, folder = m_originalPath, zipPath = m_zipFilename, cancelled = m_cancelled] {
        VLError error;
        const bool written =
            VLZipArchive::writeFolder(folder, zipPath, &error, {}, [cancelled] { return cancelled->load(); });
        // The panel is used only in the posted function, never on the writing thread.
        VLMainQueue::post([panel, written, error, cancelled] {
            if (!panel)
                return;
            // This is cleared for a cancelled run too, or later requests would be refused for
            // good. It comes before writingDidEnd, so that the handler can start another run.
            panel->m_writing = false;
            // A cancelled run has ended already.
            if (!cancelled->load())
                panel->writingDidEnd(written, error);
        });
    }).detach();
}

void VLCompressEnclosurePanel::writingDidEnd(bool written, const VLError &error)
{
    if (written) {
        finish(1);
        return;
    }
    const QString fileName = QFileInfo(m_zipFilename).fileName();
    VLAlert alert;
    // Failing to replace the old archive gets a message naming that file; other failures are
    // logged and shown with their code.
    if (error.code() == VLZipArchive::ReplaceError) {
        alert.messageText = tr("The file \"%1\" could not be removed.").arg(fileName);
        alert.informativeText = error.localizedFailureReason();
    } else {
        VLLog::log("Compressing %@ failed: %@", m_originalPath, error);
        alert.messageText = tr("An error occurred compressing the file.");
        alert.informativeText = tr("zip returned: %1").arg(error.code());
        alert.buttonTitles = {tr("Cancel")};
    }
    alert.runModal();
    finish(0);
}

void VLCompressEnclosurePanel::cancel()
{
    if (!m_running)
        return;
    // During the overwrite question no thread of this run exists yet, and ending the run is
    // enough. While writing, the caller gets 0 now, without waiting for the thread to stop.
    if (m_cancelled)
        m_cancelled->store(true);
    finish(0);
}

void VLCompressEnclosurePanel::finish(int returnCode)
{
    // The state is cleared before the handler is called, so a later cancel returns early.
    m_running = false;
    if (m_progress) {
        m_progress->hide();
        // Deletion is deferred because this can run inside the dialog's own canceled signal.
        m_progress->deleteLater();
    }
    // The handler is taken out before the call, so it runs at most once and may set a new one by
    // starting another run.
    if (CompletionHandler handler = std::exchange(m_handler, nullptr))
        handler(returnCode);
}
