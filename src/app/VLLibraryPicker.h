#pragma once

#include <QString>

#include <functional>

// The open panel that lets the user pick a library: a ".vllib" folder or a ".vllibrary" file.
namespace VLLibraryPicker {

// Titled "Choose Velmor Library Location" unless given another title, with the prompt "Choose", starting in
// the folder; answers the chosen path, or empty when the user cancelled.
QString chooseLibrary(const QString &startFolder, const QString &title = {});

// Who shows the panel: a file dialog in the program (VLWidgetPresenters), a script in tests. Answers the
// presenter installed before.
using Presenter =
    std::function<QString(const QString &title, const QString &prompt, const QString &startFolder)>;
Presenter setPresenter(Presenter presenter);

} // namespace VLLibraryPicker
