#include "VLLibrarySplitViewController.h"

#include "VLLibrarySidebarNotifications.h"

#include "platform/VLNotificationCenter.h"
#include "platform/VLUserDefaults.h"

const QString VLLibrarySplitViewController::AutosaveName = QStringLiteral("VLLibrarySplitView");

namespace {

const QString SidebarWidthKey = QStringLiteral("SidebarWidth");
const QString SidebarCollapsedKey = QStringLiteral("SidebarCollapsed");

void post(const QString &name)
{
    VLNotificationCenter::defaultCenter().postNotification(name, nullptr);
}

} // namespace

VLLibrarySplitViewController::VLLibrarySplitViewController(QWidget *sidebar, QWidget *detail, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    addWidget(sidebar);
    addWidget(detail);
    sidebar->setMinimumWidth(SidebarMinimumWidth);
    detail->setMinimumWidth(DetailMinimumWidth);
    setCollapsible(0, true);
    setCollapsible(1, false);
    // A wider window widens the detail area; the sidebar keeps its width.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    connect(this, &QSplitter::splitterMoved, this, &VLLibrarySplitViewController::dividerDidMove);

    // Known before the window shows, for those who ask whether the sidebar is visible.
    const QVariantMap kept = VLUserDefaults::standardUserDefaults().objectForKey(AutosaveName).toMap();
    m_expandedSidebarWidth =
        std::max(kept.value(SidebarWidthKey, m_expandedSidebarWidth).toInt(), SidebarMinimumWidth);
    m_sidebarCollapsed = kept.value(SidebarCollapsedKey).toBool();
}

void VLLibrarySplitViewController::showEvent(QShowEvent *event)
{
    QSplitter::showEvent(event);
    if (m_dividerRestored)
        return;
    // Sizes given before the splitter has its width are only shares of it: the kept divider is put back
    // once the window is laid out.
    m_dividerRestored = true;
    const int sidebarWidth = m_sidebarCollapsed ? 0 : m_expandedSidebarWidth;
    setSizes({sidebarWidth, std::max(width() - handleWidth() - sidebarWidth, DetailMinimumWidth)});
}

void VLLibrarySplitViewController::toggleSidebar()
{
    const bool expand = m_sidebarCollapsed;
    if (expand) {
        post(VLLibrarySidebarWillExpandNotification);
        m_expansionAnnounced = true;
    }
    // Before the first showing there are no real sizes yet: the showing applies the new state.
    if (m_dividerRestored) {
        const QList<int> current = sizes();
        if (!expand)
            m_expandedSidebarWidth = current.value(0);
        const int width = expand ? m_expandedSidebarWidth : 0;
        setSizes({width, std::max(current.value(0) + current.value(1) - width, DetailMinimumWidth)});
    }
    setSidebarCollapsed(!expand);
    saveDividerState();
}

void VLLibrarySplitViewController::dividerDidMove()
{
    const int sidebarWidth = sizes().value(0);
    if (sidebarWidth > 0)
        m_expandedSidebarWidth = sidebarWidth;
    setSidebarCollapsed(sidebarWidth == 0);
    saveDividerState();
}

void VLLibrarySplitViewController::setSidebarCollapsed(bool collapsed)
{
    if (collapsed == m_sidebarCollapsed) {
        m_expansionAnnounced = false;
        return;
    }
    m_sidebarCollapsed = collapsed;
    if (collapsed) {
        post(VLLibrarySidebarDidCollapseNotification);
        return;
    }
    // A divider dragged open expands the sidebar without warning: the warning comes now, so that the
    // sidebar's own button shows again as it does after a toggle.
    if (!m_expansionAnnounced)
        post(VLLibrarySidebarWillExpandNotification);
    m_expansionAnnounced = false;
    post(VLLibrarySidebarDidExpandNotification);
}

void VLLibrarySplitViewController::saveDividerState() const
{
    // The width too while collapsed, so that the sidebar opens as wide as it was, also after a relaunch.
    VLUserDefaults::standardUserDefaults().setObject(
        QVariantMap{{SidebarWidthKey, m_expandedSidebarWidth}, {SidebarCollapsedKey, m_sidebarCollapsed}},
        AutosaveName);
}
