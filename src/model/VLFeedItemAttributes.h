#pragma once

#include "model/VLLibraryObject.h"
#include "platform/VLCoding.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class VLEnclosureUpload;
class VLFeed;
class VLFeedItem;
class VLMediaThumbnailImageUpload;
class VLiTunesImageUpload;

// Posted (sender: the item's enclosure) when the record's enclosure upload is replaced.
inline const QString VLItemEnclosureUploadDidChangeNotification =
    QStringLiteral("VLItemEnclosureUploadDidChangeNotification");

// The library's record of one item: what the RSS file cannot carry. The item's GUID, the upload records of
// its enclosure, media thumbnail and episode image, when it was last edited and published, its publication
// status and the editor text format of its description (with the Markdown source while that is Markdown).
// Stored as "Item Attributes/<libraryObjectIdentifier>.vlitem" in the feed's library folder while its item
// belongs to a loaded feed; travels inside draft archives otherwise. A record presents no file of its own:
// its feed presents the folder and hands a record file's outside change to the record with the file's
// identifier. Main thread only.
class VLFeedItemAttributes : public VLLibraryObject, public VLCoding
{
public:
    // "VLFeedItemAttributes", the class name in keyed archives.
    static const QString ClassName;
    // "Item Attributes", the folder of record files in the feed's library folder, and their extension.
    static const QString FolderName;
    static const QString FileExtension; // "vlitem"

    enum ItemStatus : quint64 {
        PublishedStatus = 0,
        NeedsPublishingStatus = 1,
        ScheduledStatus = 2,
        DraftStatus = 3,
    };

    // The item the record belongs to (weakly held). Binding sets the GUID, hands the enclosure upload the
    // item, the thumbnail upload the item's Media RSS attributes and the item's iTunes attributes the
    // record's episode image upload.
    std::shared_ptr<VLFeedItem> item() const { return m_item.lock(); }
    void setItem(const std::shared_ptr<VLFeedItem> &item);

    // Change-tracked (stored when different, then dataDidChange); not undoable.
    const QString &itemGUID() const { return m_itemGUID; }
    void setItemGUID(const QString &itemGUID);
    const QDateTime &lastEdited() const { return m_lastEdited; }
    void setLastEdited(const QDateTime &date);
    const QDateTime &lastPublished() const { return m_lastPublished; }
    void setLastPublished(const QDateTime &date);
    const QString &originalMarkdownText() const { return m_originalMarkdownText; }
    void setOriginalMarkdownText(const QString &text);

    // Undoable on the item's undo manager ("Set Enclosure Upload", "Set Media Thumbnail").
    const std::shared_ptr<VLEnclosureUpload> &enclosureUpload() const { return m_enclosureUpload; }
    void setEnclosureUpload(const std::shared_ptr<VLEnclosureUpload> &upload);
    const std::shared_ptr<VLMediaThumbnailImageUpload> &mediaThumbnailUpload() const
    {
        return m_mediaThumbnailUpload;
    }
    void setMediaThumbnailUpload(const std::shared_ptr<VLMediaThumbnailImageUpload> &upload);
    // The episode image upload as read from the record's file or copied; stored only. Once the record is
    // bound, the item's iTunes attributes hold the episode image, and the stored forms carry theirs.
    const std::shared_ptr<VLiTunesImageUpload> &iTunesImageUpload() const { return m_iTunesImageUpload; }
    void setITunesImageUpload(const std::shared_ptr<VLiTunesImageUpload> &upload);

    // The status computed afresh (and stored when it changed) while the feed is loaded; the stored one
    // otherwise; 3 without storing while the feed holds a draft of the item.
    quint64 itemStatus();
    quint64 storedItemStatus() const { return m_itemStatus; }
    void setItemStatus(quint64 status) { m_itemStatus = status; }

    // The stored format (9999: the feed's applies); undoable ("Text Format").
    quint64 editorTextFormat() const { return m_editorTextFormat; }
    void setEditorTextFormat(quint64 format);
    quint64 effectiveEditorTextFormat() const;
    void setEffectiveEditorTextFormat(quint64 format);

    // A copy with the same identifier (so it maps to the same file), copies of the uploads, no item.
    std::shared_ptr<VLFeedItemAttributes> copy() const;

    // Only records of items listed in a loaded feed that is not being updated are written.
    bool shouldSaveInLibrary() const override;
    // "Item Attributes/<identifier>.vlitem" in the item's feed's library folder; none without a feed or with
    // an identifier that is not a UUID string.
    QUrl libraryFileURL() const override;
    // The record's file in that feed's library folder, whether or not an item of the feed holds the record
    // (the file of a record whose item is gone).
    QUrl fileURLInFeed(const VLFeed &feed) const;

    QVariantMap propertyListRepresentation() const override;
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

    QString className() const override { return ClassName; }
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static void registerCodingClass();

protected:
    VLFeedItemAttributes() = default;

    void init() override;
    bool presentsOwnFile() const override { return false; }
    void decodeValues(VLKeyedUnarchiver &coder) override;
    const VLPropertyKeyTable &propertyKeys() const override;

private:
    friend class VLLibraryObject;

    // Registers the inverse on the item's undo manager (none: no undo) and names the action.
    void registerUndo(std::function<void(VLFeedItemAttributes &)> inverse, const char *actionName);
    // The effective format of the item's feed; the user default without a feed.
    quint64 feedEditorTextFormat() const;
    // The episode image upload of the item's iTunes attributes; the record's own without an item.
    std::shared_ptr<VLiTunesImageUpload> episodeImageUpload() const;
    // Sets the record's own and, when bound, the item's.
    void setEpisodeImageUpload(const std::shared_ptr<VLiTunesImageUpload> &upload);

    std::weak_ptr<VLFeedItem> m_item;
    QString m_itemGUID;
    std::shared_ptr<VLEnclosureUpload> m_enclosureUpload;
    std::shared_ptr<VLMediaThumbnailImageUpload> m_mediaThumbnailUpload;
    std::shared_ptr<VLiTunesImageUpload> m_iTunesImageUpload;
    QDateTime m_lastEdited;
    QDateTime m_lastPublished;
    quint64 m_itemStatus = PublishedStatus;
    quint64 m_editorTextFormat = 9999;
    QString m_originalMarkdownText;
};
