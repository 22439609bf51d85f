#pragma once

#include <QString>

// Posted by the library window (no sender) around every change of its sidebar's collapsed state, by its
// toggle and by the user dragging the divider alike; the panes that carry their own sidebar button show or
// hide it.
inline const QString VLLibrarySidebarWillExpandNotification =
    QStringLiteral("VLLibrarySidebarWillExpandNotification");
inline const QString VLLibrarySidebarDidCollapseNotification =
    QStringLiteral("VLLibrarySidebarDidCollapseNotification");
inline const QString VLLibrarySidebarDidExpandNotification =
    QStringLiteral("VLLibrarySidebarDidExpandNotification");
