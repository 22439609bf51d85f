#pragma once

#include "model/VLLibraryObject.h"
#include "platform/VLCoding.h"
#include "platform/VLKeyedUnarchiver.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

// A library record decoded from an old single-file library, as the unarchiver hands it on: one object per
// archived reference, so every place that names the record gets the same one. Such libraries are only
// read, never written, so the holder encodes nothing.
class VLArchivedLibraryRecord : public VLCoding
{
public:
    VLArchivedLibraryRecord(QString className, std::shared_ptr<VLLibraryObject> record)
        : m_className(std::move(className)), m_record(std::move(record))
    {
    }

    // The factory for an unarchiver: the record decoded by its class's decodeValues, held under the name.
    template <typename T> static VLCodingRegistry::Factory factoryForClassName(const QString &className)
    {
        return [className](VLKeyedUnarchiver &coder) {
            return VLCodingPointer(std::make_shared<VLArchivedLibraryRecord>(
                className, VLLibraryObject::initWithCoder<T>(coder)));
        };
    }

    // The record under the key, null when the key is absent; one of another type fails the unarchiver.
    template <typename T>
    static std::shared_ptr<T> decodeRecordForKey(VLKeyedUnarchiver &coder, const QString &key,
                                                 const QSet<QString> &classes);
    // The records of the array under the key, in order; one of another type fails the unarchiver.
    template <typename T>
    static QList<std::shared_ptr<T>> decodeRecordsForKey(VLKeyedUnarchiver &coder, const QString &key,
                                                         const QSet<QString> &classes);

    const std::shared_ptr<VLLibraryObject> &record() const { return m_record; }
    QString className() const override { return m_className; }
    void encodeWithCoder(VLKeyedArchiver &coder) const override { Q_UNUSED(coder); }

private:
    template <typename T>
    static std::shared_ptr<T> recordOfValue(VLKeyedUnarchiver &coder, const QVariant &value);

    QString m_className;
    std::shared_ptr<VLLibraryObject> m_record;
};

template <typename T>
std::shared_ptr<T> VLArchivedLibraryRecord::recordOfValue(VLKeyedUnarchiver &coder, const QVariant &value)
{
    const auto holder = std::dynamic_pointer_cast<VLArchivedLibraryRecord>(value.value<VLCodingPointer>());
    auto record = holder ? std::dynamic_pointer_cast<T>(holder->record()) : nullptr;
    if (!record)
        coder.failWithReason(QStringLiteral("A library record stands where another kind belongs."));
    return record;
}

template <typename T>
std::shared_ptr<T> VLArchivedLibraryRecord::decodeRecordForKey(VLKeyedUnarchiver &coder, const QString &key,
                                                               const QSet<QString> &classes)
{
    const VLCodingPointer object = coder.decodeObjectForKey(key, classes);
    return object ? recordOfValue<T>(coder, QVariant::fromValue(object)) : nullptr;
}

template <typename T>
QList<std::shared_ptr<T>> VLArchivedLibraryRecord::decodeRecordsForKey(VLKeyedUnarchiver &coder,
                                                                       const QString &key,
                                                                       const QSet<QString> &classes)
{
    QList<std::shared_ptr<T>> records;
    const QVariantList values = coder.decodeArrayForKey(key, classes);
    for (const QVariant &value : values) {
        auto record = recordOfValue<T>(coder, value);
        if (!record)
            return {};
        records.append(std::move(record));
    }
    return records;
}
