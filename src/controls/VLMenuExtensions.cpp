#include "VLMenuExtensions.h"

#include <QMenu>
#include <QSet>

namespace {

QString menuTitleWithoutMnemonic(const QString &text)
{
    QString title;
    title.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text.at(index) == u'&' && index + 1 < text.size())
            ++index;
        title.append(text.at(index));
    }
    return title;
}

void collectMenuTerms(const QMenu &menu, QSet<QString> &terms, QSet<const QMenu *> &visited)
{
    // A menu reachable twice, or from inside itself, is read once.
    if (visited.contains(&menu))
        return;
    visited.insert(&menu);
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            continue;
        if (const QString title = menuTitleWithoutMnemonic(action->text()); !title.isEmpty())
            terms.insert(title);
        if (const QMenu *submenu = action->menu())
            collectMenuTerms(*submenu, terms, visited);
    }
}

} // namespace

QStringList VLMenuExtensions::searchableTerms(const QMenu &menu)
{
    QSet<QString> terms;
    QSet<const QMenu *> visited;
    collectMenuTerms(menu, terms, visited);
    return terms.values();
}
