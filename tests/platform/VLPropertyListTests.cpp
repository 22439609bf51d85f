/*
 * Tests reading and writing property lists in binary and XML form. Values are compared through one
 * canonical text that an embedded Python script prints as well, so results can be checked across
 * programs. Sample values, hand-assembled binary objects and XML bodies go through small helpers
 * that write or parse and check the error on the way. Cases that need a killed writer, a lowered
 * file-size limit or another user run in child processes of the test program, so those conditions
 * do not touch the tests themselves.
 */
#include "platform/VLPropertyList.h"

#include "VLTestChild.h"
#include "VLTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The binary form counts dates in seconds from the start of 2001, so an expected date is this
// offset plus the milliseconds from 2001. It equals 11,323 days of 86,400,000 ms.
constexpr qint64 MSecsFrom1970To2001 = 978307200000LL;

QDateTime plistUtc(qint64 msecsSince1970)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSince1970, Qt::UTC);
}

QDateTime plistUtc(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// A canonical text of a value that tells every type apart (a bool is never an integer, an int is not a
// qint64) and matches the text the Python helper below prints, so values compare exactly across the two
// programs.
QString dump(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("b:1") : QStringLiteral("b:0");
    case QMetaType::LongLong:
        return QStringLiteral("i:") + QString::number(value.toLongLong());
    // Signed and unsigned print the same prefix because a Python int has no such distinction.
    // Where the stored type matters, a test checks typeId itself.
    case QMetaType::ULongLong:
        return QStringLiteral("i:") + QString::number(value.toULongLong());
    case QMetaType::Double:
        // The bit pattern is printed instead of a decimal text, so two doubles match only when all
        // 64 bits do. 0.5 prints as r:4602678819172646912.
        return QStringLiteral("r:") + QString::number(std::bit_cast<quint64>(value.toDouble()));
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        // A date that came back in local time would still have the same milliseconds; the prefix
        // is what makes the lost UTC visible.
        return (date.timeSpec() == Qt::UTC ? QStringLiteral("d:") : QStringLiteral("local-d:")) +
               QString::number(date.toMSecsSinceEpoch());
    }
    case QMetaType::QByteArray:
        return QStringLiteral("x:") + QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::QString:
        // Hex keeps commas, colons and brackets inside a string from being taken for the structure
        // around it, and makes invisible characters show in a failure message.
        return QStringLiteral("s:") + QString::fromLatin1(value.toString().toUtf8().toHex());
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant &element : value.toList())
            parts.append(dump(element));
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        // Keys are ordered by their UTF-8 bytes, as in the Python script, because QString compares
        // UTF-16 units and the two orders differ: U+1F600 begins with unit D83D and sorts before
        // U+FFFD, but its first UTF-8 byte F0 comes after EF.
        QList<QByteArray> keys;
        for (const QString &key : map.keys())
            keys.append(key.toUtf8());
        std::sort(keys.begin(), keys.end());
        QStringList parts;
        for (const QByteArray &key : keys)
            parts.append(QString::fromLatin1(key.toHex()) + QLatin1Char(':') +
                         dump(map.value(QString::fromUtf8(key))));
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    // An int or a uint ends up here and prints as a question mark and its type name, which equals
    // no text of a supported type. Expected values must therefore be built from qint64 or quint64.
    default:
        return QStringLiteral("?") + QString::fromLatin1(value.metaType().name());
    }
}

const char *const PythonHelper = R"PY(
import datetime, plistlib, struct, sys

def dump(v):
    if isinstance(v, bool): return "b:%d" % v
    if isinstance(v, int): return "i:%d" % v
    if isinstance(v, float): return "r:%d" % struct.unpack("<Q", struct.pack("<d", v))[0]
    if isinstance(v, datetime.datetime):
        us = (v - datetime.datetime(1970, 1, 1)) // datetime.timedelta(microseconds=1)
        return "d:%d" % ((us + 500) // 1000)
    if isinstance(v, bytes): return "x:" + v.hex()
    if isinstance(v, str): return "s:" + v.encode("utf-8", "surrogatepass").hex()
    if isinstance(v, list): return "[" + ",".join(dump(e) for e in v) + "]"
    if isinstance(v, dict):
        keys = sorted(v, key=lambda k: k.encode("utf-8", "surrogatepass"))
        return "{" + ",".join(k.encode("utf-8").hex() + ":" + dump(v[k]) for k in keys) + "}"
    raise TypeError(type(v))

if sys.argv[1] == "dump":
    with open(sys.argv[2], "rb") as f:
        sys.stdout.write(dump(plistlib.load(f)))
else:
    value = {
        "negative": -42, "minimum": -2**63, "maximum": 2**63 - 1, "byte": 255, "short": 65535,
        "word": 2**32 - 1, "beyondWord": 2**32, "unsignedMaximum": 2**64 - 1,
        "yes": True, "no": False, "zero": 0, "one": 1,
        "real": 0.1, "tiny": -2.5e-300, "infinite": float("inf"), "whole": 3.0,
        "date": datetime.datetime(2024, 5, 6, 12, 34, 56, 789123),
        "before2001": datetime.datetime(1999, 12, 31, 23, 59, 58, 250400),
        "justBefore2001": datetime.datetime(2000, 12, 31, 23, 59, 59, 600000),
        "old": datetime.datetime(1850, 6, 1, 8, 0, 0), "late": datetime.datetime(2999, 12, 31, 23, 59, 59),
        "data": bytes(range(256)), "noData": b"",
        "unicode": "h\u00e9llo w\u00f6rld \u2713 \U0001F600 \u4e2d\u6587", "ascii": "plain", "long": "x" * 300,
        "\u00fcnicode key": "value",
        "nested": {"list": [1, [2, [3, {"deep": True}]], {}], "empty": [], "emptyString": ""},
        "manyItems": list(range(300)),
    }
    with open(sys.argv[2], "wb") as f:
        plistlib.dump(value, f, fmt=plistlib.FMT_BINARY)
    with open(sys.argv[3], "wb") as f:
        plistlib.dump(value, f, fmt=plistlib.FMT_XML)
)PY";

QString runPython(const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(PythonHelper)} + arguments);
    // waitForFinished also answers false when the program could not be started, so a missing
    // interpreter, a timeout, a crash and an exception in the script all end here. The empty text
    // returned then matches no dump, as each begins with a prefix or a bracket.
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput());
}

bool runPlistutil(const QString &input, const QString &output)
{
    QProcess plistutil;
    plistutil.start(QStringLiteral("plistutil"), {QStringLiteral("-i"), input, QStringLiteral("-o"), output});
    // Answers false instead of recording a failure, so the caller has to assert the result.
    return plistutil.waitForFinished(30000) && plistutil.exitStatus() == QProcess::NormalExit &&
           plistutil.exitCode() == 0;
}

// Writes a value that is expected to be writable. Emptiness can serve as the mark of failure
// because even the smallest binary file has a header and a trailer.
QByteArray binary(const QVariant &value)
{
    VLError error;
    const QByteArray data = VLPropertyList::binaryData(value, &error);
    EXPECT_FALSE(data.isEmpty()) << error.toString().toStdString();
    return data;
}

