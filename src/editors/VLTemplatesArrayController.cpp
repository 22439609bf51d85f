/*
 * Sorts template lists by descending type number and then by name, with one shared comparison for
 * both public orders. The lists are taken by value, so the caller's own list keeps its order.
 */
#include "VLTemplatesArrayController.h"

#include "model/VLTemplate.h"

#include <algorithm>

namespace {

QList<std::shared_ptr<VLTemplate>> sortedByTypeThenName(QList<std::shared_ptr<VLTemplate>> templates,
                                                        Qt::CaseSensitivity sensitivity)
{
    // Being stable, the sort leaves templates of equal type and name in their incoming order. Case
    // decides between "Zebra" and "apple": counted, "Zebra" comes first; ignored, "apple" does.
    std::stable_sort(
        templates.begin(), templates.end(),
        [sensitivity](const std::shared_ptr<VLTemplate> &a, const std::shared_ptr<VLTemplate> &b) {
            if (a->templateType() != b->templateType())
                return a->templateType() > b->templateType();
            return QString::compare(a->name(), b->name(), sensitivity) < 0;
        });
    return templates;
}

} // namespace

namespace VLTemplatesArrayController {

QList<std::shared_ptr<VLTemplate>> arrangeObjects(QList<std::shared_ptr<VLTemplate>> templates)
{
    return sortedByTypeThenName(std::move(templates), Qt::CaseSensitive);
}

QList<std::shared_ptr<VLTemplate>> arrangeObjectsIgnoringCase(QList<std::shared_ptr<VLTemplate>> templates)
{
    return sortedByTypeThenName(std::move(templates), Qt::CaseInsensitive);
}

} // namespace VLTemplatesArrayController
