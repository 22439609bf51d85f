#pragma once

#include "VLPropertyList.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <vector>

// Writes the binary ("bplist00") form, version 1.0, as other writers do: equal strings and integers are
// stored once, strings as ASCII when they can be and as UTF-16 otherwise, negative integers in eight bytes.
// The value is checked whole before a byte is produced, so a value that cannot be stored fails with an error
// that names where it sits ("/items/3/link").
class VLBinaryPropertyListWriter
{
public:
    // The bytes, or an empty array with the error.
    static QByteArray write(const QVariant &root, VLError *error);

private:
    enum class Kind : quint8 {
        Boolean,
        Integer,
        UnsignedInteger,
        Real,
        Date,
        Data,
        String,
        Array,
        Dictionary,
        UID
    };
    struct Object
    {
        Kind kind;
        quint64 bits = 0;              // the boolean, the integer or UID, the real's or date's IEEE bits,
                                       // or for a string whether it is ASCII
        const void *payload = nullptr; // the QString or QByteArray, owned by the value being written
        size_t firstReference = 0;     // containers: position in m_references
        qsizetype count = 0;           // containers: elements
    };

    bool add(const QVariant &value, int depth, quint64 *index);
    bool addArray(const QVariantList &array, int depth, quint64 *index);
    bool addDictionary(const QVariantMap &dictionary, int depth, quint64 *index);
    bool addString(const QString &string, quint64 *index);
    quint64 addInteger(qint64 value);
    quint64 addBoolean(bool value);
    quint64 addObject(const Object &object);
    bool refuse(VLPropertyList::ErrorCode code, const QString &reasonWithPath);

    class Output;
    QByteArray serialise();
    void appendObject(Output &out, const Object &object) const;
    void appendString(Output &out, const QString &string, bool isASCII) const;

    std::vector<Object> m_objects;
    std::vector<quint64> m_references;
    QHash<QString, quint64> m_strings;
    QHash<qint64, quint64> m_integers;
    qint64 m_booleans[2] = {-1, -1};
    int m_referenceSize = 1;

    // On failure: the reason with "%1" where the path goes, and the path, innermost component first.
    VLPropertyList::ErrorCode m_failureCode = VLPropertyList::WriteInvalidValueError;
    QString m_failureReason;
    QStringList m_failurePath;
};
