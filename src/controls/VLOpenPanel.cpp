/*
 * Gets a file path from the user, either through an installed presenter or through Qt's file
 * dialog. Each call to chooseFile looks in one shared slot, and a presenter found there takes over
 * the request and its completion entirely. Otherwise a window-modal dialog is built from the
 * request and opened without blocking, so chooseFile returns before the user has answered and the
 * completion runs later from the dialog's finished signal.
 */
#include "VLOpenPanel.h"

#include "platform/VLPresenterSlot.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QImageReader>
#include <QSortFilterProxyModel>

namespace {

VLPresenterSlot<VLOpenPanel::Presenter> &openPanelPresenter()
{
    // Built on first use and then shared, so chooseFile sees what setPresenter stored.
    static VLPresenterSlot<VLOpenPanel::Presenter> slot;
    return slot;
}

QString imageFilesFilter()
{
    // With the formats png and gif this gives "Images (*.png *.gif)"; the dialog matches names
    // against the part in parentheses.
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QFileDialog::tr("Images (%1)").arg(patterns.join(u' '));
}

// Hides the entries the request's rule does not enable.
class VLOpenPanelEntryFilter : public QSortFilterProxyModel
{
public:
    VLOpenPanelEntryFilter(std::function<bool(const QString &path)> shouldEnable, QObject *parent)
        : QSortFilterProxyModel(parent), m_shouldEnable(std::move(shouldEnable))
    {
    }

protected:
    // Folders are put to the rule as well, and rejecting one also hides everything below it.
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return true;
        return m_shouldEnable(files->filePath(files->index(row, 0, parent)));
    }

private:
    std::function<bool(const QString &path)> m_shouldEnable;
};

void showOpenFileDialog(const VLOpenPanel::Request &request, VLOpenPanel::Completion completion)
{
    auto *dialog = new QFileDialog(request.window ? request.window->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The proxy model set below works only with Qt's own dialog, not with a native one.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(request.forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (request.forSaving)
        dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    if (request.imagesOnly)
        dialog->setNameFilter(imageFilesFilter());
    // This replaces the image filter set above, so the extensions win when a request has both.
    if (!request.fileTypes.isEmpty()) {
        QStringList patterns;
        for (const QString &type : request.fileTypes)
            patterns.append(QStringLiteral("*.") + type);
        dialog->setNameFilter(patterns.join(u' '));
    }
    if (!request.message.isEmpty())
        dialog->setWindowTitle(request.message);
    if (!request.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    // The folder comes before the name, because changing the directory later can drop the
    // selection.
    if (!request.startFolder.isEmpty())
        dialog->setDirectory(request.startFolder);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    if (request.shouldEnable)
        dialog->setProxyModel(new VLOpenPanelEntryFilter(request.shouldEnable, dialog));
    // The signal comes for Open and Cancel alike. Deletion on close is deferred, so the dialog can
    // still be asked for its files here.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completion = std::move(completion)](int result) {
        const QStringList files = dialog->selectedFiles();
        completion(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
    });
    dialog->open();
}

} // namespace

void VLOpenPanel::chooseFile(const Request &request, Completion completion)
{
    // The local copy keeps the running presenter alive even if it installs another one meanwhile.
    if (const Presenter presenter = openPanelPresenter().current())
        presenter(request, std::move(completion));
    else
        showOpenFileDialog(request, std::move(completion));
}

VLOpenPanel::Presenter VLOpenPanel::setPresenter(Presenter presenter)
{
    return openPanelPresenter().exchange(std::move(presenter));
}
