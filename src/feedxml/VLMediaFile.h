#pragma once

#include "publishing/VLEnclosureUpload.h"

#include <QImage>
#include <QVariantMap>

class VLMediaAsset;
class VLMediaExportJob;
class VLMediaFileExport;
class VLMediaFileSaveDelegate;

// An enclosure upload of an audio or video file whose kind the program knows; each format is a subclass,
// chosen by the file's extension when the record is made or restored. Besides the upload it holds the
// file's tags and artwork, read from the file on demand, edited with undo and written back into the file.
// Main thread only.
class VLMediaFile : public VLEnclosureUpload
{
public:
    static const QString ClassName;
    static const QString ErrorDomain;
    // Errors of the domain: the file could not be read, or could not be written.
    static constexpr qint64 ReadErrorCode = 10001;
    static constexpr qint64 WriteErrorCode = 10003;
    // The user default that makes the asset add up its packets' durations instead of trusting the container.
    static const QString PreferPreciseDurationKey;

    // The stored tags, as a format's reader fills them and its writer takes them.
    struct Tags
    {
        QString name;
        QString artist;
        QString album;
        QString comments;
        QString genre;
        qint64 year = 0;
        QImage artwork;
        bool artworkChanged = false;
    };

    ~VLMediaFile() override;

    // No file is a plain media file: only the format subclasses take files.
    static bool canInitWithFileOfType(const QString &extension);

    QString className() const override { return ClassName; }

    // --- What the format offers.
    virtual QString mimeType() const;
    virtual bool canEditTags() const { return true; }
    virtual bool canEditArtwork() const { return true; }
    virtual bool canSaveInBackground() const { return false; }
    // Writes the tags into the file on the spot; the base writes nothing and fails.
    virtual bool saveTags(VLError *error);

    // Reads the tags once; NO with "File does not exist." when no file is at the local path, or with the
    // format's error. The tags keep their values on failure.
    bool loadFile(VLError *error);
    bool isLoaded() const { return m_isLoaded; }
    bool hasUnsavedChanges() const { return m_tagsChanged || m_artworkChanged; }
    // The local file's size in bytes; 0 when it cannot be read.
    qint64 fileSize() const;
    // The container's facts (duration, metadata, chapters), opened on first use and kept; none without a
    // reachable local file.
    std::shared_ptr<VLMediaAsset> asset() const;

    // --- Background save: runs only when canSaveInBackground. The delegate (not owned) hears the start,
    // the progress and exactly one end; the file is replaced only by a complete new one.
    void saveInBackgroundWithDelegate(VLMediaFileSaveDelegate *delegate);
    // Stops the save under way, which then ends with the cancel call; after the end it does nothing.
    void cancelBackgroundSave();
    VLMediaFileSaveDelegate *saveDelegate() const { return m_saveDelegate; }
    void setSaveDelegate(VLMediaFileSaveDelegate *delegate) { m_saveDelegate = delegate; }

    // --- The tags. The text setters drop control and illegal characters; every setter compares first,
    // registers its undo step (without an action name) and sets tagsChanged.
    // The stored name, else the local file's name without folder and extension.
    QString name() const;
    void setName(const QString &name);
    const QString &storedName() const { return m_name; }
    const QString &artist() const { return m_artist; }
    void setArtist(const QString &artist);
    const QString &album() const { return m_album; }
    void setAlbum(const QString &album);
    const QString &comments() const { return m_comments; }
    void setComments(const QString &comments);
    const QString &genre() const { return m_genre; }
    void setGenre(const QString &genre);
    qint64 year() const { return m_year; }
    void setYear(qint64 year);
    // Compared by identity: the same picture object is no change. Also sets artworkChanged.
    const QImage &artwork() const { return m_artwork; }
    void setArtwork(const QImage &artwork);
    const QImage &image() const { return artwork(); }
    void setImage(const QImage &image) { setArtwork(image); }
    // "name", "artist", "album", "comments", "year", "genre", "artwork"; absent values left out.
    QVariantMap tagValues() const;
    void setTagValues(const QVariantMap &values);

    // Sets the tags a format read from the file through the setters; null texts and no artwork are skipped.
    void setTagsReadFromFile(const Tags &tags);
    // The tags as a save writes them: the name with its file-name fallback.
    Tags tagsToSave() const;

    bool tagsChanged() const { return m_tagsChanged; }
    void setTagsChanged(bool changed) { m_tagsChanged = changed; }
    bool artworkChanged() const { return m_artworkChanged; }
    void setArtworkChanged(bool changed) { m_artworkChanged = changed; }

protected:
    VLMediaFile() = default;

    // Reads the file's tags through the setters; the base reads nothing and fails.
    virtual bool readTags(VLError *error);
    // What a background or synchronous save runs on a worker thread: it writes the tags into the
    // temporary copy. Formats that cannot save in the background have none.
    using SaveWriter = std::function<bool(VLMediaExportJob &job, VLError *error)>;
    virtual SaveWriter makeSaveWriter() const { return {}; }
    // Runs the format's writer at once, in the calling thread, into a copy that then replaces the file.
    bool saveTagsThroughCopy(VLError *error);

    // The local file's real path, with symbolic links followed; empty when no file is there.
    QString resolvedLocalPath() const;

    // Whether a file with the extension is, by the MIME database, of the type or of one derived from it.
    // Letter case does not matter; an empty extension is of no type.
    static bool extensionConformsToMIMEType(const QString &extension, const QString &mimeType);
    // Registers a format subclass for keyed archives under its name, with the family's class chain.
    template <typename T> static void registerMediaFileClass(const QString &className)
    {
        registerUploadClass<T>({className, ClassName, VLEnclosureUpload::ClassName, VLFileUpload::ClassName,
                                QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")});
    }
    // A copy of the class T with the upload's values, the tags, the asset and isLoaded; no change flags.
    template <typename T> std::shared_ptr<VLFileUpload> copyMediaFileAs() const
    {
        std::shared_ptr<VLFileUpload> upload = copyAs<T>();
        copyTagsTo(static_cast<VLMediaFile &>(*upload));
        return upload;
    }

private:
    friend class VLMediaFileExport;

    void copyTagsTo(VLMediaFile &copy) const;
    template <typename V> void changeTag(V &field, const V &value, void (VLMediaFile::*setter)(const V &));
    // Called by the save under way when it ends, before the delegate hears of it.
    void backgroundSaveDidEnd() { m_export.reset(); }

    QString m_name;
    QString m_artist;
    QString m_album;
    QString m_comments;
    QString m_genre;
    qint64 m_year = 0;
    QImage m_artwork;
    bool m_isLoaded = false;
    bool m_tagsChanged = false;
    bool m_artworkChanged = false;
    mutable std::shared_ptr<VLMediaAsset> m_asset;
    VLMediaFileSaveDelegate *m_saveDelegate = nullptr;
    std::shared_ptr<VLMediaFileExport> m_export;
};
