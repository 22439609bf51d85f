#pragma once

#include "publishing/VLImageUpload.h"

class VLiTunesAttributes;

// The upload record of podcast artwork, a channel's or an episode's, uploaded as PNG or JPEG. Saved with
// the iTunes attributes that hold it. Its limits are the user's settings, read at every use.
class VLiTunesImageUpload : public VLImageUpload
{
public:
    static const QString ClassName;
    // Boolean: artwork is adjusted at all only while this is on.
    static const QString AutoResizePodcastArtworkKey; // "VLAutoResizePodcastArtwork"
    // Integer: the side of the square artwork, in pixels.
    static const QString PodcastArtworkDimensionKey; // "VLPodcastArtworkDimension"
    // Integer: the size mode of a new artwork record.
    static const QString PodcastDefaultImageSizeModeKey; // "VLPodcastDefaultImageSizeMode"

    // The iTunes attributes that hold the record (weakly held); their undo manager is the record's own.
    VLiTunesAttributes *iTunesAttributes() const;
    void setITunesAttributes(VLiTunesAttributes *attributes);

    QStringList acceptableFileTypes() const override;
    // A server chosen in the upload settings that is the feed's default for pictures (its images server,
    // else its server) becomes none, so the record keeps following the feed. Always YES.
    bool validateServer(std::shared_ptr<VLServer> &server, VLError *error) const;
    // The artwork dimension setting as width and height, whatever is stored.
    QSizeF maxImageSize() const override;
    // Never while automatic resizing is off. Otherwise as for any picture, and in crop mode also when the
    // picture is not square.
    bool imageNeedsAdjustment() const override;

    // The same iTunes attributes as this record.
    std::shared_ptr<VLFileUpload> copy() const override;

    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLiTunesImageUpload() = default;

    // The size mode of the setting.
    void init() override;
    const char *imageSizeModeActionName() const override;
    VLUndoManager *ownUndoManager() const override;
    // The item's record for an episode's artwork (item attributes save nothing themselves), else the
    // channel's iTunes attributes.
    std::shared_ptr<VLLibraryObject> owningRecord() const override;
    VLFeed *owningFeed() const override;
    QString serverFilenameForURL() const override;

private:
    friend class VLLibraryObject;

    std::weak_ptr<VLLibraryObject> m_iTunesAttributes;
};