// Parses bytes that are expected to be sound. On failure the reader's message is reported and the
// invalid value is still returned, so the caller's comparison runs and fails too.
QVariant parse(const QByteArray &data)
{
    VLError error;
    const QVariant value = VLPropertyList::propertyListFromData(data, &error);
    EXPECT_TRUE(value.isValid()) << error.toString().toStdString();
    return value;
}

// The counterpart of parse for bytes that must be refused. If they do give a value, the test fails
// and prints it; the error is returned either way for the caller to check domain and code.
VLError parseError(const QByteArray &data)
{
    VLError error;
    const QVariant value = VLPropertyList::propertyListFromData(data, &error);
    EXPECT_FALSE(value.isValid()) << dump(value).toStdString();
    return error;
}

// A file that cannot be opened reads as empty, so comparing the result with known content also
// catches a file that has gone missing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros return from the function they stand in, which therefore has to be void. A
// failure here marks the test as failed but does not stop the caller.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// Every type, with the boundaries where the binary encoding changes shape.
QVariantMap sampleValue()
{
    QVariantList manyItems;
    // The counter is a qint64 because dump would print a list of int elements under another type
    // than the qint64 values that come back from a file.
    for (qint64 i = 0; i < 300; ++i)
        manyItems.append(i);
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    // The entries match the value in the Python script key for key, with its microseconds already
    // rounded to milliseconds. 255, 65535 and 4294967295 are the largest unsigned numbers of one,
    // two and four bytes, and 4294967296 is the first to need more. The 300 items and 300
    // characters exceed a one-byte count. An entry changed here should be changed in the script
    // too.
    return {
        {QStringLiteral("negative"), qint64(-42)},
        {QStringLiteral("minimum"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("maximum"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("byte"), qint64(255)},
        {QStringLiteral("short"), qint64(65535)},
        {QStringLiteral("word"), qint64(4294967295LL)},
        {QStringLiteral("beyondWord"), qint64(4294967296LL)},
        {QStringLiteral("unsignedMaximum"), std::numeric_limits<quint64>::max()},
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("zero"), qint64(0)},
        {QStringLiteral("one"), qint64(1)},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("tiny"), -2.5e-300},
        {QStringLiteral("infinite"), std::numeric_limits<double>::infinity()},
        {QStringLiteral("whole"), 3.0},
        {QStringLiteral("date"), plistUtc(2024, 5, 6, 12, 34, 56, 789)},
        {QStringLiteral("before2001"), plistUtc(1999, 12, 31, 23, 59, 58, 250)},
        {QStringLiteral("justBefore2001"), plistUtc(MSecsFrom1970To2001 - 400)},
        {QStringLiteral("old"), plistUtc(1850, 6, 1, 8, 0, 0)},
        {QStringLiteral("late"), plistUtc(2999, 12, 31, 23, 59, 59)},
        {QStringLiteral("data"), allBytes},
        {QStringLiteral("noData"), QByteArray()},
        {QStringLiteral("unicode"), QStringLiteral("h\u00e9llo w\u00f6rld \u2713 \U0001F600 \u4e2d\u6587")},
        {QStringLiteral("ascii"), QStringLiteral("plain")},
        {QStringLiteral("long"), QString(300, QLatin1Char('x'))},
        {QStringLiteral("\u00fcnicode key"), QStringLiteral("value")},
        {QStringLiteral("nested"),
         QVariantMap{
             {QStringLiteral("list"),
              QVariantList{qint64(1),
                           QVariantList{qint64(2),
                                        QVariantList{qint64(3), QVariantMap{{QStringLiteral("deep"), true}}}},
                           QVariantMap()}},
             {QStringLiteral("empty"), QVariantList()},
             {QStringLiteral("emptyString"), QString()}}},
        {QStringLiteral("manyItems"), manyItems},
    };
}

// Wraps from the inside out: depth 1 is a single empty list and depth 3 is [[[]]]. A depth below 1
// also gives the single empty list.
QVariant nestedArrays(int depth)
{
    QVariant value = QVariantList();
    for (int level = 1; level < depth; ++level)
        value = QVariantList{value};
    return value;
}

// Hand-assembled binary property lists, for structures no sound writer produces.
QByteArray bigEndian(quint64 value, int size)
{
    QByteArray bytes(size, '\0');
    // Fills from the last byte while the value shifts right, so the low byte ends up last: 0x0102
    // in two bytes gives 01 02. Higher bits that do not fit in size bytes are dropped.
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xFF);
    return bytes;
}

// Lays out the header, the objects, the offset table and the trailer, so an object's position in
// the list is the number by which others refer to it. The caller encodes the references inside the
// objects and must use referenceSize bytes for them. Neither references nor top are checked, which
// is what lets the broken cases be built.
QByteArray assemble(const QList<QByteArray> &objects, int referenceSize = 1, quint64 top = 0)
{
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const QByteArray &object : objects) {
        // Offsets count from the start of the file with the header included, so the first object
        // has offset 8.
        offsets.append(quint64(out.size()));
        out += object;
    }
    const quint64 tableOffset = quint64(out.size());
    // The objects all lie before the table, so the table's own position bounds their offsets and
    // settles the width: one byte for a table at 255, two for one at 256.
    const int offsetSize = tableOffset < 0x100 ? 1 : (tableOffset < 0x10000 ? 2 : 4);
    for (quint64 offset : offsets)
        out += bigEndian(offset, offsetSize);
    // Six zero bytes, two widths and three eight-byte numbers make the trailer 6 + 2 + 24 = 32
    // bytes long.
    out += QByteArray(6, '\0') + char(offsetSize) + char(referenceSize);
    out += bigEndian(quint64(objects.size()), 8) + bigEndian(top, 8) + bigEndian(tableOffset, 8);
    return out;
}

// Marker 0x33 followed by a big-endian double of eight bytes is a date. The bits are passed
// through unchanged, so NaN and absurdly large values can be encoded as well.
QByteArray dateObject(double secondsFrom2001)
{
    return char(0x33) + bigEndian(std::bit_cast<quint64>(secondsFrom2001), 8);
}

// A chain of arrays, each holding the next; the innermost is empty.
QByteArray chainOfArrays(int depth)
{
    QList<QByteArray> objects;
    // 0xA1 is an array of one element, followed here by a two-byte reference to the next object. A
    // depth of 3 gives object 0 holding 1, 1 holding 2, and 2 as the empty array 0xA0. Two-byte
    // references allow chains of more than 256 objects.
    for (int i = 0; i + 1 < depth; ++i)
        objects.append(char(0xA1) + bigEndian(quint64(i + 1), 2));
    objects.append(QByteArray(1, char(0xA0)));
    return assemble(objects, 2);
}

QByteArray xmlDocument(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// The innermost pair of tags has nothing in it, so for a depth of 1 or more the document describes
// the same value as nestedArrays.
QByteArray nestedXMLArrays(int depth)
{
    return xmlDocument(QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth));
}

