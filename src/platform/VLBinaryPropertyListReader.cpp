/*
 * Decodes a binary property list into a tree of QVariants. readTrailer() checks the sizes and
 * offsets that later reads rely on, then readRoot() walks the containers with its own stack of
 * frames instead of recursion. resolve() decodes a scalar at once or pushes a frame for an array
 * or dictionary, and deliver() adds a finished child to the frame that waits for it. m_slots
 * records the state of each object, so that containers, strings and data can be reused once
 * decoded and a container inside itself is noticed. Failures land in m_error, which read() hands
 * to the caller.
 */
#include "VLBinaryPropertyListReader.h"

#include <QDateTime>

#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr qsizetype HeaderSize = 8;
constexpr qsizetype TrailerSize = 32;
constexpr qint64 MSecsFrom1970To2001 = 978307200000LL;
// Seconds from 2001 whose milliseconds still fit a qint64 once shifted to 1970 (about 285 million years).
constexpr double LargestDateSeconds = 9.0e15;

// The bytes 01 02 give 1, then 1 * 256 + 2 = 258. Beyond 8 bytes the leading ones would be shifted
// out.
quint64 readBigEndian(const uchar *bytes, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

bool isIntegerSize(quint64 size)
{
    return size == 1 || size == 2 || size == 4 || size == 8;
}

} // namespace

// Holds a pointer into the data, not a copy, so the byte array must outlive the reader.
VLBinaryPropertyListReader::VLBinaryPropertyListReader(const QByteArray &data, bool allowUIDs)
    : m_bytes(reinterpret_cast<const uchar *>(data.constData())), m_size(data.size()), m_allowUIDs(allowUIDs)
{
}

QVariant VLBinaryPropertyListReader::read(const QByteArray &data, VLError *error, bool allowUIDs)
{
    VLBinaryPropertyListReader reader(data, allowUIDs);
    if (!reader.readTrailer()) {
        VLError::set(error, reader.m_error);
        return {};
    }
    QVariant root = reader.readRoot();
    // An invalid QVariant can stand for failure because readScalar() rejects the format's null
    // object.
    if (!root.isValid())
        VLError::set(error, reader.m_error);
    return root;
}

bool VLBinaryPropertyListReader::fail(VLPropertyList::ErrorCode code, const QString &reason)
{
    m_error = VLPropertyList::errorWithReason(code, reason);
    return false;
}

bool VLBinaryPropertyListReader::readTrailer()
{
    // The smallest file: the header, a one-byte object, a one-byte offset table and the trailer.
    if (m_size < HeaderSize + 2 + TrailerSize)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The binary property list is truncated."));
    const uchar *trailer = m_bytes + m_size - TrailerSize;
    m_offsetSize = trailer[6];
    m_referenceSize = trailer[7];
    m_objectCount = readBigEndian(trailer + 8, 8);
    m_topObject = readBigEndian(trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(trailer + 24, 8);
    const quint64 tableEnd = quint64(m_size - TrailerSize);

    // Has to come before the object count is checked, since that check divides by the offset size.
    if (!isIntegerSize(quint64(m_offsetSize)) || !isIntegerSize(quint64(m_referenceSize)))
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The binary property list's trailer has invalid sizes (%1 and %2 bytes).")
                        .arg(m_offsetSize)
                        .arg(m_referenceSize));
    // A table right behind the header would leave no room for an object, so an offset equal to
    // HeaderSize is refused too.
    if (tableOffset <= quint64(HeaderSize) || tableOffset > tableEnd)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The binary property list's offset table lies outside the file."));
    if (m_objectCount == 0)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The binary property list holds no objects."));
    // Dividing the room, rather than multiplying the count, cannot overflow. With 20 bytes of
    // table and 2-byte offsets, 10 objects pass and 11 fail. This also ties the size of m_slots to
    // the size of the file.
    if (m_objectCount > (tableEnd - tableOffset) / quint64(m_offsetSize))
        return fail(
            VLPropertyList::ReadCorruptError,
            QStringLiteral("The binary property list claims %1 objects, more than its offset table holds.")
                .arg(m_objectCount));
    if (m_topObject >= m_objectCount)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The binary property list's root is object %1 of %2.")
                        .arg(m_topObject)
                        .arg(m_objectCount));
    // The objects end where the offset table starts, so this serves both as the limit for object
    // reads and as the table's base in objectOffset().
    m_objectsEnd = qsizetype(tableOffset);
    m_slots.assign(size_t(m_objectCount), Unvisited);
    return true;
}

