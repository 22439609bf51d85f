/*
 * Keeps one process-wide table from a name to its forward and reverse functions, guarded by a
 * mutex. Lookups hand out copies, so a caller runs its function outside the lock and can keep it
 * after the name is replaced or removed.
 */
#include "VLValueTransformer.h"

#include <QHash>

#include <mutex>

namespace {

struct Pair
{
    VLValueTransformer::Function forward;
    VLValueTransformer::Function reverse;
};

struct TransformerRegistry
{
    std::mutex mutex;
    QHash<QString, Pair> transformers;
};

TransformerRegistry &transformerRegistry()
{
    // Built on first use, so a registration made during static initialisation already finds the
    // table.
    static TransformerRegistry shared;
    return shared;
}

} // namespace

void VLValueTransformer::setValueTransformerForName(const QString &name, Function transformer,
                                                    Function reverseTransformer)
{
    TransformerRegistry &shared = transformerRegistry();
    const std::lock_guard lock(shared.mutex);
    if (transformer)
        shared.transformers.insert(name, Pair{std::move(transformer), std::move(reverseTransformer)});
    else
        shared.transformers.remove(name);
}

VLValueTransformer::Function VLValueTransformer::valueTransformerForName(const QString &name)
{
    TransformerRegistry &shared = transformerRegistry();
    const std::lock_guard lock(shared.mutex);
    // value() answers a default Pair for an unknown name, whose functions are empty, and adds
    // nothing to the table.
    return shared.transformers.value(name).forward;
}

VLValueTransformer::Function VLValueTransformer::reverseValueTransformerForName(const QString &name)
{
    TransformerRegistry &shared = transformerRegistry();
    const std::lock_guard lock(shared.mutex);
    return shared.transformers.value(name).reverse;
}
