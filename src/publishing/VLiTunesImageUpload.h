#pragma once

#include "publishing/VLImageUpload.h"

class VLiTunesAttributes;

// The upload record of podcast artwork, a channel's or an episode's, uploaded as PNG or JPEG. Saved with
// the iTunes attributes that hold it.
class VLiTunesImageUpload : public VLImageUpload
{
public:
    static const QString ClassName;

    // The iTunes attributes that hold the record (weakly held); their undo manager is the record's own.
    VLiTunesAttributes *iTunesAttributes() const;
    void setITunesAttributes(VLiTunesAttributes *attributes);

    QStringList acceptableFileTypes() const override;

    // The same iTunes attributes as this record.
    std::shared_ptr<VLFileUpload> copy() const override;

    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLiTunesImageUpload() = default;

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
