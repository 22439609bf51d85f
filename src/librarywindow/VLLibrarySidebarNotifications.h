#pragma once

#include <QString>

// Posted by the library window (no sender) around collapsing and expanding its sidebar; the panes that
// carry their own sidebar button show or hide it. A state may be announced twice.
inline const QString VLLibrarySidebarWillExpandNotification =
    QStringLiteral("VLLibrarySidebarWillExpandNotification");
inline const QString VLLibrarySidebarDidCollapseNotification =
    QStringLiteral("VLLibrarySidebarDidCollapseNotification");
inline const QString VLLibrarySidebarDidExpandNotification =
    QStringLiteral("VLLibrarySidebarDidExpandNotification");
