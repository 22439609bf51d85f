/*
 * Hands the dialog and its completion to an installed presenter, or else opens the dialog without
 * blocking, so that the answer arrives later through the completion.
 */
#include "VLFileDialogSheet.h"

#include <QFileDialog>

namespace {

VLFileDialogSheet::Presenter &fileDialogSheetPresenter()
{
    static VLFileDialogSheet::Presenter presenter;
    return presenter;
}

} // namespace

void VLFileDialogSheet::open(QFileDialog *dialog, Completion completion)
{
    if (const Presenter &presenter = fileDialogSheetPresenter()) {
        presenter(dialog, std::move(completion));
        return;
    }
    dialog->setWindowModality(Qt::WindowModal);
    // Single-shot, so that a dialog opened a second time does not also call the completion of its
    // first run.
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [completion = std::move(completion)](int result) { completion(result == QDialog::Accepted); },
                     Qt::SingleShotConnection);
    dialog->open();
}

VLFileDialogSheet::Presenter VLFileDialogSheet::setPresenter(Presenter presenter)
{
    return std::exchange(fileDialogSheetPresenter(), std::move(presenter));
}