bool VLBinaryPropertyListReader::objectOffset(quint64 object, qsizetype *offset)
{
    // The object number must be below m_objectCount, which resolve() and resolveKey() check first;
    // the trailer's checks then keep this read inside the table.
    const quint64 value =
        readBigEndian(m_bytes + m_objectsEnd + qsizetype(object) * m_offsetSize, m_offsetSize);
    // An accepted offset has at least its marker byte inside the object area, so callers may read
    // that byte unchecked.
    if (value < quint64(HeaderSize) || value >= quint64(m_objectsEnd))
        return fail(
            VLPropertyList::ReadCorruptError,
            QStringLiteral("Object %1 lies outside the binary property list's object area.").arg(object));
    *offset = qsizetype(value);
    return true;
}

// The position runs below the count for an array and below twice the count for a dictionary, room
// that readCount() has checked.
quint64 VLBinaryPropertyListReader::referenceAt(const Frame &frame, quint64 position) const
{
    return readBigEndian(m_bytes + frame.references + qsizetype(position) * m_referenceSize, m_referenceSize);
}

bool VLBinaryPropertyListReader::readCount(qsizetype offset, quint64 unitSize, quint64 *count,
                                           qsizetype *start)
{
    // A nibble from 0 to 14 is the count itself, while 15 announces an integer object. The bytes
    // 5F 10 14 mean an ASCII string of 0x14 = 20 characters that starts 3 bytes after the marker.
    const int nibble = m_bytes[offset] & 0x0F;
    qsizetype position = offset + 1;
    quint64 value = quint64(nibble);
    if (nibble == 0x0F) {
        // A larger count follows as an integer object of 1, 2, 4 or 8 bytes.
        if (position >= m_objectsEnd || (m_bytes[position] & 0xF0) != 0x10 || (m_bytes[position] & 0x0F) > 3)
            return fail(VLPropertyList::ReadCorruptError,
                        QStringLiteral("The object at byte %1 has an invalid length.").arg(offset));
        const int size = 1 << (m_bytes[position] & 0x0F);
        if (m_objectsEnd - position - 1 < size)
            return fail(VLPropertyList::ReadCorruptError,
                        QStringLiteral("The object at byte %1 is truncated.").arg(offset));
        value = readBigEndian(m_bytes + position + 1, size);
        position += 1 + size;
    }
    // unitSize is the number of bytes one element takes: 1 for data and ASCII, 2 for UTF-16, one
    // reference for an array and two for a dictionary. Once this passes, the elements lie before
    // m_objectsEnd and the count fits a qsizetype, so callers read them without further bounds
    // checks. The division keeps a huge count from overflowing.
    if (value > quint64(m_objectsEnd - position) / unitSize)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The object at byte %1 claims %2 elements, more than the file holds.")
                        .arg(offset)
                        .arg(value));
    *count = value;
    *start = position;
    return true;
}

QVariant VLBinaryPropertyListReader::readRoot()
{
    std::vector<Frame> stack;
    Decoded ready;
    switch (resolve(m_topObject, stack, &ready)) {
    case Resolution::Failed:
        return {};
    case Resolution::Ready:
        return ready.value;
    case Resolution::Pushed:
        break;
    }
    while (!stack.empty()) {
        Frame &frame = stack.back();
        // The container has all its children; an empty one gets here on its first turn. Number and
        // value are copied out before pop_back() destroys the frame, and keep() replaces the
        // in-progress mark, so that a later reference finds the finished value.
        if (frame.next == frame.count) {
            const quint64 object = frame.object;
            const Decoded finished{frame.isDictionary ? QVariant(frame.dictionary) : QVariant(frame.array),
                                   frame.unfoldedCount};
            stack.pop_back();
            keep(object, finished);
            if (stack.empty())
                return finished.value;
            if (!deliver(stack.back(), finished))
                return {};
            continue;
        }
        quint64 child = referenceAt(frame, frame.next);
        // A dictionary lists its keys first and its values after them: with 3 entries, entry 1 has
        // its key at reference 1 and its value at reference 4. The key waits in the frame until
        // deliver() inserts the value, which can be many turns later when the value is itself a
        // container.
        if (frame.isDictionary) {
            if (!resolveKey(child, &frame.pendingKey))
                return {};
            child = referenceAt(frame, frame.count + frame.next);
        }
        // resolve() may grow the stack and so move the frame: nothing below touches `frame`.
        switch (resolve(child, stack, &ready)) {
        case Resolution::Failed:
            return {};
        case Resolution::Ready:
            // A ready child pushed nothing, so the top of the stack is still its parent.
            if (!deliver(stack.back(), ready))
                return {};
            break;
        case Resolution::Pushed:
            break;
        }
    }
    return {};
}

