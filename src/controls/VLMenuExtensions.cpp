#include "VLMenuExtensions.h"

#include "VLSearchTermCollector.h"

#include <QMenu>
#include <QVarLengthArray>

namespace {

QString menuTitleWithoutMnemonic(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString title;
    title.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text.at(index) == u'&' && index + 1 < text.size())
            ++index;
        title.append(text.at(index));
    }
    return title;
}

// Menus seldom nest deeply or hold many submenus, so a short list finds the ones already read.
using VLVisitedMenus = QVarLengthArray<const QMenu *, 8>;

void collectMenuTerms(const QMenu &menu, VLSearchTermCollector &collector, VLVisitedMenus &visited)
{
    // A menu reachable twice, or from inside itself, is read once.
    if (visited.contains(&menu))
        return;
    visited.append(&menu);
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            continue;
        collector.add(menuTitleWithoutMnemonic(action->text()));
        if (const QMenu *submenu = action->menu())
            collectMenuTerms(*submenu, collector, visited);
    }
}

} // namespace

QStringList VLMenuExtensions::searchableTerms(const QMenu &menu)
{
    VLSearchTermCollector collector;
    collectSearchableTerms(menu, collector);
    return collector.terms();
}

void VLMenuExtensions::collectSearchableTerms(const QMenu &menu, VLSearchTermCollector &collector)
{
    VLVisitedMenus visited;
    collectMenuTerms(menu, collector, visited);
}
