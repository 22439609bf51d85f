/*
 * Moves a post's fields into and out of keyed archives, compares and clears its enclosure details,
 * and renders it as text for logs. encodeWithCoder and initWithCoder mirror each other key by key,
 * so a key changed in one must change in the other, and archives written earlier would still hold
 * the old one. registerCodingClass gives the registry initWithCoder as the way to rebuild an
 * entry. The two helpers convert between string lists and the variant lists that the coder takes.
 */
#include "VLWeblogEntry.h"

#include "model/VLItemEnclosure.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"

const QString VLWeblogEntry::ClassName = QStringLiteral("VLWeblogEntry");

namespace {

QVariantList archivedStrings(const QStringList &strings)
{
    QVariantList list;
    for (const QString &string : strings)
        list.append(string);
    return list;
}

// Drops values that are not strings instead of failing the decoding: a list of "a", 5, "b" comes
// back as "a", "b".
QStringList unarchivedStrings(const QVariantList &list)
{
    QStringList strings;
    for (const QVariant &value : list) {
        if (value.typeId() == QMetaType::QString)
            strings.append(value.toString());
    }
    return strings;
}

} // namespace

void VLWeblogEntry::encodeWithCoder(VLKeyedArchiver &coder) const
{
    coder.encodeString(QStringLiteral("postID"), postID);
    coder.encodeString(QStringLiteral("title"), title);
    coder.encodeURL(QStringLiteral("link"), link);
    coder.encodeString(QStringLiteral("itemGUID"), itemGUID);
    coder.encodeDate(QStringLiteral("publicationDate"), publicationDate);
    coder.encodeString(QStringLiteral("descriptionText"), descriptionText);
    coder.encodeArray(QStringLiteral("categories"), archivedStrings(categories));
    coder.encodeArray(QStringLiteral("tags"), archivedStrings(tags));
}

// Fields without a key here keep their defaults, so a decoded entry has an empty enclosure and
// edit URL and an enclosure length of 0, whatever the archived entry had.
std::shared_ptr<VLWeblogEntry> VLWeblogEntry::initWithCoder(VLKeyedUnarchiver &coder)
{
    auto entry = std::make_shared<VLWeblogEntry>();
    entry->postID = coder.decodeStringForKey(QStringLiteral("postID"));
    entry->title = coder.decodeStringForKey(QStringLiteral("title"));
    entry->link = coder.decodeURLForKey(QStringLiteral("link"));
    entry->itemGUID = coder.decodeStringForKey(QStringLiteral("itemGUID"));
    entry->publicationDate = coder.decodeDateForKey(QStringLiteral("publicationDate"));
    entry->descriptionText = coder.decodeStringForKey(QStringLiteral("descriptionText"));
    entry->categories = unarchivedStrings(coder.decodeArrayForKey(QStringLiteral("categories")));
    entry->tags = unarchivedStrings(coder.decodeArrayForKey(QStringLiteral("tags")));
    return entry;
}

void VLWeblogEntry::registerCodingClass()
{
    VLCodingRegistry::registerClass(
        ClassName, {ClassName, QStringLiteral("NSObject")},
        [](VLKeyedUnarchiver &coder) -> VLCodingPointer { return initWithCoder(coder); });
}

// A null enclosure counts as empty URL, empty type and length 0. An entry without enclosure
// details therefore equals null, and one with a length of 500 does not.
bool VLWeblogEntry::isEnclosureDetailsEqualToEnclosure(const VLItemEnclosure *enclosure) const
{
    const QUrl url = enclosure ? enclosure->url() : QUrl();
    const QString type = enclosure ? enclosure->type() : QString();
    const qint64 length = enclosure ? qint64(enclosure->length()) : 0;
    return enclosureURL == url && enclosureType == type && enclosureLength == length;
}

// Restores exactly the values that the comparison above uses for a null enclosure, so the entry
// equals null afterwards.
void VLWeblogEntry::clearEnclosureDetails()
{
    enclosureURL = QUrl();
    enclosureType = QString();
    enclosureLength = 0;
}

QString VLWeblogEntry::description() const
{
    QString text;
    // Values go in unescaped, so a body with line breaks spreads over several lines of the log.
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
