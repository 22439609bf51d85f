#pragma once

#include "VLArtworkViewDelegate.h"

#include <QImage>
#include <QString>

class VLUploadImageView;

// What an upload image well tells the pane that owns it, beside the artwork well's notices. Every call is
// optional.
class VLUploadImageViewDelegate : public VLArtworkViewDelegate
{
public:
    // Files were dropped; the first file's path. The pane records it as the new address.
    virtual void uploadImageViewDidAcceptFile(VLUploadImageView *, const QString & /*path*/) {}
    // The picture was deleted or cut; the address is cleared.
    virtual void uploadImageViewDidRemoveImage(VLUploadImageView *) {}
    // The address was loaded; the picture as shown (after fitting).
    virtual void uploadImageViewDidLoadImage(VLUploadImageView *, const QImage &) {}
    virtual void uploadImageViewDidFailToLoadImage(VLUploadImageView *) {}
};
