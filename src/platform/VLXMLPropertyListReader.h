#pragma once

#include "VLPropertyList.h"

#include <QByteArray>
#include <QVariant>
#include <QXmlStreamReader>

#include <vector>

// Reads the XML form. Strict where a lenient reader would invent values: an integer, real, date or base64
// block that does not parse fails the file instead of reading as zero. A document type with an internal
// subset, which is where entities are declared, is refused before any content is read, as is every entity
// reference the XML standard does not predefine; the standard "plist" document type passes. Nesting is
// counted as the elements arrive, so depth costs no recursion.
class VLXMLPropertyListReader
{
public:
    // The root value, or an invalid QVariant with the error.
    static QVariant read(const QByteArray &data, VLError *error);

private:
    struct Container
    {
        bool isDictionary = false;
        bool hasKey = false;
        QString key;
        QVariantList array;
        QVariantMap dictionary;
    };

    explicit VLXMLPropertyListReader(const QByteArray &data);

    QVariant readDocument();
    bool readStartElement();
    bool readScalar(QStringView name, QVariant *value);
    bool readText(QString *text);
    bool endContainer();
    bool deliver(const QVariant &value);
    bool failWithXMLError();
    bool fail(VLPropertyList::ErrorCode code, const QString &reason);

    QXmlStreamReader m_xml;
    std::vector<Container> m_stack;
    bool m_sawElement = false;
    bool m_hasRoot = false;
    QVariant m_root;
    VLError m_error;
};