// Two large, different library-like values for the atomic-replacement test.
QVariant largeContent(int which)
{
    // The two contents differ in every item: the version text ends in 0 or 1, and the padding is
    // 40 times a or 47 times b. A file mixed from both would therefore show in its dump.
    QVariantList items;
    for (int i = 0; i < 6000; ++i)
        items.append(
            QVariantMap{{QStringLiteral("index"), qint64(i)},
                        {QStringLiteral("version"), QStringLiteral("content %1").arg(which)},
                        {QStringLiteral("padding"), QString(40 + which * 7, QLatin1Char('a' + which))}});
    return QVariantMap{{QStringLiteral("which"), qint64(which)}, {QStringLiteral("items"), items}};
}

// Child that writes two contents in turn to one path until its parent kills it; it ends by itself
// only when a write fails, with code 1.
int rewriteInLoop(const QStringList &arguments)
{
    // Both contents are encoded before the loop, so the loop spends its time on writing the file
    // and a kill is likely to fall there.
    const QByteArray contents[2] = {VLPropertyList::binaryData(largeContent(0), nullptr),
                                    VLPropertyList::binaryData(largeContent(1), nullptr)};
    for (int i = 0;; ++i) {
        VLError error;
        if (!VLPropertyList::writeDataAtomically(contents[i % 2], arguments.value(0), &error))
            return 1;
        if (i == 0) {
            // Sent after the first write has succeeded, because the parent waits for this output
            // before it starts the countdown to the kill. Without the flush the text would sit in
            // the buffer, as stdout is a pipe here.
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
}
// The name registered here has to match the one the parent passes after --child.
VL_TEST_CHILD(propertyListRewriteLoop, rewriteInLoop);

// Writes more than the file-size limit allows (arguments: the path and the byte count), so the write itself
// fails half-way; exits 0 when it answered NO.
int writeBeyondFileSizeLimit(const QStringList &arguments)
{
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG instead, and the error can be examined.
    std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit is lowered along with the soft one, and an ordinary process cannot raise it
    // again, so this has to happen in a child and not in the test program.
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    VLError error;
    const bool written = VLPropertyList::writeDataAtomically(QByteArray(arguments.value(1).toInt(), 'x'),
                                                             arguments.value(0), &error);
    std::fputs(error.toString().toUtf8().constData(), stdout);
    // The reason is compared with the system's own text for EFBIG, so the error must stem from the
    // failed write and not from some later step such as removing the temporary file.
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    return !written && error.domain() == VLErrorDomain::Cocoa && error.localizedFailureReason() == tooLarge
               ? 0
               : 1;
}
VL_TEST_CHILD(propertyListWriteBeyondLimit, writeBeyondFileSizeLimit);

// Reads ("read PATH") or writes ("write PATH") without the rights to, as a user other than root, who may do
// anything; exits 0 when the operation answered the error expected of it.
int accessWithoutPermission(const QStringList &arguments)
{
    // Root passes permission checks regardless of the mode bits, so the child gives up root first.
    // The group has to change before the user, because after setuid the process has lost the right
    // to change it. Code 2 keeps a failed setup apart from 1, a wrong answer.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        return 2;
    VLError error;
    if (arguments.value(0) == QLatin1String("read")) {
        const bool read = VLPropertyList::propertyListFromFile(arguments.value(1), &error).isValid();
        return !read && error.domain() == VLErrorDomain::POSIX && error.code() == EACCES ? 0 : 1;
    }
    const bool written = VLPropertyList::writeDataAtomically("third", arguments.value(1), &error);
    std::fputs(error.toString().toUtf8().constData(), stdout);
    return !written && !error.isNull() ? 0 : 1;
}
VL_TEST_CHILD(propertyListWithoutPermission, accessWithoutPermission);

// Returns the child's exit code, or -1 when it did not start, ran longer than 30 seconds or was
// ended by a signal. The two children started through here return 0, 1 or 2, so -1 is distinct.
int runPropertyListChild(const QString &name, const QStringList &arguments)
{
    QProcess child;
    child.start(VLTest::testProgramPath(), QStringList{QStringLiteral("--child"), name} + arguments);
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}

} // namespace

TEST(VLPropertyList, NullIsOnlyInMemory)
{
    EXPECT_TRUE(VLPropertyList::isNull(VLPropertyList::null()));
    EXPECT_TRUE(VLPropertyList::isNull(QVariant()));
    EXPECT_FALSE(VLPropertyList::isNull(QVariant(qint64(0))));
    EXPECT_FALSE(VLPropertyList::isNull(QVariant(QString())));
    EXPECT_FALSE(VLPropertyList::isNull(QVariant(false)));

    const QVariantMap map{{QStringLiteral("present"), VLPropertyList::null()}};
    // value() gives a null for a missing key as well, so contains is what tells a stored null from
    // an absent entry.
    EXPECT_TRUE(map.contains(QStringLiteral("present")));
    EXPECT_TRUE(VLPropertyList::isNull(map.value(QStringLiteral("present"))));
    EXPECT_FALSE(map.contains(QStringLiteral("absent")));
}

TEST(VLPropertyList, BinaryRoundTripKeepsEveryTypeAndValue)
{
    const QVariantMap sample = sampleValue();
    const QByteArray data = binary(sample);
    EXPECT_TRUE(data.startsWith("bplist00"));
    const QVariant read = parse(data);
    EXPECT_EQ(dump(read), dump(sample));

    const QVariantMap map = read.toMap();
    // dump prints signed and unsigned integers alike, so the type that is stored for a small
    // integer is checked here directly.
    EXPECT_EQ(map.value(QStringLiteral("yes")).typeId(), QMetaType::Bool);
    EXPECT_EQ(map.value(QStringLiteral("one")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value(QStringLiteral("negative")).toLongLong(), -42);
    EXPECT_EQ(map.value(QStringLiteral("justBefore2001")).toDateTime(), plistUtc(MSecsFrom1970To2001 - 400));
}

TEST(VLPropertyList, RootOfAnyTypeAndBoundaryShapesRoundTrip)
{
    QVariantList manyDistinct; // more than 65,536 objects: four-byte references and offsets
    for (qint64 i = 0; i < 70000; ++i)
        manyDistinct.append(i * 7);
    // The year 1 and year 9999 dates lie far on either side of 2001. fromUtf16 gets the explicit
    // length 4 + 1 + 3 = 8, since it would otherwise stop at the NUL. 70,000 characters or bytes
    // are more than a two-byte count of 65,535 can express, and the last root stands exactly at
    // the permitted depth.
    const QVariant roots[] = {
        QStringLiteral("just a string"),
        qint64(-1),
        true,
        plistUtc(1, 1, 1, 0, 0, 0),
        plistUtc(9999, 12, 31, 23, 59, 59, 999),
        QVariantList(),
        QVariantMap(),
        QString::fromUtf16(u"with\0NUL", 8),
        QString(70000, QChar(0x4e2d)),
        QByteArray(70000, 'd'),
        manyDistinct,
        nestedArrays(VLPropertyList::MaximumDepth),
    };
    // The message is cut to 80 characters because some dumps are huge: 70,000 characters of three
    // UTF-8 bytes make 420,000 hex digits.
    for (const QVariant &root : roots)
        EXPECT_EQ(dump(parse(binary(root))), dump(root)) << dump(root).left(80).toStdString();
}

TEST(VLPropertyList, SmallerIntegerTypesAreWrittenAsIntegers)
{
    // int, uint and short come back as 64-bit integers and float as double. 0.5 is exact in both
    // floating types, so its bits can be compared after the widening.
    const QVariantList input{int(-5), uint(7), short(-3), float(0.5f)};
    EXPECT_EQ(dump(parse(binary(input))),
              QStringLiteral("[i:-5,i:7,i:-3,r:%1]").arg(std::bit_cast<quint64>(0.5)));
}

TEST(VLPropertyList, WritingRefusesWhatPropertyListsCannotHoldAndNamesWhere)
{
    const struct
    {
        const char *name;
        QVariant value;
        // A text the failure reason must contain. Where it is a path, it names the steps from the
        // root by key or index: /items/0/a is the key items, then element 0, then the key a, and a
        // lone slash is the root. Other rows look for the type's name or the word surrogate.
        const char *where;
    } cases[] = {
        {"null root", VLPropertyList::null(), "“/”"},
        {"invalid root", QVariant(), "“/”"},
        {"null in array", QVariantList{qint64(1), VLPropertyList::null()}, "“/1”"},
        {"null in dictionary",
         QVariantMap{{QStringLiteral("items"),
                      QVariantList{QVariantMap{{QStringLiteral("a"), VLPropertyList::null()}}}}},
         "“/items/0/a”"},
        {"URL", QVariantMap{{QStringLiteral("link"), QUrl(QStringLiteral("https://example.com/"))}}, "QUrl"},
        {"point", QVariantList{QPoint(1, 2)}, "QPoint"},
        {"invalid date", QVariantMap{{QStringLiteral("when"), QDateTime()}}, "“/when”"},
        {"unpaired surrogate", QVariantList{QString(QChar(0xD800))}, "“/0”"},
        {"unpaired surrogate in a key", QVariantMap{{QString(QChar(0xDC00)), true}}, "surrogate"},
    };
    for (const auto &c : cases) {
        VLError error;
        EXPECT_TRUE(VLPropertyList::binaryData(c.value, &error).isEmpty()) << c.name;
        EXPECT_EQ(error.domain(), VLPropertyList::ErrorDomain) << c.name;
        EXPECT_EQ(error.code(), VLPropertyList::WriteInvalidValueError) << c.name;
        EXPECT_TRUE(error.localizedFailureReason().contains(QString::fromUtf8(c.where)))
            << c.name << ": " << error.toString().toStdString();
    }
}

TEST(VLPropertyList, NestingCapHoldsForBothFormatsAndForWriting)
{
    const int depth = VLPropertyList::MaximumDepth;
    EXPECT_TRUE(VLPropertyList::propertyListFromData(chainOfArrays(depth), nullptr).isValid());
    // One level more than the cap is refused under a code of its own, which keeps a sound but too
    // deep list apart from a damaged one.
    EXPECT_EQ(parseError(chainOfArrays(depth + 1)).code(), VLPropertyList::NestingTooDeepError);

    EXPECT_EQ(dump(parse(nestedXMLArrays(depth))), dump(nestedArrays(depth)));
    EXPECT_EQ(parseError(nestedXMLArrays(depth + 1)).code(), VLPropertyList::NestingTooDeepError);
    // Far deeper input costs no stack: the XML reader stops at the cap as elements arrive.
    EXPECT_EQ(parseError(nestedXMLArrays(200000)).code(), VLPropertyList::NestingTooDeepError);

    VLError error;
    EXPECT_TRUE(VLPropertyList::binaryData(nestedArrays(depth + 1), &error).isEmpty());
    EXPECT_EQ(error.code(), VLPropertyList::NestingTooDeepError);
}

TEST(VLPropertyList, SizeCapHoldsForDataFilesAndWriting)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = folder + QStringLiteral("/huge.plist");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(VLPropertyList::MaximumFileSize + 1)); // sparse: costs no disk
    }
    VLError error;
    EXPECT_FALSE(VLPropertyList::propertyListFromFile(path, &error).isValid());
    EXPECT_EQ(error.domain(), VLPropertyList::ErrorDomain);
    // The file holds nothing but zero bytes, which would be corrupt as content. Getting this code
    // shows that the size is judged before the content.
    EXPECT_EQ(error.code(), VLPropertyList::FileTooLargeError);

    EXPECT_EQ(parseError(QByteArray(VLPropertyList::MaximumFileSize + 1, ' ')).code(),
              VLPropertyList::FileTooLargeError);

    // Cleared so that the code checked below cannot be left over from the file read above, which
    // set the same one.
    error = {};
    // The data alone fills the cap exactly, so the header, the object's marker and count, the
    // offset table and the trailer push the output over it.
    EXPECT_TRUE(
        VLPropertyList::binaryData(QByteArray(VLPropertyList::MaximumFileSize, 'd'), &error).isEmpty());
    EXPECT_EQ(error.code(), VLPropertyList::FileTooLargeError);
}

