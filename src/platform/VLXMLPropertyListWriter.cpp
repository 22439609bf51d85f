/*
 * Writes a tree of QVariants as an XML property list into memory. write lays down the document
 * type and the "plist" wrapper, and writeValue recurses through maps and lists, picking the
 * element from the type of each value. m_path holds the keys and indexes leading to the current
 * value. On a refusal the recursion unwinds without shortening the path, and write puts it into
 * the stored reason. The caller gets either the complete document or an empty array with the
 * error.
 */
#include "VLXMLPropertyListWriter.h"

#include <QDateTime>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Non-finite values are spelled in words that the reader's parseReal accepts.
QString xmlPropertyListReal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
    // The shortest text that reads back as the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QByteArray VLXMLPropertyListWriter::write(const QVariant &root, VLError *error)
{
    VLXMLPropertyListWriter writer;
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    // A negative indent makes Qt indent with tabs, one per level.
    xml.setAutoFormattingIndent(-1);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    if (!writer.writeValue(xml, root, 0)) {
        // The reason still holds "%1" for the path. With "fonts" and "2" in m_path it becomes
        // "/fonts/2"; a refused root gives "/".
        VLError::set(error, VLPropertyList::errorWithReason(
                                writer.m_failureCode,
                                writer.m_failureReason.arg(u'/' + writer.m_path.join(u'/'))));
        return {};
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The size is known only once everything is written, so an oversized list is built in full and
    // then dropped.
    if (bytes.size() > VLPropertyList::MaximumFileSize) {
        VLError::set(error, VLPropertyList::errorWithReason(
                                VLPropertyList::FileTooLargeError,
                                QStringLiteral("The property list would take more than the %1 bytes a "
                                               "property list may have.")
                                    .arg(VLPropertyList::MaximumFileSize)));
        return {};
    }
    return bytes;
}

// The reason must keep a "%1" where write is to insert the path.
bool VLXMLPropertyListWriter::refuseValue(VLPropertyList::ErrorCode code, const QString &reason)
{
    m_failureCode = code;
    m_failureReason = reason;
    return false;
}

bool VLXMLPropertyListWriter::writeValue(QXmlStreamWriter &xml, const QVariant &value, int depth)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList: {
        // depth counts the enclosing containers, so the root has 0. Replacing "%1" with itself
        // while filling in "%2" keeps the marker for the path.
        if (depth >= VLPropertyList::MaximumDepth)
            return refuseValue(VLPropertyList::NestingTooDeepError,
                               QStringLiteral("The value at “%1” nests containers more than %2 levels deep.")
                                   .arg(QStringLiteral("%1"), QString::number(VLPropertyList::MaximumDepth)));
        if (value.typeId() == QMetaType::QVariantList) {
            xml.writeStartElement(QStringLiteral("array"));
            // The exact type was checked above, so the cast holds, and it reads the list in place
            // without copying it.
            const QVariantList &array = *static_cast<const QVariantList *>(value.constData());
            for (qsizetype index = 0; index < array.size(); ++index) {
                m_path.append(QString::number(index));
                if (!writeValue(xml, array.at(index), depth + 1))
                    return false;
                // Reached only on success; after a failure the step stays, so the path still
                // points at the refused value.
                m_path.removeLast();
            }
        } else {
            xml.writeStartElement(QStringLiteral("dict"));
            const QVariantMap &dictionary = *static_cast<const QVariantMap *>(value.constData());
            // QVariantMap iterates in key order, so equal maps give the same text whatever the
            // order of insertion.
            for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
                xml.writeTextElement(QStringLiteral("key"), it.key());
                m_path.append(it.key());
                if (!writeValue(xml, it.value(), depth + 1))
                    return false;
                m_path.removeLast();
            }
        }
        xml.writeEndElement();
        return true;
    }
    case QMetaType::QString:
        xml.writeTextElement(QStringLiteral("string"), value.toString());
        return true;
    case QMetaType::Bool:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // The width of the type is not recorded: an Int 5 reads back as a qint64.
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        return true;
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Kept apart from the signed types because values above the highest qint64 would turn
        // negative there.
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
        return true;
    case QMetaType::Float:
    case QMetaType::Double:
        xml.writeTextElement(QStringLiteral("real"), xmlPropertyListReal(value.toDouble()));
        return true;
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return refuseValue(VLPropertyList::WriteInvalidValueError,
                               QStringLiteral("The value at “%1” is an invalid date."));
        // Converting to UTC gives the "Z" form that parseDate demands: 14:34:56 at +02:00 is
        // written as 12:34:56Z. Fractions of a second are dropped.
        xml.writeTextElement(QStringLiteral("date"), date.toUTC().toString(Qt::ISODate));
        return true;
    }
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        return true;
    default:
        break;
    }
    // The cases above go by type, so a null QString has already been written as an empty string
    // and does not get here.
    if (VLPropertyList::isNull(value))
        return refuseValue(VLPropertyList::WriteInvalidValueError,
                           QStringLiteral("The value at “%1” is null, which a property list cannot hold."));
    return refuseValue(VLPropertyList::WriteInvalidValueError,
                       QStringLiteral("The value at “%1” is of a kind the XML form cannot hold."));
}
