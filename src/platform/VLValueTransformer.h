#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// Named value conversions that views look up by name (a protocol number shown as its name, ...). The
// application registers them at start-up; a name nobody registered gives none, never a default. Callable from
// any thread.
namespace VLValueTransformer {

using Function = std::function<QVariant(const QVariant &)>;

// Registers the function under the name, replacing an earlier one; an empty function removes the name.
void setValueTransformerForName(const QString &name, Function transformer);
// The function registered under the name; an empty function when there is none.
Function valueTransformerForName(const QString &name);

} // namespace VLValueTransformer
