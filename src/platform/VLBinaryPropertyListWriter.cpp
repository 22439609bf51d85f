/*
 * Turns a tree of QVariants into bytes in two passes. The first, add(), walks the tree depth first
 * and flattens it into a numbered list of objects, each container's children being a run of object
 * numbers in m_references. The second, serialise(), writes that list in order, then the offset
 * table and the trailer; it has to wait for the first because the width of a reference depends on
 * the final object count. Objects point at strings and data inside the caller's value, so that
 * value must stay alive and unchanged until the second pass ends.
 */
#include "VLBinaryPropertyListWriter.h"

#include <QDateTime>

#include <algorithm>
#include <bit>
#include <limits>

namespace {

// Dates are stored as seconds from the start of 2001 in UTC, which is 11323 days of 86400 seconds
// after 1970.
constexpr qint64 WriterMSecsFrom1970To2001 = 978307200000LL;

// Bytes the format uses for an unsigned value: 1, 2, 4 or 8.
int byteCountFor(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFULL)
        return 4;
    return 8;
}

enum class Encoding { ASCII, UTF16, Invalid };

// One pass for the common strings; a second only for those with units in the surrogate range.
Encoding encodingOf(QStringView string)
{
    const char16_t *units = string.utf16();
    const qsizetype size = string.size();
    // The OR of all units is below 0x80 only if every unit is. It can reach 0xD800 without any
    // surrogate, as 0x5000 and 0x8800 do together, so a high result only leads to the closer look
    // below.
    char16_t allBits = 0;
    for (qsizetype i = 0; i < size; ++i)
        allBits |= units[i];
    if (allBits < 0x80)
        return Encoding::ASCII;
    if (allBits < 0xD800)
        return Encoding::UTF16;
    for (qsizetype i = 0; i < size; ++i) {
        if (QChar::isLowSurrogate(units[i]))
            return Encoding::Invalid;
        if (QChar::isHighSurrogate(units[i])) {
            if (i + 1 == size || !QChar::isLowSurrogate(units[i + 1]))
                return Encoding::Invalid;
            // Steps over the low half of the pair, which would otherwise be taken for an unpaired
            // one.
            ++i;
        }
    }
    return Encoding::UTF16;
}

} // namespace

// A growing buffer written through a raw pointer, as QByteArray::append costs a call into Qt for every byte.
class VLBinaryPropertyListWriter::Output
{
public:
    explicit Output(qsizetype capacity) : m_bytes(capacity, Qt::Uninitialized) {}

    // Hands out the next count bytes for the caller to fill. The pointer holds only until the next
    // claim, which may move the buffer; at least doubling the size keeps such moves rare.
    char *claim(qsizetype count)
    {
        if (count > m_bytes.size() - m_size)
            m_bytes.resize(qMax(2 * m_bytes.size(), m_size + count));
        char *start = m_bytes.data() + m_size;
        m_size += count;
        return start;
    }
    void append(char byte) { *claim(1) = byte; }
    void append(const QByteArray &bytes) { std::copy(bytes.begin(), bytes.end(), claim(bytes.size())); }
    // Fills from the last byte backwards, so 0x1234 in two bytes gives 12 34. Bytes of the value
    // beyond size are dropped, so callers choose the size first.
    void appendBigEndian(quint64 value, int size)
    {
        char *bytes = claim(size);
        for (int i = size - 1; i >= 0; --i, value >>= 8)
            bytes[i] = char(value & 0xFF);
    }
    // Counts up to 14 fit in the marker's low half. From 15 on that half is 0x0F and the count
    // follows as an integer with its own marker: an array of 300 starts AF 11 01 2C.
    void appendMarker(int type, quint64 count)
    {
        if (count < 0x0F) {
            append(char((type << 4) | int(count)));
            return;
        }
        const int size = byteCountFor(count);
        append(char((type << 4) | 0x0F));
        append(char(0x10 | std::countr_zero(unsigned(size))));
        appendBigEndian(count, size);
    }
    qsizetype size() const { return m_size; }
    // Cuts off the claimed-ahead space and gives the buffer away, so this has to be the last call
    // on the object.
    QByteArray take()
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_size = 0;
};