TEST(VLPropertyList, HostileBinaryInputFailsCleanly)
{
    const QByteArray valid = binary(sampleValue());
    // Overwrites bytes of a sound file at a position within its last 32. By the layout in
    // assemble, 6 is the offset width, 7 the reference width, 8 the object count, 16 the root and
    // 24 the position of the offset table.
    const auto patchedTrailer = [&](int position, const QByteArray &bytes) {
        QByteArray copy = valid;
        copy.replace(copy.size() - 32 + position, bytes.size(), bytes);
        return copy;
    };
    // 0x51 is an ASCII string of one character, here k. It serves as object 2, the key in the
    // two-dictionary cycle.
    const QByteArray string = QByteArray("\x51k", 2);
    // In the hand-made objects the high half of the first byte gives the type and the low half the
    // count. A low half of F means that an integer with the real count follows, so AF 13 and eight
    // bytes is an array with a 64-bit count. A dictionary lists its key references before its
    // values: D1 02 01 has object 2 as key and object 1 as value. Each row damages one thing, so
    // the refusal can be traced to it.
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"header only", QByteArray("bplist00")},
        {"unknown version", QByteArray("bplist01") + valid.mid(8)},
        {"truncated by one byte", valid.chopped(1)},
        {"truncated to half", valid.left(valid.size() / 2)},
        {"offset size zero", patchedTrailer(6, QByteArray(1, '\0'))},
        {"reference size three", patchedTrailer(7, QByteArray(1, '\3'))},
        {"no objects", patchedTrailer(8, bigEndian(0, 8))},
        {"more objects than the table holds", patchedTrailer(8, bigEndian(1ULL << 40, 8))},
        {"root out of range", patchedTrailer(16, bigEndian(1ULL << 40, 8))},
        {"offset table past the end", patchedTrailer(24, bigEndian(1ULL << 40, 8))},
        {"offset table in the header", patchedTrailer(24, bigEndian(3, 8))},
        {"offset into the header",
         [] {
             QByteArray data = assemble({QByteArray(1, char(0x09))});
             // The single one-byte object sits at 8 and the table follows at 9, so this byte is
             // the object's offset. The value 2 makes it point into the header.
             data[9] = 2;
             return data;
         }()},
        {"offset into the offset table",
         [] {
             QByteArray data = assemble({QByteArray(1, char(0x09))});
             // 9 is the position of the table itself, the first offset at which no object may
             // begin.
             data[9] = 9;
             return data;
         }()},
        {"reference out of range", assemble({QByteArray("\xA1\x05", 2)})},
        {"array containing itself", assemble({QByteArray("\xA1\x00", 2)})},
        {"cycle through two dictionaries",
         assemble({QByteArray("\xD1\x02\x01", 3), QByteArray("\xD1\x02\x00", 3), string})},
        {"cycle deep inside", assemble({QByteArray("\xA1\x01", 2), QByteArray("\xA1\x02", 2),
                                        QByteArray("\xA2\x03\x01", 3), QByteArray(1, char(0x09))})},
        {"key that is no string", assemble({QByteArray("\xD1\x01\x01", 3), QByteArray("\x10\x01", 2)})},
        {"key that is an array", assemble({QByteArray("\xD1\x01\x01", 3), QByteArray(1, char(0xA0))})},
        {"huge array count", assemble({QByteArray("\xAF\x13", 2) + bigEndian(1ULL << 62, 8)})},
        {"huge dictionary count", assemble({QByteArray("\xDF\x13", 2) + bigEndian(~0ULL, 8)})},
        {"huge string", assemble({QByteArray("\x5F\x13", 2) + bigEndian(1ULL << 40, 8) + "abc"})},
        {"huge data", assemble({QByteArray("\x4F\x12", 2) + bigEndian(1ULL << 31, 4)})},
        {"count of a bad type", assemble({QByteArray("\x5F\x23", 2) + bigEndian(3, 8) + "abc"})},
        {"count cut off", assemble({QByteArray("\x5F", 1)})},
        {"non-ASCII byte in an ASCII string", assemble({QByteArray("\x52"
                                                                   "a\xC3",
                                                                   3)})},
        {"lone high surrogate", assemble({QByteArray("\x61\xD8\x00", 3)})},
        {"lone low surrogate", assemble({QByteArray("\x62\xDC\x00\x00\x41", 5)})},
        {"high surrogate without its pair", assemble({QByteArray("\x62\xD8\x00\x00\x41", 5)})},
        {"null object", assemble({QByteArray(1, '\0')})},
        {"fill byte", assemble({QByteArray(1, char(0x0F))})},
        {"UTF-8 string type", assemble({QByteArray("\x71"
                                                   "a",
                                                   2)})},
        {"UID", assemble({QByteArray("\x80\x01", 2)})},
        {"set", assemble({QByteArray(1, char(0xC0))})},
        {"32-byte integer", assemble({QByteArray(1, char(0x15)) + QByteArray(32, '\1')})},
        {"integer running into the offset table", assemble({QByteArray("\x13\x01\x02", 3)})},
        {"128-bit integer out of range",
         assemble({QByteArray(1, char(0x14)) + bigEndian(1, 8) + bigEndian(0, 8)})},
        {"two-byte real", assemble({QByteArray("\x21\x01\x02", 3)})},
        {"NaN date", assemble({dateObject(std::numeric_limits<double>::quiet_NaN())})},
        {"date beyond any calendar", assemble({dateObject(1e300)})},
    };
    for (const auto &c : cases) {
        const VLError error = parseError(c.data);
        EXPECT_EQ(error.domain(), VLPropertyList::ErrorDomain) << c.name;
        EXPECT_EQ(error.code(), VLPropertyList::ReadCorruptError) << c.name;
        EXPECT_FALSE(error.localizedFailureReason().isEmpty()) << c.name;
    }
}

