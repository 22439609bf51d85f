#include "VLCompressEnclosurePanel.h"

#include "VLEnclosureAttributeRules.h"

#include "controls/VLFileDialogSheet.h"
#include "platform/VLAlert.h"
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
    if (m_cancelled)
        m_cancelled->store(true);
    delete m_progress.data();
}

void VLCompressEnclosurePanel::showSheetToCompressApplicationAtPath(const QString &path, QWidget *window,
                                                                   CompletionHandler handler)
{
    if (m_running) {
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
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDirectory(QFileInfo(m_originalPath).absolutePath());
    dialog->selectFile(VLEnclosureAttributeRules::defaultArchiveName(m_originalPath));
    dialog->setDefaultSuffix(QStringLiteral("zip"));
    VLFileDialogSheet::open(dialog, [panel = QPointer<VLCompressEnclosurePanel>(this), dialog](bool accepted) {
        const QStringList files = dialog->selectedFiles();
        dialog->deleteLater();
        if (!panel)
            return;
        if (!accepted || files.isEmpty()) {
            panel->finish(0);
            return;
        }
        panel->askToReplace(files.first());
    });
}

void VLCompressEnclosurePanel::askToReplace(const QString &zipPath)
{
    if (!QFileInfo::exists(zipPath)) {
        startWriting(zipPath);
        return;
    }
    const VLAlert alert(tr("“%1” already exists. Do you want to replace it?").arg(QFileInfo(zipPath).fileName()),
                        tr("A file with the same name already exists. Replacing it will overwrite its current contents."),
                        {tr("Replace"), tr("Cancel")});
    alert.beginSheetModalForWindow(m_parentWindow, [panel = QPointer<VLCompressEnclosurePanel>(this),
                                                    zipPath](const VLAlert::Response &response) {
        if (!panel)
            return;
        if (response.button == 0)
            panel->startWriting(zipPath);
        else
            panel->finish(0);
    });
}

void VLCompressEnclosurePanel::startWriting(const QString &zipPath)
{
    m_progress = new QProgressDialog(tr("Compressing “%1”…").arg(QFileInfo(m_originalPath).fileName()), tr("Cancel"), 0,
                                     100, m_parentWindow);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    connect(m_progress, &QProgressDialog::canceled, this, [cancelled = m_cancelled] { cancelled->store(true); });
    m_progress->setValue(0);

    const QPointer<VLCompressEnclosurePanel> panel(this);
    std::thread([panel, folder = m_originalPath, zipPath, cancelled = m_cancelled] {
        VLError error;
        const bool written = VLZipArchive::writeFolder(
            folder, zipPath, &error,
            [panel](double done) {
                VLMainQueue::post([panel, done] {
                    if (panel && panel->m_progress)
                        panel->m_progress->setValue(int(done * 100));
                });
            },
            [cancelled] { return cancelled->load(); });
        VLMainQueue::post([panel, written, error, zipPath, cancelled] {
            if (!panel)
                return;
            if (written) {
                panel->m_zipFilename = zipPath;
                panel->finish(1);
                return;
            }
            if (!cancelled->load())
                VLAlert(tr("The archive could not be written."), error.localizedFailureReason().isEmpty()
                                                                     ? error.localizedDescription()
                                                                     : error.localizedFailureReason())
                    .beginSheetModalForWindow(panel->m_parentWindow, nullptr);
            panel->finish(0);
        });
    }).detach();
}

void VLCompressEnclosurePanel::finish(int returnCode)
{
    m_running = false;
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
    }
    if (CompletionHandler handler = std::exchange(m_handler, nullptr))
        handler(returnCode);
}
