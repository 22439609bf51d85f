#pragma once

#include "feedxml/VLFeedExtensionItemAttributes.h"
#include "platform/VLObserverList.h"

#include <QUrl>

#include <functional>

class VLMediaThumbnailImageUpload;

// The item's Media RSS values: the thumbnail's address, and through the item's record the upload record of
// a local thumbnail file.
class VLMediaItemAttributes : public VLFeedExtensionItemAttributes
{
public:
    // "VLMediaItemAttributes", the class name in keyed archives.
    static const QString ClassName;

    using ThumbnailURLObserver = std::function<void()>;

    VLMediaItemAttributes() = default;

    // The address to publish: for a local file, where its upload record puts it on the server (none
    // without a record); otherwise the stored address.
    QUrl thumbnailURL() const;
    // Undoable: "Set Media Thumbnail". A local file gets a new upload record, which becomes the item's;
    // any other address than that record's (none included) detaches the record in the same undo step, so
    // that the file never names a picture the user replaced.
    void setThumbnailURL(const QUrl &thumbnailURL);

    // Kept in the item's record (its mediaThumbnailUpload), not here: none without an item or a record.
    std::shared_ptr<VLMediaThumbnailImageUpload> imageUpload() const;
    // Hands the upload to the item's record, which registers the undo step; without an item (a copy, a
    // decoded object) nothing is stored.
    void setImageUpload(const std::shared_ptr<VLMediaThumbnailImageUpload> &upload);
    // Also the upload record's undo manager.
    void setUndoManager(VLUndoManager *undoManager) override;

    // Told after every change of thumbnailURL, a change of the upload record included. Answers the token
    // that removes the observer; an observer may remove itself while it is called.
    qint64 addThumbnailURLObserver(ThumbnailURLObserver observer);
    void removeThumbnailURLObserver(qint64 token);

    // A self-closing "media:thumbnail" whose "url" is the upload record's address, else the stored web
    // address; nothing without either.
    void writeToElement(VLXMLWriterElement &item) const override;
    // Neither a thumbnail URL nor an upload record.
    bool isEmpty() const override;
    // "thumbnail": its "url" attribute without line breaks, stored as it is (no undo, no upload record);
    // one without an address changes nothing. Other names are ignored.
    void readElementWithName(const QString &name, const QString &value, const VLXMLElement &element) override;
    // "thumbnailURL".
    void setValueForKey(const QString &key, const QVariant &value) override;

    // A new object with the stored thumbnail URL; no item, no undo manager, no observers.
    std::shared_ptr<VLMediaItemAttributes> copy() const;

    QString className() const override { return ClassName; }
    // "thumbnailURL", "imageUpload".
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static std::shared_ptr<VLMediaItemAttributes> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();

private:
    void notifyThumbnailURLObservers();

    QUrl m_thumbnailURL;
    VLObserverList<> m_observers;
};
