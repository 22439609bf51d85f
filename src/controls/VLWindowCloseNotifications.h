#pragma once

#include <QString>

// Sender: the window (its QWidget), no details. Posted when a window is about to close for good.
inline const QString VLWindowWillCloseNotification = QStringLiteral("VLWindowWillCloseNotification");
// Sender: the window, no details. Posted whenever a close of the window was attempted and the window stays
// open (the user cancelled, fields refused to commit, a save did not complete), so that whoever asked for
// the close learns it failed.
inline const QString VLWindowDidCancelCloseNotification = QStringLiteral("VLWindowDidCancelCloseNotification");
