#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <memory>

// Servers and weblogs as the publishing sheets list them: by name, ignoring case, in stored order otherwise.
template <typename Record> QList<std::shared_ptr<Record>> recordsSortedByName(QList<std::shared_ptr<Record>> records)
{
    std::stable_sort(records.begin(), records.end(), [](const auto &one, const auto &other) {
        return QString::compare(one->name(), other->name(), Qt::CaseInsensitive) < 0;
    });
    return records;
}
