#pragma once

#include "model/VLValidationErrors.h"
#include "platform/VLCoding.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

class VLFeedItem;
class VLKeyedArchiver;
class VLKeyedUnarchiver;
class VLUndoManager;
class VLXMLElement;
class VLXMLWriterElement;

// The RSS "enclosure" of an item: the address, byte size and MIME type of the media file an episode or a
// release carries. Owned by its item, which it points back to weakly; changes never save anything, the
// item's feed does. The setters are undoable only while the item is edited (the editor's undo manager).
// Enclosures live in shared pointers, so that undo steps can hold them weakly. Main thread only.
class VLItemEnclosure : public VLCoding, public std::enable_shared_from_this<VLItemEnclosure>
{
public:
    // "VLItemEnclosure", the class name in keyed archives.
    static const QString ClassName;
    // "Item Enclosure": the domain of the enclosure's validation errors (code 10001).
    static const QString ErrorDomain;
    enum ErrorCode : qint64 { InvalidEnclosureError = 10001 };

    VLItemEnclosure() = default;
    ~VLItemEnclosure() override = default;
    VLItemEnclosure(const VLItemEnclosure &) = delete;
    VLItemEnclosure &operator=(const VLItemEnclosure &) = delete;

    // A new enclosure from an "enclosure" element: url (none when missing or no URL), length (0 when
    // missing or not a number) and type.
    static std::shared_ptr<VLItemEnclosure> enclosureWithElement(const VLXMLElement &element);
    // Appends a self-closing "enclosure" with url, length and type, always all three, in this order.
    // A subclass adds its own attributes after these (writeExtraAttributes).
    void writeToElement(VLXMLWriterElement &parent) const;

    // The undoable setters register on the enclosure's own undo manager only: "Set Enclosure URL",
    // "Set Enclosure Length", "Set Enclosure Type".
    const QUrl &url() const { return m_url; }
    void setURL(const QUrl &url);
    // The MIME type, such as "audio/mpeg".
    const QString &type() const { return m_type; }
    void setType(const QString &type);
    // Bytes; 0 when not given.
    quint64 length() const { return m_length; }
    void setLength(quint64 length);
    // A value cleared in an editor field: "length" becomes 0; other keys are ignored.
    void setNilValueForKey(const QString &key);

    std::shared_ptr<VLFeedItem> feedItem() const { return m_feedItem.lock(); }
    void setFeedItem(const std::shared_ptr<VLFeedItem> &feedItem) { m_feedItem = feedItem; }
    // Tells the item of a changed value (VLFeedItem::itemValuesDidChange).
    void itemValueDidChange() const;
    // The item editor's undo manager, handed over by the item; none while the item is not edited.
    VLUndoManager *undoManager() const { return m_undoManager; }
    void setUndoManager(VLUndoManager *undoManager) { m_undoManager = undoManager; }

    // No URL, length 0 and an empty type.
    virtual bool isEmpty() const;
    // At most one error under "url" (a missing URL, or a scheme the feed does not allow) and one under
    // "type" (missing, or not of the form "a/b"); null: only the answer counts. Plain feeds take http, and
    // https too when the feed's record allows it; appcasts take any scheme unless https is allowed.
    virtual bool isValid(VLValidationErrors *errors) const;
    // The editor's URL field; always accepted. While the feed puts the PodTrac prefix on, an address that
    // already goes through the service is given the current prefix (an older one is replaced).
    bool validateUrl(QUrl &url, VLError *error) const;

    // --- What the windows show.
    // The URL's last path component without percent escapes; "No URL Specified" without a URL; null for
    // an empty enclosure.
    QString urlFilename() const;
    // The length in decimal units of the current locale ("12.3 MB").
    QString formattedLength() const;
    // "name (size)", or "No Enclosure File" for an empty enclosure.
    QString filenameAndLength() const;
    // The URL without percent escapes.
    QString URLStringToDisplay() const;

    // The key of the enclosure's thumbnail: the local path of its media file when that has artwork, else
    // the URL of its local file when the file exists; none for an empty enclosure or without a file.
    QString enclosureThumbnailIdentifier() const;

    // --- File types of podcast episodes, by the URL's extension in any letter case.
    bool isValidPodcastType() const;
    bool isVideoPodcastType() const;
    // PDF and EPUB documents.
    bool isPDFPodcastType() const;

    // A new enclosure of the receiver's own class with its values; no item, no undo manager.
    virtual std::shared_ptr<VLItemEnclosure> copy() const;

    // Template defaults: "url", "type", "length"; other keys are logged and ignored.
    virtual void setValueForKey(const QString &key, const QVariant &value);

    QString className() const override { return ClassName; }
    // "url", "type", "length".
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static std::shared_ptr<VLItemEnclosure> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();

protected:
    // Appends attributes of the subclass to the written "enclosure"; the base class adds none.
    virtual void writeExtraAttributes(VLXMLWriterElement &enclosure) const;
    // The values a copy and a subclass's copy take over.
    void copyValuesTo(VLItemEnclosure &copy) const;
    // Reads the archive keys of this class into the receiver.
    void decodeValues(VLKeyedUnarchiver &coder);

private:
    QUrl m_url;
    QString m_type;
    quint64 m_length = 0;
    std::weak_ptr<VLFeedItem> m_feedItem;
    VLUndoManager *m_undoManager = nullptr;
};