QByteArray VLBinaryPropertyListWriter::write(const QVariant &root, VLError *error)
{
    VLBinaryPropertyListWriter writer;
    quint64 rootIndex = 0;
    // The root is added before anything it contains and so gets index 0, which the trailer relies
    // on.
    if (!writer.add(root, 0, &rootIndex)) {
        QStringList path = writer.m_failurePath;
        // The containers added their components while the recursion unwound, so "3", "items"
        // becomes "/items/3". A refused root leaves the path empty and is reported as "/".
        std::reverse(path.begin(), path.end());
        VLError::set(error, VLPropertyList::errorWithReason(
                                writer.m_failureCode,
                                writer.m_failureReason.arg(QLatin1Char('/') + path.join(QLatin1Char('/')))));
        return {};
    }
    QByteArray bytes = writer.serialise();
    // Also catches the incomplete bytes serialise() returns when it stops early, as those are
    // already over the limit.
    if (bytes.size() > VLPropertyList::MaximumFileSize) {
        VLError::set(error,
                     VLPropertyList::errorWithReason(
                         VLPropertyList::FileTooLargeError,
                         QStringLiteral("The property list would take more than the %1 bytes a property "
                                        "list may have.")
                             .arg(VLPropertyList::MaximumFileSize)));
        return {};
    }
    return bytes;
}

bool VLBinaryPropertyListWriter::refuse(VLPropertyList::ErrorCode code, const QString &reasonWithPath)
{
    m_failureCode = code;
    m_failureReason = reasonWithPath;
    return false;
}

// Adds the value and what it contains, and sets index to its object number. The depth counts the
// containers around the value, 0 for the root.
bool VLBinaryPropertyListWriter::add(const QVariant &value, int depth, quint64 *index)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
        // Never write what reading would refuse; this also bounds the recursion.
        if (depth >= VLPropertyList::MaximumDepth)
            return refuse(VLPropertyList::NestingTooDeepError,
                          QStringLiteral("The value at “%1” nests containers more than %2 levels deep.")
                              .arg(QStringLiteral("%1"), QString::number(VLPropertyList::MaximumDepth)));
        // Refers to the map inside the variant rather than to a copy, because the objects made
        // from its keys and values keep pointers into it.
        if (value.typeId() == QMetaType::QVariantMap)
            return addDictionary(*static_cast<const QVariantMap *>(value.constData()), depth + 1, index);
        return addArray(*static_cast<const QVariantList *>(value.constData()), depth + 1, index);
    case QMetaType::QString:
        return addString(*static_cast<const QString *>(value.constData()), index);
    case QMetaType::Bool:
        *index = addBoolean(value.toBool());
        return true;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        *index = addInteger(value.toLongLong());
        return true;
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 unsignedValue = value.toULongLong();
        // Values that fit are stored as signed integers, so an unsigned 5 and a signed 5 share one
        // object. Only those from 2^63 up need the wider kind.
        if (unsignedValue <= quint64(std::numeric_limits<qint64>::max()))
            *index = addInteger(qint64(unsignedValue));
        else
            *index = addObject({Kind::UnsignedInteger, unsignedValue});
        return true;
    }
    case QMetaType::Float:
    case QMetaType::Double:
        *index = addObject({Kind::Real, std::bit_cast<quint64>(value.toDouble())});
        return true;
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return refuse(VLPropertyList::WriteInvalidValueError,
                          QStringLiteral("The value at “%1” is an invalid date."));
        // The milliseconds count from 1970 in UTC whatever the date's own time zone. Half a second
        // past the start of 2001 gives 0.5, and earlier dates are negative.
        const double seconds = double(date.toMSecsSinceEpoch() - WriterMSecsFrom1970To2001) / 1000.0;
        *index = addObject({Kind::Date, std::bit_cast<quint64>(seconds)});
        return true;
    }
    case QMetaType::QByteArray:
        *index = addObject({Kind::Data, 0, value.constData()});
        return true;
    default:
        break;
    }
    // The type's id is given out at run time, so it cannot be a case label above.
    if (value.metaType() == QMetaType::fromType<VLPropertyListUID>()) {
        *index = addObject({Kind::UID, static_cast<const VLPropertyListUID *>(value.constData())->value});
        return true;
    }
    if (VLPropertyList::isNull(value))
        return refuse(VLPropertyList::WriteInvalidValueError,
                      QStringLiteral("The value at “%1” is null, which a property list cannot hold."));
    // The first place is filled with "%1" again, so that it is still there for write() to replace
    // with the path.
    return refuse(VLPropertyList::WriteInvalidValueError,
                  QStringLiteral("The value at “%1” is a %2, which a property list cannot hold.")
                      .arg(QStringLiteral("%1"), QString::fromLatin1(value.metaType().name())));
}

