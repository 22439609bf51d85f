#pragma once

#include <QString>

// The desktop's file manager.
namespace VLFileViewer {

// Shows the file or folder selected in a file manager window; without a file manager that answers on the
// session bus, the folder that holds it opens.
void selectFile(const QString &path);

} // namespace VLFileViewer
