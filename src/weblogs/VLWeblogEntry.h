#pragma once

#include "platform/VLCoding.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class VLItemEnclosure;
class VLKeyedUnarchiver;

// One post as a weblog knows it: what every weblog connection sends and receives. Entries are compared by
// identity and shared between the weblog record and the connection that made them. Keyed archives keep
// the post's ID, texts, dates, categories and tags, not its enclosure or Atom details. Main thread only.
class VLWeblogEntry : public VLCoding
{
public:
    static const QString ClassName;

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

    QString className() const override { return ClassName; }
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static std::shared_ptr<VLWeblogEntry> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();
};

using VLWeblogEntryPointer = std::shared_ptr<VLWeblogEntry>;