VLBinaryPropertyListReader::Resolution
VLBinaryPropertyListReader::resolve(quint64 object, std::vector<Frame> &stack, Decoded *ready)
{
    // References come straight from the file, so they are checked before they index m_slots.
    if (object >= m_objectCount) {
        fail(VLPropertyList::ReadCorruptError,
             QStringLiteral("A reference points to object %1 of %2.").arg(object).arg(m_objectCount));
        return Resolution::Failed;
    }
    // Slot values from FirstKept on are indices into m_kept, shifted by FirstKept; the values
    // below it are states.
    if (m_slots[object] >= FirstKept) {
        *ready = m_kept[m_slots[object] - FirstKept];
        return Resolution::Ready;
    }
    // The object is a container whose frame is still on the stack, so this reference closes a
    // cycle. One that is merely shared has been kept by now and was answered above.
    if (m_slots[object] == InProgress) {
        fail(VLPropertyList::ReadCorruptError, QStringLiteral("Object %1 contains itself.").arg(object));
        return Resolution::Failed;
    }
    qsizetype offset = 0;
    if (!objectOffset(object, &offset))
        return Resolution::Failed;
    const int type = m_bytes[offset] >> 4;
    if (type != 0xA && type != 0xD) {
        if (!readScalar(offset, &ready->value))
            return Resolution::Failed;
        ready->unfoldedCount = 1;
        // Strings and data are kept so that repeated references share one buffer. The limit in
        // deliver() counts values, not bytes, and would not notice one long string being copied
        // for many references. Numbers, booleans, dates and UIDs are decoded anew.
        if (type == 0x4 || type == 0x5 || type == 0x6)
            keep(object, *ready);
        return Resolution::Ready;
    }
    // The stack holds the containers around this one, so a scalar at the deepest level still
    // passes while one more container does not.
    if (stack.size() >= size_t(VLPropertyList::MaximumDepth)) {
        fail(VLPropertyList::NestingTooDeepError,
             QStringLiteral("The property list nests containers more than %1 levels deep.")
                 .arg(VLPropertyList::MaximumDepth));
        return Resolution::Failed;
    }
    Frame frame;
    frame.object = object;
    frame.isDictionary = type == 0xD;
    const quint64 unitSize = quint64(m_referenceSize) * (frame.isDictionary ? 2 : 1);
    if (!readCount(offset, unitSize, &frame.count, &frame.references))
        return Resolution::Failed;
    // readCount() has bounded the count by the bytes in the file, so a false count cannot reserve
    // more than that allows.
    if (!frame.isDictionary)
        frame.array.reserve(qsizetype(frame.count));
    m_slots[object] = InProgress;
    stack.push_back(std::move(frame));
    return Resolution::Pushed;
}

bool VLBinaryPropertyListReader::resolveKey(quint64 object, QString *key)
{
    if (object >= m_objectCount)
        return fail(
            VLPropertyList::ReadCorruptError,
            QStringLiteral("A dictionary key points to object %1 of %2.").arg(object).arg(m_objectCount));
    // A container in progress gets in here too and is turned away by its type. Keys are resolved
    // without the stack, as a string has no children.
    if (m_slots[object] < FirstKept) {
        qsizetype offset = 0;
        if (!objectOffset(object, &offset))
            return false;
        const int type = m_bytes[offset] >> 4;
        if (type != 0x5 && type != 0x6)
            return fail(VLPropertyList::ReadCorruptError,
                        QStringLiteral("A dictionary key (object %1) is not a string.").arg(object));
        Decoded decoded;
        if (!readScalar(offset, &decoded.value))
            return false;
        keep(object, decoded);
    }
    // An object kept earlier may be data or a container, so the type is checked here even though
    // newly decoded keys are strings.
    const QVariant &value = m_kept[m_slots[object] - FirstKept].value;
    if (value.typeId() != QMetaType::QString)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("A dictionary key (object %1) is not a string.").arg(object));
    *key = *static_cast<const QString *>(value.constData());
    return true;
}