TEST(VLPropertyList, SharedObjectsAreReadOnceButExponentialSharingIsRefused)
{
    // [x, x] with x = [1, 2]: one object referenced twice, as other writers produce.
    const QByteArray shared = assemble({QByteArray("\xA2\x01\x01", 3), QByteArray("\xA2\x02\x03", 3),
                                        QByteArray("\x10\x01", 2), QByteArray("\x10\x02", 2)});
    // An object that is referenced twice is legal and appears in the result as two equal values.
    EXPECT_EQ(dump(parse(shared)), QStringLiteral("[[i:1,i:2],[i:1,i:2]]"));

    // Sixty levels of [next, next]: a few hundred bytes that would unfold to 2^60 values.
    QList<QByteArray> objects;
    // Object i refers twice to object i + 1, so each level doubles the number of values. On disk
    // this is 8 bytes of header, 60 × 3 + 1 of objects, 61 one-byte offsets and the 32-byte
    // trailer, 282 bytes in total.
    for (int i = 0; i < 60; ++i)
        objects.append(QByteArray(1, char(0xA2)) + char(i + 1) + char(i + 1));
    objects.append(QByteArray(1, char(0xA0)));
    const VLError error = parseError(assemble(objects));
    EXPECT_EQ(error.code(), VLPropertyList::ReadCorruptError);
    // ReadCorruptError covers many kinds of damage, so the wording is checked to make sure that
    // the sharing was the cause and not a slip in the assembled bytes.
    EXPECT_TRUE(error.localizedFailureReason().contains(QStringLiteral("unfolds")))
        << error.toString().toStdString();
}

TEST(VLPropertyList, DatesReadToTheNearestMillisecond)
{
    const struct
    {
        double seconds;
        // Rounding goes to the nearest on both sides of 2001: -0.0006 s is -0.6 ms and must read
        // as -1, where cutting off the fraction would give 0, and -1.0014 s must read as -1001.
        // The last row is 730,485 days before 2001, the first day of year 1.
        qint64 msecsFrom2001;
    } cases[] = {
        {0.0, 0},
        {0.0004, 0},
        {0.0006, 1},
        {-0.0004, 0},
        {-0.0006, -1},
        {-1.5, -1500},
        {-0.25, -250},
        {0.0015, 2},
        {-1.0014, -1001},
        {736691696.789123, 736691696789},
        {-347155199.876544, -347155199877},
        {-63113904000.0, -63113904000000LL},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse(assemble({dateObject(c.seconds)})).toDateTime(),
                  plistUtc(MSecsFrom1970To2001 + c.msecsFrom2001))
            << c.seconds;
}

