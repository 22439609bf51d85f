#pragma once

#include "model/VLLibraryObject.h"
#include "platform/VLCoding.h"
#include "platform/VLKeyedUnarchiver.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

// An object decoded from an old single-file library, as the unarchiver hands it on: one holder per
// archived reference, so every place that names the object gets the same one. Such libraries are only
// read, never written, so the holder encodes nothing. Base is the common type of the objects held.
template <typename Base> class VLArchivedObject : public VLCoding
{
public:
    using Maker = std::function<std::shared_ptr<Base>(VLKeyedUnarchiver &)>;

    VLArchivedObject(QString className, std::shared_ptr<Base> record)
        : m_className(std::move(className)), m_record(std::move(record))
    {
    }

    // The factory for an unarchiver: the object the maker decodes, held under the name. A maker that
    // answers none, or a decoding that failed, yields nothing.
    static VLCodingRegistry::Factory factoryWithMaker(const QString &className, Maker maker)
    {
        return [className, maker = std::move(maker)](VLKeyedUnarchiver &coder) -> VLCodingPointer {
            std::shared_ptr<Base> object = maker(coder);
            if (!object || coder.hasFailed())
                return nullptr;
            return std::make_shared<VLArchivedObject>(className, std::move(object));
        };
    }
    // The factory of a library object whose archive carries its base keys: the record decoded by its
    // class's decodeValues (VLLibraryObject::initWithCoder).
    template <typename T> static VLCodingRegistry::Factory factoryForClassName(const QString &className)
    {
        return factoryWithMaker(
            className, [](VLKeyedUnarchiver &coder) { return VLLibraryObject::initWithCoder<T>(coder); });
    }
    // The factory of a library object that starts new (its class's init and a fresh identifier) and
    // then reads its own keys (VLLibraryObject::initNewWithCoder).
    template <typename T> static VLCodingRegistry::Factory factoryForNewObject(const QString &className)
    {
        return factoryWithMaker(
            className, [](VLKeyedUnarchiver &coder) { return VLLibraryObject::initNewWithCoder<T>(coder); });
    }

    // The object under the key, null when the key is absent; one of another type fails the unarchiver.
    template <typename T>
    static std::shared_ptr<T> decodeRecordForKey(VLKeyedUnarchiver &coder, const QString &key,
                                                 const QSet<QString> &classes)
    {
        const VLCodingPointer object = coder.decodeObjectForKey(key, classes);
        return object ? recordOfValue<T>(coder, QVariant::fromValue(object)) : nullptr;
    }
    // The objects of the array under the key, in order; one of another type fails the unarchiver.
    template <typename T>
    static QList<std::shared_ptr<T>> decodeRecordsForKey(VLKeyedUnarchiver &coder, const QString &key,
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
    // The held object of a decoded value when it is of the type; none otherwise.
    template <typename T> static std::shared_ptr<T> heldRecord(const VLCodingPointer &object)
    {
        const auto holder = std::dynamic_pointer_cast<VLArchivedObject>(object);
        return holder ? std::dynamic_pointer_cast<T>(holder->record()) : nullptr;
    }

    const std::shared_ptr<Base> &record() const { return m_record; }
    QString className() const override { return m_className; }
    void encodeWithCoder(VLKeyedArchiver &coder) const override { Q_UNUSED(coder); }

private:
    template <typename T>
    static std::shared_ptr<T> recordOfValue(VLKeyedUnarchiver &coder, const QVariant &value)
    {
        auto record = heldRecord<T>(value.value<VLCodingPointer>());
        if (!record)
            coder.failWithReason(QStringLiteral("A library record stands where another kind belongs."));
        return record;
    }

    QString m_className;
    std::shared_ptr<Base> m_record;
};

using VLArchivedLibraryRecord = VLArchivedObject<VLLibraryObject>;
