#pragma once

#include <QStringList>

class QMenu;
class VLSearchTermCollector;

// The words a search over a menu's commands looks at.
namespace VLMenuExtensions {

// Every non-empty item title of the menu and, recursively, of its submenus, each once, in menu order with a
// submenu's titles after its own item's; mnemonic markers are taken out ("&Open" is "Open", "&&" is "&").
QStringList searchableTerms(const QMenu &menu);
// The same titles, added to a collector that may already hold other words.
void collectSearchableTerms(const QMenu &menu, VLSearchTermCollector &collector);

} // namespace VLMenuExtensions
