#pragma once

#include "feedxml/VLFeedExtensionItemAttributes.h"

#include <QUrl>

class VLMediaThumbnailImageUpload;

// The item's Media RSS values: the thumbnail's address, and through the item's record the upload record of
// a local thumbnail file.
class VLMediaItemAttributes : public VLFeedExtensionItemAttributes
{
public:
    // "VLMediaItemAttributes", the class name in keyed archives.
    static const QString ClassName;

    VLMediaItemAttributes() = default;

    const QUrl &thumbnailURL() const { return m_thumbnailURL; }
    // Undoable: "Set Media Thumbnail".
    void setThumbnailURL(const QUrl &thumbnailURL);

    // Kept in the item's record (its mediaThumbnailUpload), not here: none without an item or a record.
    std::shared_ptr<VLMediaThumbnailImageUpload> imageUpload() const;
    // Hands the upload to the item's record; without an item (a copy, a decoded object) nothing is stored.
    void setImageUpload(const std::shared_ptr<VLMediaThumbnailImageUpload> &upload);

    // Neither a thumbnail URL nor an upload record.
    bool isEmpty() const override;
    // "thumbnailURL".
    void setValueForKey(const QString &key, const QVariant &value) override;

    // A new object with the thumbnail URL; no item, no undo manager.
    std::shared_ptr<VLMediaItemAttributes> copy() const;

    QString className() const override { return ClassName; }
    // "thumbnailURL", "imageUpload".
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static std::shared_ptr<VLMediaItemAttributes> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();

private:
    QUrl m_thumbnailURL;
};