void VLBinaryPropertyListReader::keep(quint64 object, const Decoded &decoded)
{
    // The index is taken before push_back(), while the size still equals the position the new
    // entry will get.
    m_slots[object] = quint32(FirstKept + m_kept.size());
    m_kept.push_back(decoded);
}

bool VLBinaryPropertyListReader::deliver(Frame &frame, const Decoded &child)
{
    // A dictionary entry unfolds to its key and its value.
    frame.unfoldedCount += child.unfoldedCount + (frame.isDictionary ? 1 : 0);
    // A shared container counts in full wherever it appears. Without this limit, 30 arrays that
    // each hold the next one twice would unfold to over a billion values from a tiny file.
    // Checking at each delivery stops the sum long before it could overflow.
    if (frame.unfoldedCount > quint64(m_size))
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The property list shares its containers so often that it unfolds to more "
                                   "values than the file has bytes."));
    // A key that occurs twice keeps its later value.
    if (frame.isDictionary)
        frame.dictionary.insert(frame.pendingKey, child.value);
    else
        frame.array.append(child.value);
    // Moves on after delivery, not when the child is pushed, so the parent still points at the
    // entry its open child belongs to.
    ++frame.next;
    return true;
}

bool VLBinaryPropertyListReader::readScalar(qsizetype offset, QVariant *value)
{
    const uchar marker = m_bytes[offset];
    const int size = marker & 0x0F;
    switch (marker >> 4) {
    case 0x0:
        // 0x08 is false and 0x09 is true; the other markers of this group, null among them, are
        // rejected.
        if (marker == 0x08 || marker == 0x09) {
            *value = QVariant(marker == 0x09);
            return true;
        }
        break;
    case 0x1:
        // The nibble is the exponent of the size: 0x10 has 1 byte, 0x13 has 8 and 0x14 has 16.
        if (size <= 4)
            return readInteger(offset, 1 << size, value);
        break;
    case 0x2:
        // Allows 4 bytes for a float and 8 for a double.
        if (size == 2 || size == 3)
            return readReal(offset, 1 << size, value);
        break;
    case 0x3:
        if (size == 3)
            return readDate(offset, value);
        break;
    case 0x4: {
        quint64 count = 0;
        qsizetype start = 0;
        if (!readCount(offset, 1, &count, &start))
            return false;
        *value = QByteArray(reinterpret_cast<const char *>(m_bytes + start), qsizetype(count));
        return true;
    }
    case 0x5:
        return readASCIIString(offset, value);
    case 0x6:
        return readUTF16String(offset, value);
    case 0x8:
        // The nibble holds the byte count less one; eight bytes is the most a UID can use.
        if (m_allowUIDs && size < 8)
            return readUID(offset, size + 1, value);
        break;
    default:
        break;
    }
    return fail(VLPropertyList::ReadCorruptError,
                QStringLiteral("The object at byte %1 has a type this reader does not hold (0x%2).")
                    .arg(offset)
                    .arg(uint(marker), 2, 16, QLatin1Char('0')));
}

bool VLBinaryPropertyListReader::readInteger(qsizetype offset, int size, QVariant *value)
{
    // The room is counted after the marker byte. The offset lies below m_objectsEnd, so the
    // difference cannot be negative.
    if (m_objectsEnd - offset - 1 < size)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The integer at byte %1 is truncated.").arg(offset));
    const uchar *bytes = m_bytes + offset + 1;
    if (size < 8) {
        // The format stores 1-, 2- and 4-byte integers unsigned.
        *value = QVariant(qint64(readBigEndian(bytes, size)));
        return true;
    }
    // Eight bytes are signed: all FF gives -1, whereas four bytes of FF give 4294967295 above.
    if (size == 8) {
        *value = QVariant(qint64(readBigEndian(bytes, 8)));
        return true;
    }
    // 16 bytes: a signed 128-bit integer, which other writers use for values above the signed 64-bit range.
    const quint64 high = readBigEndian(bytes, 8);
    const quint64 low = readBigEndian(bytes + 8, 8);
    // With a high half of zero, a low half up to 2^63 - 1 becomes a qint64 and a larger one stays
    // a quint64. A high half of all ones is the sign extension of a negative qint64 if the low
    // half has its top bit set, so sixteen bytes of FF give -1. Other values, such as 2^64 with a
    // high half of 1, fit neither type.
    const bool lowIsNegative = low > quint64(std::numeric_limits<qint64>::max());
    if (high == 0 && !lowIsNegative)
        *value = QVariant(qint64(low));
    else if (high == 0)
        *value = QVariant(low);
    else if (high == std::numeric_limits<quint64>::max() && lowIsNegative)
        *value = QVariant(qint64(low));
    else
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The integer at byte %1 lies outside the 64-bit range.").arg(offset));
    return true;
}

