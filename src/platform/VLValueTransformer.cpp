#include "VLValueTransformer.h"

#include <QHash>

#include <mutex>

namespace {

struct Pair
{
    VLValueTransformer::Function forward;
    VLValueTransformer::Function reverse;
};

struct Registry
{
    std::mutex mutex;
    QHash<QString, Pair> transformers;
};

Registry &registry()
{
    static Registry shared;
    return shared;
}

} // namespace

void VLValueTransformer::setValueTransformerForName(const QString &name, Function transformer,
                                                    Function reverseTransformer)
{
    Registry &shared = registry();
    const std::lock_guard lock(shared.mutex);
    if (transformer)
        shared.transformers.insert(name, Pair{std::move(transformer), std::move(reverseTransformer)});
    else
        shared.transformers.remove(name);
}

VLValueTransformer::Function VLValueTransformer::valueTransformerForName(const QString &name)
{
    Registry &shared = registry();
    const std::lock_guard lock(shared.mutex);
    return shared.transformers.value(name).forward;
}

VLValueTransformer::Function VLValueTransformer::reverseValueTransformerForName(const QString &name)
{
    Registry &shared = registry();
    const std::lock_guard lock(shared.mutex);
    return shared.transformers.value(name).reverse;
}