TEST(VLPropertyList, IntegerEncodingsOfOtherWritersReadAsSigned64Bit)
{
    // The low half of an integer's marker is the power of two of its byte count: 10 has one byte,
    // 13 eight, 14 sixteen. Eight bytes are signed, so eight FF read as -1 while a single FF reads
    // as 255. Sixteen bytes form one signed number: with both halves FF it is -1, but with a zero
    // upper half the same lower half is 18446744073709551615. Marker 22 is a four-byte real,
    // widened to double.
    const struct
    {
        QByteArray object;
        QString expected;
    } cases[] = {
        {QByteArray("\x10\xFF", 2), QStringLiteral("i:255")}, // short forms are unsigned
        {QByteArray("\x11\xFF\xFF", 3), QStringLiteral("i:65535")},
        {QByteArray("\x12\xFF\xFF\xFF\xFF", 5), QStringLiteral("i:4294967295")},
        {QByteArray(1, char(0x13)) + bigEndian(~0ULL, 8), QStringLiteral("i:-1")},
        {QByteArray(1, char(0x14)) + bigEndian(~0ULL, 8) + bigEndian(~0ULL, 8), QStringLiteral("i:-1")},
        {QByteArray(1, char(0x14)) + bigEndian(0, 8) + bigEndian(42, 8), QStringLiteral("i:42")},
        {QByteArray(1, char(0x14)) + bigEndian(0, 8) + bigEndian(~0ULL, 8),
         QStringLiteral("i:18446744073709551615")},
        {QByteArray(1, char(0x22)) + bigEndian(std::bit_cast<quint32>(0.5f), 4),
         QStringLiteral("r:%1").arg(std::bit_cast<quint64>(0.5))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dump(parse(assemble({c.object}))), c.expected) << c.object.toHex().toStdString();
    // This value is above the signed maximum, so it must come back as ULongLong, which the shared
    // prefix in dump would not reveal.
    EXPECT_EQ(parse(assemble({QByteArray(1, char(0x14)) + bigEndian(0, 8) + bigEndian(~0ULL, 8)})).typeId(),
              QMetaType::ULongLong);
}

TEST(VLPropertyList, XMLReadsEveryTypeStrictly)
{
    // Gathers spellings the reader has to accept: blanks around a number, hex, a plus sign, a
    // leading zero that does not mean octal (010 is 10), and both forms of an empty element. The
    // string joins entities, character references and a CDATA section into one text. The base64 is
    // broken across lines: AAEC gives 00 01 02 and /w== gives FF.
    const QByteArray body = R"(<dict>
        <key>string</key><string>a &amp; b &lt;&#65;&#x1F600;<![CDATA[<raw>]]></string>
        <!-- a comment -->
        <key>integer</key><integer> -42 </integer>
        <key>hex</key><integer>0x1F</integer>
        <key>plus</key><integer>+7</integer>
        <key>leadingZero</key><integer>010</integer>
        <key>maximum</key><integer>9223372036854775807</integer>
        <key>minimum</key><integer>-9223372036854775808</integer>
        <key>unsigned</key><integer>18446744073709551615</integer>
        <key>real</key><real>0.1</real>
        <key>infinity</key><real>+infinity</real>
        <key>negativeInfinity</key><real>-inf</real>
        <key>date</key><date>2024-05-06T12:34:56Z</date>
        <key>old</key><date>0001-01-01T00:00:00Z</date>
        <key>data</key><data>
            AAEC
            /w==
        </data>
        <key>yes</key><true/>
        <key>no</key><false></false>
        <key>array</key><array><string/><dict/><array/></array>
    </dict>)";
    const QVariantMap expected{
        {QStringLiteral("string"), QStringLiteral("a & b <A\U0001F600<raw>")},
        {QStringLiteral("integer"), qint64(-42)},
        {QStringLiteral("hex"), qint64(31)},
        {QStringLiteral("plus"), qint64(7)},
        {QStringLiteral("leadingZero"), qint64(10)},
        {QStringLiteral("maximum"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("minimum"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("unsigned"), std::numeric_limits<quint64>::max()},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("infinity"), std::numeric_limits<double>::infinity()},
        {QStringLiteral("negativeInfinity"), -std::numeric_limits<double>::infinity()},
        {QStringLiteral("date"), plistUtc(2024, 5, 6, 12, 34, 56)},
        {QStringLiteral("old"), plistUtc(1, 1, 1, 0, 0, 0)},
        {QStringLiteral("data"), QByteArray("\x00\x01\x02\xFF", 4)},
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("array"), QVariantList{QString(), QVariantMap(), QVariantList()}},
    };
    EXPECT_EQ(dump(parse(xmlDocument(body))), dump(expected));
    // Without a DOCTYPE and a plist element the dictionary itself is accepted as the root.
    // 62617265 is the hex of the key bare.
    EXPECT_EQ(dump(parse("<?xml version=\"1.0\"?><dict><key>bare</key><true/></dict>")),
              QStringLiteral("{62617265:b:1}"));
}

TEST(VLPropertyList, HostileXMLInputFailsCleanly)
{
    // Several rows miss by the smallest step: 18446744073709551616 is 2^64, one above the largest
    // unsigned value, and -9223372036854775809 is one below the signed minimum. 2024-02-30 has the
    // right shape but names no real day, and the local-time row lacks just the final Z. A DOCTYPE
    // with an internal subset is refused even when it declares no entity.
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"entity expansion", "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                             "\"&a;&a;&a;&a;&a;&a;\">]>"
                             "<plist><string>&b;&b;&b;</string></plist>"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<plist><string>&x;</string></plist>"},
        {"internal subset without entities",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ELEMENT plist ANY>]><plist><true/></plist>"},
        {"undeclared entity", xmlDocument("<string>&x;</string>")},
        {"undeclared entity in a key", xmlDocument("<dict><key>&x;</key><true/></dict>")},
        {"unclosed", "<plist><dict><key>a</key><true/>"},
        {"no XML at all", "hello"},
        {"empty plist", xmlDocument("")},
        {"two values", xmlDocument("<true/><false/>")},
        {"key without value", xmlDocument("<dict><key>a</key></dict>")},
        {"value without key", xmlDocument("<dict><string>a</string></dict>")},
        {"two keys in a row", xmlDocument("<dict><key>a</key><key>b</key><true/></dict>")},
        {"key in an array", xmlDocument("<array><key>a</key></array>")},
        {"text in a dictionary", xmlDocument("<dict>stray<key>a</key><true/></dict>")},
        {"unknown element", xmlDocument("<ustring>a</ustring>")},
        {"element inside a string", xmlDocument("<string>a<b/>c</string>")},
        {"plist inside a value", xmlDocument("<array><plist/></array>")},
        {"integer with junk", xmlDocument("<integer>12abc</integer>")},
        {"empty integer", xmlDocument("<integer></integer>")},
        {"integer above 64 bits", xmlDocument("<integer>18446744073709551616</integer>")},
        {"integer below 64 bits", xmlDocument("<integer>-9223372036854775809</integer>")},
        {"real that is no number", xmlDocument("<real>abc</real>")},
        {"date that is no date", xmlDocument("<date>garbage</date>")},
        {"date that does not exist", xmlDocument("<date>2024-02-30T00:00:00Z</date>")},
        {"date in local time", xmlDocument("<date>2024-05-06T12:34:56</date>")},
        {"bad base64", xmlDocument("<data>!!!!</data>")},
        {"true with content", xmlDocument("<true>x</true>")},
        {"bad UTF-8", xmlDocument("<string>\xC3\x28\xFF</string>")},
        {"truncated inside a value", "<plist><string>abc"},
    };
    for (const auto &c : cases) {
        const VLError error = parseError(c.data);
        EXPECT_EQ(error.domain(), VLPropertyList::ErrorDomain) << c.name;
        EXPECT_EQ(error.code(), VLPropertyList::ReadCorruptError)
            << c.name << ": " << error.toString().toStdString();
    }
}

