#pragma once

#include "model/VLValidationErrors.h"

#include <QByteArray>
#include <QList>

#include <memory>

class VLCategory;
class VLFeedItem;

// What the feed's writer and its validation keep of one item between saves: the item's encoded element
// and its last check, each with the form it was made in. The item drops both whenever one of its values
// changes (VLFeedItem::itemValuesDidChange); its categories are shared with other items, so both also
// remember how often those had changed.
struct VLFeedItemKept
{
    // Whether anything may be kept for the item: not while it has artwork with an upload record, whose
    // written server address and checks follow the server's settings and the file on disk rather than the
    // item's values. (The enclosure's upload record is written nowhere and checked apart.)
    static bool canKeep(const VLFeedItem &item);
    // The sum of the categories' change counts: it grows with any change of any of them.
    static quint64 changesOfCategories(const QList<std::shared_ptr<VLCategory>> &categories);

    bool isEmpty() const { return encodedElement.isNull() && !isChecked; }

    QByteArray encodedElement;
    quint64 encodingForm = 0;
    quint64 encodedCategoryChanges = 0;

    bool isChecked = false;
    bool checkedValid = true;
    quint64 checkForm = 0;
    quint64 checkedCategoryChanges = 0;
    VLValidationErrors checkedErrors;
};
