#pragma once

#include "platform/VLUndoManager.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

// The undoable setters of an item and the objects it owns: compare, register the inverse on the object's
// undo manager with an action name, store. The inverse holds the object weakly, so that an undo step
// outliving the object does nothing. changeValue looks action names up in the translation context
// "VLItemAttributes" (mark them with QT_TRANSLATE_NOOP("VLItemAttributes", ...)).
namespace VLUndoableChange {

// Null and empty strings are different values, so that clearing a field to none is a change.
inline bool isSameValue(const QString &value, const QString &current)
{
    return value.isNull() == current.isNull() && value == current;
}
template <typename V> bool isSameValue(const V &value, const V &current)
{
    return value == current;
}

// Registers the inverse on the undo manager (none: nothing) with the object as its target, holding the
// object weakly, and names the step when an action name is given, looked up in the translation context.
template <typename T, typename Base>
void registerInverse(VLUndoManager *undoManager, const std::weak_ptr<Base> &object,
                     std::function<void(T &)> inverse, const char *actionName,
                     const char *context = "VLItemAttributes")
{
    if (!undoManager)
        return;
    undoManager->registerUndoWithTarget(object.lock().get(), [object, inverse = std::move(inverse)] {
        if (const auto strong = object.lock())
            inverse(static_cast<T &>(*strong));
    });
    if (actionName)
        undoManager->setActionName(QCoreApplication::translate(context, actionName));
}

// Stores the value in the field unless it is the same; the inverse calls the setter with the old value.
// An object whose values an item writes into the feed file is told of the stored change through its
// itemValueDidChange(). Answers whether the value was stored.
template <typename T, typename V, typename Setter>
bool changeValue(T &object, V &field, const V &value, Setter setter, const char *actionName)
{
    if (isSameValue(value, field))
        return false;
    registerInverse<T>(
        object.undoManager(), object.weak_from_this(),
        [setter, old = field](T &target) { (target.*setter)(old); }, actionName);
    field = value;
    if constexpr (requires { object.itemValueDidChange(); })
        object.itemValueDidChange();
    return true;
}

} // namespace VLUndoableChange
