#pragma once

#include <QSplitter>

// The library window's split view: the sidebar on the left, which the user may collapse, and the detail
// area on the right, which never collapses. The divider's position is kept in the user defaults.
class VLLibrarySplitViewController : public QSplitter
{
    Q_OBJECT

public:
    static const QString AutosaveName; // "VLLibrarySplitView"
    static constexpr int SidebarMinimumWidth = 110;
    static constexpr int DetailMinimumWidth = 600;

    VLLibrarySplitViewController(QWidget *sidebar, QWidget *detail, QWidget *parent = nullptr);

    bool isSidebarCollapsed() const { return m_sidebarCollapsed; }
    // Collapses an expanded sidebar; gives a collapsed one back the width it had.
    void toggleSidebar();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void dividerDidMove();
    void setSidebarCollapsed(bool collapsed);
    void saveDividerState() const;

    bool m_dividerRestored = false;
    bool m_sidebarCollapsed = false;
    // Set between the will-expand notification and the expansion it announces.
    bool m_expansionAnnounced = false;
    int m_expandedSidebarWidth = 220;
};
