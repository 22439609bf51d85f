/*
 * Turns a feed's and an item's categories into the entries of a menu, and finds the category names
 * that complete typed text. Both functions work only on the lists they are given and keep nothing
 * between calls. A caller therefore has to ask again after either list has changed.
 */
#include "VLItemCategoriesMenu.h"

#include "model/VLCategory.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace VLItemCategoriesMenu {

namespace {

// Categories are equal when their names and domains are.
bool containsCategory(const QList<std::shared_ptr<VLCategory>> &categories, const VLCategory &category)
{
    return std::any_of(categories.begin(), categories.end(), [&category](const auto &other) {
        return other->name() == category.name() && other->domain() == category.domain();
    });
}

QString categoriesMenuText(const char *text)
{
    return QCoreApplication::translate("VLItemEditController", text);
}

} // namespace

QList<Entry> entries(const QList<std::shared_ptr<VLCategory>> &feedCategories,
                     const QList<std::shared_ptr<VLCategory>> &itemCategories)
{
    QList<Entry> menu;
    menu.append({Entry::Title, categoriesMenuText("Categories"), nullptr, false});
    menu.append({Entry::NoCategory, categoriesMenuText("No Category"), nullptr, itemCategories.isEmpty()});
    menu.append({Entry::Separator, {}, nullptr, false});

    // Sorts a copy, so the feed keeps its own order; the stable sort leaves categories of the same
    // name in feed order.
    QList<std::shared_ptr<VLCategory>> sorted = feedCategories;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &left, const auto &right) {
        return QString::compare(left->name(), right->name(), Qt::CaseSensitive) < 0;
    });
    // Empty names sort first, so with the names "News", "" and "" the menu shows untitled 1,
    // untitled 2, then News.
    qint64 untitled = 0;
    for (const std::shared_ptr<VLCategory> &category : std::as_const(sorted)) {
        const QString title = category->name().isEmpty()
                                  ? categoriesMenuText("Untitled Category %1").arg(++untitled)
                                  : category->name();
        menu.append({Entry::Category, title, category, containsCategory(itemCategories, *category)});
    }
    // Without categories the separator above already stands before the edit entry, and a second
    // one would double it.
    if (!sorted.isEmpty())
        menu.append({Entry::Separator, {}, nullptr, false});
    menu.append({Entry::EditCategories, categoriesMenuText("Edit Categories..."), nullptr, false});
    return menu;
}

QStringList tokenCompletions(const QString &substring, const QList<std::shared_ptr<VLCategory>> &feedCategories,
                             const QStringList &tokenNames)
{
    QStringList completions;
    for (const std::shared_ptr<VLCategory> &category : feedCategories) {
        const QString &name = category->name();
        if (!name.startsWith(substring, Qt::CaseInsensitive) || tokenNames.contains(name))
            continue;
        // Typing "ne" with a category "News" gives "news": the typed letters keep their case.
        completions.append(substring + name.mid(substring.size()));
    }
    return completions;
}

} // namespace VLItemCategoriesMenu
