#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// Named value conversions that views look up by name (a protocol number shown as its name, ...). The
// application registers them at start-up; a name nobody registered gives none, never a default. Callable from
// any thread.
namespace VLValueTransformer {

using Function = std::function<QVariant(const QVariant &)>;

// Registers the functions under the name, replacing an earlier pair; an empty forward function removes the
// name. Without a reverse function the conversion is one way: views show the value but cannot write it back.
void setValueTransformerForName(const QString &name, Function transformer, Function reverseTransformer = {});
// The forward (model to view) function registered under the name; an empty function when there is none.
Function valueTransformerForName(const QString &name);
// The reverse (view to model) function registered under the name; empty when there is none or the
// conversion is one way.
Function reverseValueTransformerForName(const QString &name);

} // namespace VLValueTransformer
