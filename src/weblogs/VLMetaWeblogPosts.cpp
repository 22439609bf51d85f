/*
 * Translates between weblog entries and the structs of the MetaWeblog methods. postStruct builds
 * what is sent for a new or edited post, and entryFromPostStruct reads a received one, using the
 * helpers above them for the GUID, the tags and the enclosure. The two directions share the tag
 * separator and the enclosure's member names. The weblog's software decides the date member when
 * sending and the form of the GUID when reading.
 */
#include "VLMetaWeblogPosts.h"

#include "VLWeblog.h"
#include "VLXMLRPCArrayValue.h"
#include "VLXMLRPCStructValue.h"

#include "model/VLStringText.h"

#include <QVariantList>

#include <cstdlib>

namespace {

// Used for joining and for splitting, so tags that are sent come back as the same list.
const QString TagSeparator = QStringLiteral(", ");

// The piece without the spaces and tabs at its ends.
QString trimmedOfSpacesAndTabs(const QString &piece)
{
    // The end never moves below the start, so a piece of blanks alone gives an empty string. Other
    // white space, such as a line break, stays.
    qsizetype start = 0;
    qsizetype end = piece.size();
    const auto isBlank = [](QChar character) {
        return character == QLatin1Char(' ') || character == QLatin1Char('\t');
    };
    while (start < end && isBlank(piece.at(start)))
        ++start;
    while (end > start && isBlank(piece.at(end - 1)))
        --end;
    return piece.mid(start, end - start);
}

QString textOf(const QVariant &value)
{
    // Post IDs come as strings or integers.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return QString::number(value.toLongLong());
    return value.toString();
}

QString siteAddress(const VLWeblog &weblog)
{
    // Percent-encoded, so the GUIDs built from it do not depend on how the address is displayed.
    return weblog.siteURL().toString(QUrl::FullyEncoded);
}

// Builds the GUID from the post ID where the software's pattern is known and otherwise takes the
// permalink. With a site S and post 42, WordPress gives "S/?p=42" and Drupal "42 at S". WordPress
// posts from the recent list, and weblogs without a site address, use the permalink.
QString itemGUID(const QString &postID, const QVariantMap &post, const VLWeblog &weblog,
                 VLMetaWeblogPosts::PostSource source)
{
    const bool hasSite = !weblog.siteURL().isEmpty();
    if (weblog.weblogSoftware() == VLWeblog::WordPressSoftware &&
        source == VLMetaWeblogPosts::PostSource::SinglePost && hasSite) {
        QString site = siteAddress(weblog);
        // Exactly one slash must stand before the query, whether or not the address ends with one.
        if (!site.endsWith(QLatin1Char('/')))
            site += QLatin1Char('/');
        return site + QStringLiteral("?p=") + postID;
    }
    if (weblog.weblogSoftware() == VLWeblog::DrupalSoftware && hasSite) {
        QString site = siteAddress(weblog);
        if (site.endsWith(QLatin1Char('/')))
            site.chop(1);
        return QStringLiteral("%1 at %2").arg(postID, site);
    }
    const QString permaLink = post.value(QStringLiteral("permaLink")).toString();
    // A missing and an empty permalink both become a null string.
    return permaLink.isEmpty() ? QString() : permaLink;
}

QStringList tagsFromKeywords(const QString &keywords)
{
    QStringList tags;
    for (const QString &piece : keywords.split(TagSeparator)) {
        const QString tag = trimmedOfSpacesAndTabs(piece);
        // Empty pieces are dropped: "news, , music " gives "news" and "music".
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

// Takes the enclosure struct when there is one and otherwise a custom field named "enclosure".
// When neither is usable, the entry's enclosure stays unset.
void readEnclosure(const QVariantMap &post, VLWeblogEntry &entry)
{
    const QVariantMap enclosure = post.value(QStringLiteral("enclosure")).toMap();
    // Only the number of members is tested; url, type and length make three.
    if (enclosure.size() >= 3) {
        entry.enclosureURL = QUrl(enclosure.value(QStringLiteral("url")).toString());
        entry.enclosureType = enclosure.value(QStringLiteral("type")).toString();
        entry.enclosureLength = enclosure.value(QStringLiteral("length")).toLongLong();
        return;
    }
    QString value;
    bool found = false;
    for (const QVariant &field : post.value(QStringLiteral("custom_fields")).toList()) {
        const QVariantMap fieldMap = field.toMap();
        if (fieldMap.value(QStringLiteral("key")).toString() == QLatin1String("enclosure")) {
            // The loop goes on after a match, so the last field of that name counts.
            value = fieldMap.value(QStringLiteral("value")).toString();
            found = true;
        }
    }
    if (!found)
        return;
    const QStringList lines = VLString::componentsSeparatedByLineSeparators(value);
    // The field holds the URL, the length and the type on separate lines, so fewer than three
    // lines are ignored. The lines U, 12345 and audio/mpeg give the URL U, 12345 bytes and the
    // type audio/mpeg.
    if (lines.size() <= 2)
        return;
    entry.enclosureURL = QUrl(lines.at(0));
    // Reads the leading digits and ignores what follows: "1234 bytes" gives 1234, and text without
    // a number gives 0.
    entry.enclosureLength = std::strtoll(lines.at(1).trimmed().toLatin1().constData(), nullptr, 10);
    entry.enclosureType = lines.at(2);
}

} // namespace

// Title and description are always sent, even when empty; the other members are left out when the
// entry has no value for them.
std::shared_ptr<VLXMLRPCStructValue>
VLMetaWeblogPosts::postStruct(const VLWeblogEntry &entry, const VLWeblog &weblog, StructPurpose purpose)
{
    auto post = std::make_shared<VLXMLRPCStructValue>();
    post->setValueForMemberName(VLXMLRPCValue::valueWithStringValue(entry.title), QStringLiteral("title"));
    post->setValueForMemberName(VLXMLRPCValue::valueWithStringValue(entry.descriptionText),
                                QStringLiteral("description"));
    // The date is the weblog's from the post's creation on. An empty date element would be refused.
    if (purpose == StructPurpose::NewPost && entry.publicationDate.isValid()) {
        // WordPress takes the date under a GMT member of its own.
        const QString member = weblog.weblogSoftware() == VLWeblog::WordPressSoftware
                                   ? QStringLiteral("date_created_gmt")
                                   : QStringLiteral("dateCreated");
        post->setValueForMemberName(VLXMLRPCValue::valueWithISO8601DateValue(entry.publicationDate), member);
    }
    if (!entry.enclosureURL.isEmpty()) {
        // All three members are set, which is also the count that readEnclosure looks for.
        auto enclosure = std::make_shared<VLXMLRPCStructValue>();
        enclosure->setValueForMemberName(
            VLXMLRPCValue::valueWithStringValue(entry.enclosureURL.toString(QUrl::FullyEncoded)),
            QStringLiteral("url"));
        enclosure->setValueForMemberName(VLXMLRPCValue::valueWithStringValue(entry.enclosureType),
                                         QStringLiteral("type"));
        enclosure->setValueForMemberName(VLXMLRPCValue::valueWithIntegerValue(entry.enclosureLength),
                                         QStringLiteral("length"));
        post->setValueForMemberName(enclosure, QStringLiteral("enclosure"));
    }
    if (!entry.categories.isEmpty())
        post->setValueForMemberName(VLXMLRPCArrayValue::arrayWithStrings(entry.categories),
                                    QStringLiteral("categories"));
    if (!entry.tags.isEmpty())
        post->setValueForMemberName(VLXMLRPCValue::valueWithStringValue(entry.tags.join(TagSeparator)),
                                    QStringLiteral("mt_keywords"));
    return post;
}

// Members missing from the struct leave empty values in the entry. A missing date becomes an
// invalid one, which postStruct tests for before sending.
VLWeblogEntryPointer VLMetaWeblogPosts::entryFromPostStruct(const QVariantMap &post, const VLWeblog &weblog,
                                                            PostSource source)
{
    auto entry = std::make_shared<VLWeblogEntry>();
    entry->postID = textOf(post.value(QStringLiteral("postid")));
    entry->title = post.value(QStringLiteral("title")).toString();
    const QString link = post.value(QStringLiteral("link")).toString();
    if (!link.isEmpty())
        entry->link = QUrl(link);
    // Needs the post ID, so it follows the line that reads it.
    entry->itemGUID = itemGUID(entry->postID, post, weblog, source);
    entry->descriptionText = post.value(QStringLiteral("description")).toString();
    entry->publicationDate = post.value(QStringLiteral("dateCreated")).toDateTime();
    for (const QVariant &category : post.value(QStringLiteral("categories")).toList())
        entry->categories.append(category.toString());
    if (post.contains(QStringLiteral("mt_keywords")))
        entry->tags = tagsFromKeywords(post.value(QStringLiteral("mt_keywords")).toString());
    readEnclosure(post, *entry);
    return entry;
}