bool VLBinaryPropertyListReader::readReal(qsizetype offset, int size, QVariant *value)
{
    if (m_objectsEnd - offset - 1 < size)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The real at byte %1 is truncated.").arg(offset));
    // The bits are reinterpreted, not converted: 3F C0 00 00 is 1.5. A float is widened, so both
    // sizes give a double.
    const quint64 bits = readBigEndian(m_bytes + offset + 1, size);
    *value = size == 4 ? QVariant(double(std::bit_cast<float>(quint32(bits))))
                       : QVariant(std::bit_cast<double>(bits));
    return true;
}

bool VLBinaryPropertyListReader::readDate(qsizetype offset, QVariant *value)
{
    if (m_objectsEnd - offset - 1 < 8)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The date at byte %1 is truncated.").arg(offset));
    const double seconds = std::bit_cast<double>(readBigEndian(m_bytes + offset + 1, 8));
    // Converting NaN, infinity or too large a value to qint64 would be undefined. At the limit,
    // 9.0e15 seconds make 9.0e18 milliseconds, which stays below 9.22e18 even after the shift to
    // 1970.
    if (!std::isfinite(seconds) || std::fabs(seconds) > LargestDateSeconds)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The date at byte %1 is out of range.").arg(offset));
    // The nearest millisecond, halves rounded later in time wherever the date lies.
    const auto msecs = qint64(std::floor(seconds * 1000.0 + 0.5));
    // A stored 1.5 gives 1500 milliseconds and, shifted, 978307201500.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(msecs + MSecsFrom1970To2001, Qt::UTC);
    if (!date.isValid())
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The date at byte %1 is out of range.").arg(offset));
    *value = date;
    return true;
}

bool VLBinaryPropertyListReader::readUID(qsizetype offset, int size, QVariant *value)
{
    if (m_objectsEnd - offset - 1 < size)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The UID at byte %1 is truncated.").arg(offset));
    *value = QVariant::fromValue(VLPropertyListUID{readBigEndian(m_bytes + offset + 1, size)});
    return true;
}

bool VLBinaryPropertyListReader::readASCIIString(qsizetype offset, QVariant *value)
{
    quint64 count = 0;
    qsizetype start = 0;
    if (!readCount(offset, 1, &count, &start))
        return false;
    const char *characters = reinterpret_cast<const char *>(m_bytes + start);
    for (quint64 i = 0; i < count; ++i) {
        // fromLatin1() would quietly take such a byte for a character from U+0080 to U+00FF; below
        // 0x80, Latin-1 and ASCII agree.
        if (uchar(characters[i]) >= 0x80)
            return fail(VLPropertyList::ReadCorruptError,
                        QStringLiteral("The ASCII string at byte %1 holds a non-ASCII byte.").arg(offset));
    }
    *value = QString::fromLatin1(characters, qsizetype(count));
    return true;
}

bool VLBinaryPropertyListReader::readUTF16String(qsizetype offset, QVariant *value)
{
    quint64 count = 0;
    qsizetype start = 0;
    if (!readCount(offset, 2, &count, &start))
        return false;
    // The count is in 16-bit units, not bytes. The text starts uninitialized, and the loop fills
    // all of it before it is handed out.
    QString text(qsizetype(count), Qt::Uninitialized);
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    const uchar *bytes = m_bytes + start;
    bool expectLowSurrogate = false;
    for (qsizetype i = 0; i < qsizetype(count); ++i) {
        const char16_t unit = char16_t((bytes[2 * i] << 8) | bytes[2 * i + 1]);
        // A unit must be a low surrogate exactly when the one before it was a high one. D83D DE00
        // passes; DE00 alone fails at once, and D83D followed by a letter fails at the letter.
        if (QChar::isLowSurrogate(unit) != expectLowSurrogate)
            return fail(VLPropertyList::ReadCorruptError,
                        QStringLiteral("The string at byte %1 is no valid UTF-16.").arg(offset));
        expectLowSurrogate = QChar::isHighSurrogate(unit);
        units[i] = unit;
    }
    // Catches a high surrogate in last place, which has no following unit to fail on in the loop.
    if (expectLowSurrogate)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("The string at byte %1 is no valid UTF-16.").arg(offset));
    *value = std::move(text);
    return true;
}