// Takes its own number before its elements get theirs. For ["a", ["a", 7]] the outer array is 0,
// "a" is 1, the inner array 2 and 7 is 3.
bool VLBinaryPropertyListWriter::addArray(const QVariantList &array, int depth, quint64 *index)
{
    *index = addObject({Kind::Array});
    // Collected here first, since nested containers append their own runs to m_references
    // meanwhile and this array's run must be unbroken. In the example the inner array stores 1, 3
    // and then the outer one 1, 2.
    std::vector<quint64> elements(size_t(array.size()));
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!add(array.at(i), depth, &elements[size_t(i)])) {
            m_failurePath.append(QString::number(i));
            return false;
        }
    }
    // Looked up only now: adding the elements grows m_objects, which may move it and leave an
    // earlier reference dangling.
    Object &object = m_objects[*index];
    object.firstReference = m_references.size();
    object.count = array.size();
    m_references.insert(m_references.end(), elements.begin(), elements.end());
    return true;
}

bool VLBinaryPropertyListWriter::addDictionary(const QVariantMap &dictionary, int depth, quint64 *index)
{
    *index = addObject({Kind::Dictionary});
    // All keys first, then all values, as the format lays a dictionary out.
    std::vector<quint64> entries(size_t(dictionary.size()) * 2);
    size_t i = 0;
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it, ++i) {
        // With "a": 1 and "b": 2 in a root dictionary, the keys get 1 and 3 and the values 2 and
        // 4, so entries ends as 1, 3, 2, 4. A refused key is reported under its own name, like a
        // refused value.
        if (!addString(it.key(), &entries[i]) || !add(it.value(), depth, &entries[dictionary.size() + i])) {
            m_failurePath.append(it.key());
            return false;
        }
    }
    Object &object = m_objects[*index];
    object.firstReference = m_references.size();
    // Counts pairs, so the run in m_references is twice as long.
    object.count = dictionary.size();
    m_references.insert(m_references.end(), entries.begin(), entries.end());
    return true;
}

// Keys and values share one table, so a key and an equal value become one object, which points at
// the string met first.
bool VLBinaryPropertyListWriter::addString(const QString &string, quint64 *index)
{
    const auto found = m_strings.constFind(string);
    if (found != m_strings.constEnd()) {
        *index = *found;
        return true;
    }
    const Encoding encoding = encodingOf(string);
    // Written as it stands, an unpaired surrogate would make a file that no reader, this one included,
    // accepts.
    if (encoding == Encoding::Invalid)
        return refuse(VLPropertyList::WriteInvalidValueError,
                      QStringLiteral("The string at “%1” holds an unpaired UTF-16 surrogate."));
    *index = addObject({Kind::String, encoding == Encoding::ASCII ? 1U : 0U, &string});
    m_strings.insert(string, *index);
    return true;
}

quint64 VLBinaryPropertyListWriter::addInteger(qint64 value)
{
    const auto found = m_integers.constFind(value);
    if (found != m_integers.constEnd())
        return *found;
    // A negative value keeps its two's complement bits and so becomes a very large unsigned one,
    // which appendObject() relies on to give it eight bytes.
    const quint64 index = addObject({Kind::Integer, quint64(value)});
    m_integers.insert(value, index);
    return index;
}

quint64 VLBinaryPropertyListWriter::addBoolean(bool value)
{
    // -1 marks a boolean not yet added, so a file holds at most one object for true and one for
    // false.
    qint64 &index = m_booleans[value ? 1 : 0];
    if (index < 0)
        index = qint64(addObject({Kind::Boolean, value ? 1U : 0U}));
    return quint64(index);
}

// The position in m_objects is the object's number in the file, so entries must not be reordered
// or removed later.
quint64 VLBinaryPropertyListWriter::addObject(const Object &object)
{
    m_objects.push_back(object);
    return m_objects.size() - 1;
}

