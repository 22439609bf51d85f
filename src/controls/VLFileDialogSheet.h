#pragma once

#include <functional>

class QFileDialog;

// Runs a prepared file dialog (open or save, with its accessory widgets) window-modally on its parent
// window. Tests install a presenter that works the dialog's controls and answers instead.
namespace VLFileDialogSheet {

// Receives whether the user accepted; the chosen paths are the dialog's selectedFiles().
using Completion = std::function<void(bool accepted)>;
void open(QFileDialog *dialog, Completion completion);

// Who runs the dialog: the dialog itself unless a script is installed. Answers the presenter installed
// before; an empty one restores the dialog.
using Presenter = std::function<void(QFileDialog *dialog, Completion completion)>;
Presenter setPresenter(Presenter presenter);

} // namespace VLFileDialogSheet
