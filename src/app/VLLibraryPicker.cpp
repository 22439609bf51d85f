/*
 * Passes the request for a library to an installed presenter and checks the path that comes back.
 */
#include "VLLibraryPicker.h"

#include "VLLibraryDocumentArgument.h"

#include <QCoreApplication>

namespace {

VLLibraryPicker::Presenter &installedPresenter()
{
    static VLLibraryPicker::Presenter presenter;
    return presenter;
}

} // namespace

QString VLLibraryPicker::chooseLibrary(const QString &startFolder, const QString &title)
{
    // Calling an empty std::function would throw, so having no presenter counts as cancelling.
    if (!installedPresenter())
        return {};
    // A cancelled panel's empty path names no folder or file, so it fails the check below and
    // stays empty.
    const QString path = installedPresenter()(
        title.isEmpty() ? QCoreApplication::translate("VLLibraryPicker", "Choose Velmor Library Location")
                        : title,
        QCoreApplication::translate("VLLibraryPicker", "Choose"), startFolder);
    // Whatever the panel let through, only a library may become the library.
    return VLLibraryDocumentArgument::isLibraryDocument(path) ? path : QString();
}

VLLibraryPicker::Presenter VLLibraryPicker::setPresenter(Presenter presenter)
{
    return std::exchange(installedPresenter(), std::move(presenter));
}