QByteArray VLBinaryPropertyListWriter::serialise()
{
    const quint64 objectCount = m_objects.size();
    // Set before any object is written, as containers write their references at this width. It
    // follows the count, not the highest number: 256 objects already take two bytes.
    m_referenceSize = byteCountFor(objectCount);
    // Only an estimate, as long strings and data are not counted; the buffer grows when needed.
    Output out(qsizetype(64 + objectCount * 12 + m_references.size() * size_t(m_referenceSize)));
    std::copy_n("bplist00", 8, out.claim(8));
    std::vector<quint64> offsets;
    offsets.reserve(objectCount);
    for (const Object &object : m_objects) {
        offsets.push_back(quint64(out.size()));
        appendObject(out, object);
        // Stop early: the caller refuses the result anyway.
        if (out.size() > VLPropertyList::MaximumFileSize)
            return out.take();
    }
    // The table lies behind all objects, so a width that holds its position holds each object's
    // offset too.
    const quint64 tableOffset = quint64(out.size());
    const int offsetSize = byteCountFor(tableOffset);
    for (quint64 offset : offsets)
        out.appendBigEndian(offset, offsetSize);
    // The trailer is 32 bytes of fixed layout, found by readers from the end of the file, so
    // nothing may follow it.
    out.appendBigEndian(0, 6);
    out.append(char(offsetSize));
    out.append(char(m_referenceSize));
    out.appendBigEndian(objectCount, 8);
    out.appendBigEndian(0, 8); // the root is the first object
    out.appendBigEndian(tableOffset, 8);
    return out.take();
}

void VLBinaryPropertyListWriter::appendObject(Output &out, const Object &object) const
{
    switch (object.kind) {
    case Kind::Boolean:
        out.append(char(object.bits ? 0x09 : 0x08));
        break;
    case Kind::Integer:
        // Readers take 1-, 2- and 4-byte integers as unsigned, so negative ones need all 8 bytes.
        if (object.bits > 0xFFFFFFFFULL) {
            out.append(char(0x13));
            out.appendBigEndian(object.bits, 8);
        } else {
            // The marker's low half is the power of two of the size: 300 is written 11 01 2C and
            // 70000 is 12 00 01 11 70.
            const int size = byteCountFor(object.bits);
            out.append(char(0x10 | std::countr_zero(unsigned(size))));
            out.appendBigEndian(object.bits, size);
        }
        break;
    case Kind::UnsignedInteger:
        out.append(char(0x14));
        // The upper half of a 16-byte integer. Being zero, it keeps the top bit of the lower half
        // from being read as a sign.
        out.appendBigEndian(0, 8);
        out.appendBigEndian(object.bits, 8);
        break;
    case Kind::Real:
        out.append(char(0x23));
        out.appendBigEndian(object.bits, 8);
        break;
    case Kind::Date:
        out.append(char(0x33));
        out.appendBigEndian(object.bits, 8);
        break;
    case Kind::UID: {
        const int size = byteCountFor(object.bits);
        // Unlike for integers, the low half is the size less one, so a UID of 300 is 81 01 2C.
        out.append(char(0x80 | (size - 1)));
        out.appendBigEndian(object.bits, size);
        break;
    }
    case Kind::Data: {
        const auto &data = *static_cast<const QByteArray *>(object.payload);
        out.appendMarker(0x4, quint64(data.size()));
        out.append(data);
        break;
    }
    case Kind::String:
        appendString(out, *static_cast<const QString *>(object.payload), object.bits != 0);
        break;
    case Kind::Array:
    case Kind::Dictionary: {
        out.appendMarker(object.kind == Kind::Array ? 0xA : 0xD, quint64(object.count));
        const size_t references = size_t(object.count) * (object.kind == Kind::Array ? 1 : 2);
        for (size_t i = 0; i < references; ++i)
            out.appendBigEndian(m_references[object.firstReference + i], m_referenceSize);
        break;
    }
    }
}

void VLBinaryPropertyListWriter::appendString(Output &out, const QString &string, bool isASCII) const
{
    // The length counts UTF-16 units, not bytes or characters: a surrogate pair counts as 2 and
    // takes four bytes.
    out.appendMarker(isASCII ? 0x5 : 0x6, quint64(string.size()));
    char *bytes = out.claim((isASCII ? 1 : 2) * string.size());
    const char16_t *units = QStringView(string).utf16();
    if (isASCII) {
        for (qsizetype i = 0; i < string.size(); ++i)
            bytes[i] = char(units[i]);
        return;
    }
    for (qsizetype i = 0; i < string.size(); ++i) {
        bytes[2 * i] = char(units[i] >> 8);
        bytes[2 * i + 1] = char(units[i] & 0xFF);
    }
}
