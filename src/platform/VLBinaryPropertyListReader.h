#pragma once

#include "VLPropertyList.h"

#include <QByteArray>
#include <QVariant>

#include <vector>

// Reads the binary ("bplist00") form. Files arrive from other machines, so every offset, reference and count
// is checked against the bytes that hold it before it is used, and the object graph is walked without
// recursion: cycles, nesting beyond VLPropertyList::MaximumDepth and shared containers that would unfold
// to more values than the file has bytes all fail cleanly. An object referenced twice is decoded once and
// shared, as Qt's containers share their data.
class VLBinaryPropertyListReader
{
public:
    // The root value, or an invalid QVariant with the error. UIDs (VLPropertyListUID) only when allowed.
    static QVariant read(const QByteArray &data, VLError *error, bool allowUIDs);

private:
    struct Decoded
    {
        QVariant value;
        quint64 unfoldedCount = 1; // values in the tree this object unfolds to
    };
    struct Frame
    {
        quint64 object = 0;
        bool isDictionary = false;
        quint64 count = 0;
        qsizetype references = 0; // byte position of the first reference
        quint64 next = 0;         // element being read
        quint64 unfoldedCount = 1;
        QString pendingKey;
        QVariantList array;
        QVariantMap dictionary;
    };
    enum class Resolution { Failed, Ready, Pushed };
    // An object's slot: one of these, or FirstKept + its position in m_kept.
    enum Slot : quint32 { Unvisited, InProgress, FirstKept };

    VLBinaryPropertyListReader(const QByteArray &data, bool allowUIDs);

    QVariant readRoot();
    bool readTrailer();
    Resolution resolve(quint64 object, std::vector<Frame> &stack, Decoded *ready);
    bool resolveKey(quint64 object, QString *key);
    bool deliver(Frame &frame, const Decoded &child);
    void keep(quint64 object, const Decoded &decoded);
    bool objectOffset(quint64 object, qsizetype *offset);
    quint64 referenceAt(const Frame &frame, quint64 position) const;
    bool readCount(qsizetype offset, quint64 unitSize, quint64 *count, qsizetype *start);
    bool readScalar(qsizetype offset, QVariant *value);
    bool readInteger(qsizetype offset, int size, QVariant *value);
    bool readReal(qsizetype offset, int size, QVariant *value);
    bool readDate(qsizetype offset, QVariant *value);
    bool readUID(qsizetype offset, int size, QVariant *value);
    bool readASCIIString(qsizetype offset, QVariant *value);
    bool readUTF16String(qsizetype offset, QVariant *value);
    bool fail(VLPropertyList::ErrorCode code, const QString &reason);

    const uchar *m_bytes;
    qsizetype m_size;
    bool m_allowUIDs;
    int m_offsetSize = 0;
    int m_referenceSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    qsizetype m_objectsEnd = 0; // where the offset table begins
    // Strings, data and containers are kept once read, for a second reference to share; numbers cost less
    // to read again than to keep.
    std::vector<quint32> m_slots;
    std::vector<Decoded> m_kept;
    VLError m_error;
};
