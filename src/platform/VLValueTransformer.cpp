#include "VLValueTransformer.h"

#include <QHash>

#include <mutex>

namespace {

struct Registry
{
    std::mutex mutex;
    QHash<QString, VLValueTransformer::Function> transformers;
};

Registry &registry()
{
    static Registry shared;
    return shared;
}

} // namespace

void VLValueTransformer::setValueTransformerForName(const QString &name, Function transformer)
{
    Registry &shared = registry();
    const std::lock_guard lock(shared.mutex);
    if (transformer)
        shared.transformers.insert(name, std::move(transformer));
    else
        shared.transformers.remove(name);
}

VLValueTransformer::Function VLValueTransformer::valueTransformerForName(const QString &name)
{
    Registry &shared = registry();
    const std::lock_guard lock(shared.mutex);
    return shared.transformers.value(name);
}
