#pragma once

#include <QStringList>

class QMenu;

// The words a search over a menu's commands looks at.
namespace VLMenuExtensions {

// Every non-empty item title of the menu and, recursively, of its submenus, each once and in no particular
// order; mnemonic markers are taken out ("&Open" is "Open", "&&" is "&").
QStringList searchableTerms(const QMenu &menu);

} // namespace VLMenuExtensions
