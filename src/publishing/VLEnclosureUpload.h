#pragma once

#include "publishing/VLFileUpload.h"

#include <QUrl>

class VLFeedItem;

// The upload record of an item's enclosure file. It takes the feed's enclosure server and folder as its
// defaults and writes its address on the server into the item's enclosure. Kept under "enclosureUpload"
// in the item's record, which saves it.
class VLEnclosureUpload : public VLFileUpload
{
public:
    static const QString ClassName;
    static const QString ItemGUIDKey;

    // A record for the file at the path, of the class its extension picks: VLMP3MediaFile,
    // VLiTunesMediaFile, VLMP4MediaFile, VLMOVMediaFile, in this order, else a plain VLEnclosureUpload.
    static std::shared_ptr<VLEnclosureUpload> enclosureUploadForFile(const QString &path);
    // A record for the file, linked to the item, with the feed's enclosures folder, the file's name made
    // fit for the web, marked for upload; the item's enclosure URL is then updated.
    static std::shared_ptr<VLEnclosureUpload> enclosureUploadForItem(const std::shared_ptr<VLFeedItem> &item,
                                                                     const QUrl &file);
    // The same record with the item's enclosure left as it is, for an edit that may still be cancelled.
    static std::shared_ptr<VLEnclosureUpload> newEnclosureUploadForItem(const std::shared_ptr<VLFeedItem> &item,
                                                                        const QUrl &file);
    // A record restored from its stored form, of the class the extension of its stored file picks (as
    // enclosureUploadForFile does), whatever class is asked.
    static std::shared_ptr<VLEnclosureUpload>
    initWithPropertyListRepresentation(const QVariantMap &dictionary);

    // The item whose enclosure this is (weakly held); setting it also takes a copy of its GUID.
    std::shared_ptr<VLFeedItem> feedItem() const { return m_feedItem.lock(); }
    void setFeedItem(const std::shared_ptr<VLFeedItem> &item);
    const QString &itemGUID() const { return m_itemGUID; }
    // What the file preview shows: the local file.
    QUrl previewItemURL() const { return localFileURL(); }
    void setItemGUID(const QString &itemGUID) { m_itemGUID = itemGUID; }

    // Undoable on the item's undo manager ("Set Upload Enclosure"), then stored and saved.
    void setUploadNextTime(bool uploadNextTime) override;
    // The item's undo manager when it has one, else the file upload's.
    VLUndoManager *undoManager() const override;
    // The record's server, else the feed's enclosures server, else the feed's server.
    std::shared_ptr<VLServer> actualServer() const override;
    // Undoable on undoManager ("Set Server"): stores the server, moves the file to the actual server's
    // default enclosures folder and updates the enclosure URL. The same server does nothing.
    void setServer(std::shared_ptr<VLServer> server) override;
    // The feed's enclosures path.
    QString defaultServerPath() const override;
    // The server's default enclosures folder.
    QString defaultPathForServer(const VLServer &server) const override;
    // A server chosen in the upload settings that is the feed's default for enclosures (its enclosures
    // server, else its server) becomes none, so the record keeps following the feed. Always YES.
    bool validateServer(std::shared_ptr<VLServer> &server, VLError *error) const;
    // The file upload's address, or the feed's link as its start without a server; then the PodTrac
    // prefix when the feed has it on, then the feed's redirect URL when it redirects enclosures.
    QUrl fileURLOnServer() const override;
    // With a server file name, sets the item's enclosure URL to fileURLOnServer; otherwise nothing.
    void updateEnclosureURL();

    // The same class, item and GUID as this record.
    std::shared_ptr<VLFileUpload> copy() const override { return copyAs<VLEnclosureUpload>(); }

    // "itemGUID" besides the file upload's keys.
    QString className() const override { return ClassName; }
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static void registerCodingClass();

protected:
    VLEnclosureUpload() = default;

    // A copy of the class T with this record's values, for the copy() of each class of the family.
    template <typename T> std::shared_ptr<VLFileUpload> copyAs() const
    {
        std::shared_ptr<T> upload = VLLibraryObject::create<T>();
        copyValuesTo(*upload);
        upload->m_feedItem = m_feedItem;
        upload->m_itemGUID = m_itemGUID;
        return upload;
    }

    const VLPropertyKeyTable &propertyKeys() const override;
    void decodeValues(VLKeyedUnarchiver &coder) override;
    std::shared_ptr<VLLibraryObject> owningRecord() const override;
    VLFeed *owningFeed() const override;

private:
    friend class VLLibraryObject;

    std::weak_ptr<VLFeedItem> m_feedItem;
    QString m_itemGUID;
};
