#include "VLWeblogEntry.h"

#include "model/VLItemEnclosure.h"

bool VLWeblogEntry::isEnclosureDetailsEqualToEnclosure(const VLItemEnclosure *enclosure) const
{
    const QUrl url = enclosure ? enclosure->url() : QUrl();
    const QString type = enclosure ? enclosure->type() : QString();
    const qint64 length = enclosure ? qint64(enclosure->length()) : 0;
    return enclosureURL == url && enclosureType == type && enclosureLength == length;
}

void VLWeblogEntry::clearEnclosureDetails()
{
    enclosureURL = QUrl();
    enclosureType = QString();
    enclosureLength = 0;
}

QString VLWeblogEntry::description() const
{
    QString text;
    const auto line = [&text](const QString &label, const QString &value) {
        text += label + QStringLiteral(": ") + value + QLatin1Char('\n');
    };
    line(QStringLiteral("Post ID"), postID);
    line(QStringLiteral("Title"), title);
    line(QStringLiteral("Link"), link.toString());
    line(QStringLiteral("Item GUID"), itemGUID);
    line(QStringLiteral("Publication Date"), publicationDate.toString(Qt::ISODate));
    line(QStringLiteral("Categories"), categories.join(QStringLiteral(", ")));
    line(QStringLiteral("Description"), descriptionText);
    line(QStringLiteral("Tags"), tags.join(QStringLiteral(", ")));
    text += QStringLiteral("Enclosure URL: %1 Type: %2 Length: %3\n")
                .arg(enclosureURL.toString(), enclosureType)
                .arg(enclosureLength);
    line(QStringLiteral("Edit URL"), editURL.toString());
    return text;
}
