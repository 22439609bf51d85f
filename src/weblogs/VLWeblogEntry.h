#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class VLItemEnclosure;

// One post as a weblog knows it: what every weblog connection sends and receives. Entries are compared by
// identity and shared between the weblog record and the connection that made them. Main thread only.
class VLWeblogEntry
{
public:
    QString postID;
    QString title;
    QUrl link;
    // The GUID under which the post is known to the feed's item; the connection sets it.
    QString itemGUID;
    QDateTime publicationDate;
    // The post's body (HTML).
    QString descriptionText;
    QStringList categories;
    QStringList tags;
    QUrl enclosureURL;
    QString enclosureType;
    qint64 enclosureLength = 0;
    // The post's edit address (Atom publishing).
    QUrl editURL;
    // The post's entry as an Atom service sent it.
    QString originalXMLString;

    // YES when URL, MIME type and length all equal the enclosure's.
    bool isEnclosureDetailsEqualToEnclosure(const VLItemEnclosure *enclosure) const;
    void clearEnclosureDetails();

    // For logs: one "Label: value" line per field.
    QString description() const;
};

using VLWeblogEntryPointer = std::shared_ptr<VLWeblogEntry>;
