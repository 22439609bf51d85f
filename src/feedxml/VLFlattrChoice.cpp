/*
 * Supplies the entries from which the header's templates build typed choice objects, keeping
 * resource reading and translation out of the templates.
 */
#include "VLFlattrChoice.h"

#include "model/VLApplicationResources.h"
#include "platform/VLLog.h"

#include <QCoreApplication>

VLFlattrChoice::VLFlattrChoice(QString identifier, QString text, QString localizedText)
    : m_identifier(std::move(identifier)), m_text(std::move(text)), m_localizedText(std::move(localizedText))
{
}

QList<VLFlattrChoice::Entry> VLFlattrChoice::entriesOfResource(const QString &resource)
{
    VLError error;
    const QVariant list = VLApplicationResources::propertyListResource(resource, &error);
    if (!list.isValid())
        VLLog::log("Unable to read the resource %@: %@", resource, error);
    QList<Entry> entries;
    const QByteArray context = resource.toUtf8();
    // A failed read is only logged: the invalid QVariant converts to an empty list, so the loop
    // does not run and the caller gets no entries.
    for (const QVariant &value : list.toList()) {
        const QVariantMap dictionary = value.toMap();
        const QString text = dictionary.value(QStringLiteral("text")).toString();
        entries.append({dictionary.value(QStringLiteral("identifier")).toString(), text,
                        QCoreApplication::translate(context.constData(), text.toUtf8().constData())});
    }
    return entries;
}
