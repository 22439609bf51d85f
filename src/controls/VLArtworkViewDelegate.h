#pragma once

#include <QUrl>

#include <optional>

class VLArtworkView;

// What an artwork well tells the pane that owns it. Every call is optional: the defaults do nothing, and
// the two questions answer no opinion, which leaves the decision to the well.
class VLArtworkViewDelegate
{
public:
    virtual ~VLArtworkViewDelegate() = default;

    // A double click, editable or not.
    virtual void artworkViewDoubleClicked(VLArtworkView *) {}
    // Image data without a file was dropped.
    virtual void artworkViewDidUpdateImage(VLArtworkView *) {}
    // Image files were dropped; the first file.
    virtual void artworkViewDidUpdateImageWithFileAtURL(VLArtworkView *, const QUrl &) {}
    // Whether Cut and Delete are enabled.
    virtual std::optional<bool> artworkViewCanCutImage(VLArtworkView *) { return std::nullopt; }
    virtual std::optional<bool> artworkViewCanDeleteImage(VLArtworkView *) { return std::nullopt; }
};