TEST(VLPropertyList, MutatedFilesAnswerOrFailCleanly)
{
    const QByteArray binaryData = binary(sampleValue());
    const QByteArray xmlData = xmlDocument(R"(<dict><key>a</key><array><integer>1</integer><real>2.5</real>
        <date>2024-05-06T12:34:56Z</date><data>AAEC</data><dict><key>b</key><string>c&amp;d</string></dict></array>
        <key>e</key><true/></dict>)");
    // A fixed seed gives the same edits on each run, so a round number from a failure message can
    // be replayed.
    std::mt19937 random(20240506);
    int failures = 0;
    for (int round = 0; round < 4000; ++round) {
        // One round in four starts from the XML document and three from the binary one. The copy
        // is fresh, so edits do not pile up from round to round.
        QByteArray data = round % 4 == 3 ? xmlData : binaryData;
        const int edits = 1 + int(random() % 4);
        for (int edit = 0; edit < edits; ++edit) {
            // The remainder keeps the position inside the data, which requires that the data is
            // not empty at this point.
            const qsizetype position = qsizetype(random() % quint32(data.size()));
            switch (random() % 4) {
            case 0:
                data[position] = char(data[position] ^ char(1 << (random() % 8)));
                break;
            case 1:
                data[position] = char(random());
                break;
            case 2:
                // At least one byte stays, because a further edit in the same round takes a
                // remainder by the size and would otherwise divide by zero.
                data.truncate(qMax<qsizetype>(position, 1));
                break;
            default:
                data[position] = char(0xFF);
                break;
            }
        }
        VLError error;
        const QVariant value = VLPropertyList::propertyListFromData(data, &error);
        // An edit may leave the file readable, so a value is a proper answer as long as no error
        // comes with it. Without a value, the error must be one of the reader's own and give a
        // reason. An answer that is half of each counts as a failure.
        const bool clean = value.isValid() ? error.isNull()
                                           : error.domain() == VLPropertyList::ErrorDomain &&
                                                 (error.code() == VLPropertyList::ReadCorruptError ||
                                                  error.code() == VLPropertyList::NestingTooDeepError) &&
                                                 !error.localizedFailureReason().isEmpty();
        // The first four failures print their bytes so they can be reproduced; later ones are
        // counted without flooding the output.
        if (!clean && ++failures < 5)
            ADD_FAILURE() << "round " << round << ": " << data.toHex().toStdString();
    }
    EXPECT_EQ(failures, 0);
}

TEST(VLPropertyList, FileReadErrorsAreToldApartFromParseErrors)
{
    const QString folder = VLTest::makeTemporaryFolder();
    VLError error;
    EXPECT_FALSE(
        VLPropertyList::propertyListFromFile(folder + QStringLiteral("/missing.plist"), &error).isValid());
    // A file that cannot be read answers with the system's error number in the POSIX domain. One
    // that can be read but makes no sense answers in the reader's own domain, as the garbage file
    // below shows.
    EXPECT_EQ(error.domain(), VLErrorDomain::POSIX);
    EXPECT_EQ(error.code(), ENOENT);
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("missing.plist")));

    EXPECT_FALSE(VLPropertyList::propertyListFromFile(folder, &error).isValid());
    EXPECT_EQ(error.domain(), VLErrorDomain::POSIX);
    EXPECT_EQ(error.code(), EISDIR);

    const QString garbage = folder + QStringLiteral("/garbage.plist");
    // The text is longer than the 8-byte header and 32-byte trailer together, so it has to be
    // refused for what it says and not for being too short.
    writeFile(garbage, "bplist00 and then nothing sensible at all, long enough to have a trailer");
    EXPECT_FALSE(VLPropertyList::propertyListFromFile(garbage, &error).isValid());
    EXPECT_EQ(error.domain(), VLPropertyList::ErrorDomain);
    EXPECT_EQ(error.code(), VLPropertyList::ReadCorruptError);

    const QString good = folder + QStringLiteral("/good.plist");
    writeFile(good, binary(sampleValue()));
    EXPECT_EQ(dump(VLPropertyList::propertyListFromFile(good, nullptr)), dump(sampleValue()));
}

TEST(VLPropertyList, UnreadableFileIsAPOSIXErrorAndUnwritableFolderKeepsTheOldFile)
{
    // Outside the private test root, which is closed to the other user the child becomes when run as root.
    QTemporaryDir folder(QDir::rootPath() + QStringLiteral("tmp/velmor-plist-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    // The temporary folder is open to its owner alone at first. Without these rights the child's
    // other user could not even reach the files, and the test would see the wrong failure.
    const auto others = QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | others);

    const QString unreadable = folder.filePath(QStringLiteral("unreadable.plist"));
    writeFile(unreadable, binary(sampleValue()));
    // Nobody may read the file now, its owner included, so the case works whether the child
    // changed its user or was not root to begin with.
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    EXPECT_EQ(runPropertyListChild(QStringLiteral("propertyListWithoutPermission"),
                                   {QStringLiteral("read"), unreadable}),
              0);

    const QString path = folder.filePath(QStringLiteral("object.plist"));
    writeFile(path, "second");
    // Only the folder stands in the way: replacing a file takes no right to write the file itself.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                    QFileDevice::WriteOther);
    // Takes the write right to the folder away from its owner too. An atomic write creates a new
    // file in the folder and renames it over the old one, and both steps need that right.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | others);
    EXPECT_EQ(runPropertyListChild(QStringLiteral("propertyListWithoutPermission"),
                                   {QStringLiteral("write"), path}),
              0);
    // The owner gets the write right back, as QTemporaryDir could not otherwise delete the files
    // when it removes the folder at the end.
    QFile::setPermissions(folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readFile(path), QByteArray("second"));
}

TEST(VLPropertyList, AtomicWriteReplacesWholeOrFailsLeavingTheOldFile)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = folder + QStringLiteral("/object.plist");
    ASSERT_TRUE(VLPropertyList::writeDataAtomically("first", path, nullptr));
    ASSERT_TRUE(VLPropertyList::writeDataAtomically("second", path, nullptr));
    EXPECT_EQ(readFile(path), QByteArray("second"));

    VLError error;
    // The parent folder does not exist, so the temporary file cannot be created. The message has
    // to name the file the caller asked for.
    EXPECT_FALSE(
        VLPropertyList::writeDataAtomically("x", folder + QStringLiteral("/missing/object.plist"), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("object.plist")));

    // The write fails after the temporary file has begun to fill, also when all of it would have fitted in
    // one buffer and failed only as the file was committed.
    for (const QString &size : {QStringLiteral("9000"), QString::number(1 << 20)}) {
        // Both sizes, 9000 and 1,048,576 bytes, lie above the child's limit of 4096. The file is
        // read back after each failure, since the old content has to survive both.
        EXPECT_EQ(runPropertyListChild(QStringLiteral("propertyListWriteBeyondLimit"), {path, size}), 0)
            << size.toStdString();
        EXPECT_EQ(readFile(path), QByteArray("second"));
    }
    // Hidden files are listed too, so a temporary file left behind by a failed write would show up
    // next to the one expected name.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("object.plist")});
}

