#pragma once

#include "VLPropertyList.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

class QXmlStreamWriter;

// Writes the published XML form, version 1.0, with its document type, indented by tabs as other writers
// do. Dates are written to the second in UTC, as the form holds them. A value the form cannot hold (null,
// an invalid date, a keyed-archive UID) fails with an error that names where it sits ("/items/3/link").
class VLXMLPropertyListWriter
{
public:
    // The bytes, or an empty array with the error.
    static QByteArray write(const QVariant &root, VLError *error);

private:
    bool writeValue(QXmlStreamWriter &xml, const QVariant &value, int depth);
    bool refuseValue(VLPropertyList::ErrorCode code, const QString &reason);

    QStringList m_path;
    VLPropertyList::ErrorCode m_failureCode = VLPropertyList::WriteInvalidValueError;
    QString m_failureReason;
};
