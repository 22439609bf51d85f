#include "VLStringHTTPParameters.h"

#include <QCoreApplication>

namespace {

QString percentDecoded(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

} // namespace

std::optional<QMap<QString, QString>> VLString::dictionaryWithParametersFromHTTPResponse(const QString &text,
                                                                                        VLError *error)
{
    QMap<QString, QString> parameters;
    for (const QString &line : text.split(u'\n')) {
        for (const QString &pair : line.split(u'&')) {
            const QStringList parts = pair.split(u'=');
            if (parts.size() != 2) {
                VLError::set(error, VLError::withDescription(
                                        HTTPParametersErrorDomain, 10001,
                                        QCoreApplication::translate("VLString", "Invalid HTTP Body: %1").arg(text)));
                return std::nullopt;
            }
            parameters.insert(percentDecoded(parts.at(0)), percentDecoded(parts.at(1)));
        }
    }
    return parameters;
}