TEST(VLPropertyList, KilledWriterLeavesOneWholeVersion)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/library.plist");
    const QString versions[2] = {dump(largeContent(0)), dump(largeContent(1))};
    for (int round = 0; round < 5; ++round) {
        QProcess child;
        child.start(VLTest::testProgramPath(),
                    {QStringLiteral("--child"), QStringLiteral("propertyListRewriteLoop"), path});
        // The child's first output means that its first write is complete. Killing it earlier
        // could leave no file at all in the first round.
        ASSERT_TRUE(child.waitForReadyRead(30000));
        // The five rounds wait 20, 57, 94, 131 and 168 ms, so the kill falls at different points
        // of the write cycle.
        QThread::msleep(20 + 37 * round);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        // A child that had stopped by itself after a failed write would have exited normally.
        // CrashExit confirms that it was still running when it was killed.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

        VLError error;
        const QVariant read = VLPropertyList::propertyListFromFile(path, &error);
        ASSERT_TRUE(read.isValid()) << error.toString().toStdString();
        const QString text = dump(read);
        // Either version is right, because the kill may come before or after a replacement. A
        // shortened or mixed file would fail to parse or match neither text.
        EXPECT_TRUE(text == versions[0] || text == versions[1]) << "round " << round;
    }
}

TEST(VLPropertyList, PythonReadsWhatWeWriteExactly)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/ours.plist");
    QVariantMap sample = sampleValue();
    // Added here and not to the shared sample, because other tests write that sample as XML, which
    // has no way to carry a NUL character. The length of 3 keeps fromUtf16 from stopping at it.
    sample.insert(QStringLiteral("nul"), QString::fromUtf16(u"a\0b", 3));
    ASSERT_TRUE(VLPropertyList::writeDataAtomically(binary(sample), path, nullptr));
    EXPECT_EQ(runPython({QStringLiteral("dump"), path}), dump(sample));
}

TEST(VLPropertyList, XMLFormKeepsEveryTypeForUsAndForPython)
{
    // The XML form holds dates to the second.
    QVariantMap sample = sampleValue();
    for (auto it = sample.begin(); it != sample.end(); ++it) {
        if (it->typeId() == QMetaType::QDateTime) {
            // msec() is the part of the time of day below a second, from 0 to 999, so subtracting
            // it rounds down for early dates too: 23:59:58.250 in 1999 becomes 23:59:58. The
            // sample holds its dates at the top level, so nested values need no visit.
            const QDateTime date = it->toDateTime();
            *it = date.addMSecs(-date.time().msec());
        }
    }
    VLError error;
    const QByteArray data = VLPropertyList::xmlData(sample, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toString().toStdString();
    EXPECT_TRUE(data.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(data.contains("<plist version=\"1.0\">"));
    EXPECT_EQ(dump(parse(data)), dump(sample));

    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/ours.plist");
    ASSERT_TRUE(VLPropertyList::writeDataAtomically(data, path, nullptr));
    EXPECT_EQ(runPython({QStringLiteral("dump"), path}), dump(sample));

    // What the form cannot hold fails with where it sits.
    EXPECT_TRUE(VLPropertyList::xmlData(QVariantMap{{QStringLiteral("a"), QVariantList{VLPropertyList::null()}}},
                                        &error)
                    .isEmpty());
    // The path leads from the root to the key a and then to element 0, in the same form as in the
    // binary writer's errors.
    EXPECT_TRUE(error.localizedFailureReason().contains(QStringLiteral("/a/0"))) << error.toString().toStdString();
}

TEST(VLPropertyList, WeReadWhatPythonWritesExactly)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString binaryPath = folder + QStringLiteral("/python.bplist");
    const QString xmlPath = folder + QStringLiteral("/python.xml");
    // The script prints nothing when it writes, so the returned text is of no use. A failed run
    // has already been recorded by runPython.
    runPython({QStringLiteral("write"), binaryPath, xmlPath});
    for (const QString &path : {binaryPath, xmlPath}) {
        VLError error;
        const QVariant read = VLPropertyList::propertyListFromFile(path, &error);
        ASSERT_TRUE(read.isValid()) << path.toStdString() << ": " << error.toString().toStdString();
        // Python reads back the same file, so for the XML form both sides see dates without their
        // fractions and the comparison still holds.
        const QString expected = runPython({QStringLiteral("dump"), path});
        // An empty text means the script failed, and comparing against it would only add a
        // confusing second message.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(dump(read), expected) << path.toStdString();
    }
    // Spot checks against the values Python was given, beyond its own reading of them.
    const QVariantMap read = VLPropertyList::propertyListFromFile(binaryPath, nullptr).toMap();
    // Python was given 789123 and 250400 microseconds; the dates come back as 789 and 250 ms. The
    // second lies before 2001 and is stored as a negative number of seconds, so its rounding is
    // checked from the other side.
    EXPECT_EQ(read.value(QStringLiteral("date")).toDateTime(), plistUtc(2024, 5, 6, 12, 34, 56, 789));
    EXPECT_EQ(read.value(QStringLiteral("before2001")).toDateTime(), plistUtc(1999, 12, 31, 23, 59, 58, 250));
    EXPECT_EQ(read.value(QStringLiteral("minimum")).toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(read.value(QStringLiteral("yes")).typeId(), QMetaType::Bool);
}

TEST(VLPropertyList, PlistutilConvertsOurFilesBothWays)
{
    // Values libplist 2.2 itself keeps: whole seconds between 1933 and 2069, no NUL characters.
    QVariantMap sample = sampleValue();
    // All five dates are taken out and two are put back without their fractions. The dates of 1850
    // and 2999 fall outside the range, and justBefore2001 has a fraction of a second.
    for (const char *key : {"date", "before2001", "justBefore2001", "old", "late"})
        sample.remove(QString::fromLatin1(key));
    sample.insert(QStringLiteral("date"), plistUtc(2024, 5, 6, 12, 34, 56));
    sample.insert(QStringLiteral("before2001"), plistUtc(1999, 12, 31, 23, 59, 58));

    const QString folder = VLTest::makeTemporaryFolder();
    const QString ours = folder + QStringLiteral("/ours.bplist");
    const QString xml = folder + QStringLiteral("/converted.xml");
    const QString back = folder + QStringLiteral("/back.bplist");
    writeFile(ours, binary(sample));
    ASSERT_TRUE(runPlistutil(ours, xml));
    ASSERT_TRUE(readFile(xml).contains("<plist"));
    // This step shows that plistutil understood the binary file and that its XML is read here
    // without loss.
    EXPECT_EQ(dump(VLPropertyList::propertyListFromFile(xml, nullptr)), dump(sample));
    // The way back yields a binary file laid out by plistutil, so the last comparison tests the
    // reader on another writer's encoding.
    ASSERT_TRUE(runPlistutil(xml, back));
    ASSERT_TRUE(readFile(back).startsWith("bplist00"));
    EXPECT_EQ(dump(VLPropertyList::propertyListFromFile(back, nullptr)), dump(sample));
}
