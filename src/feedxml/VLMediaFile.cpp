/*
 * Holds the tags of a media file and carries them between memory, the file and the undo manager.
 * loadFile has the subclass read the tags, which may pass through the same setters as edits do,
 * and then clears the change flags; later edits raise them again. A save takes its values from
 * tagsToSave and runs through VLMediaFileExport, in the background or at once, with a writer the
 * subclass makes. The base class accepts no extension and neither reads nor saves tags.
 */
#include "VLMediaFile.h"

#include "feedxml/VLMediaAsset.h"
#include "feedxml/VLMediaFileExport.h"
#include "model/VLStringText.h"
#include "model/VLUndoableChange.h"
#include "platform/VLUserDefaults.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>

const QString VLMediaFile::ClassName = QStringLiteral("VLMediaFile");
const QString VLMediaFile::ErrorDomain = QStringLiteral("Media File");
const QString VLMediaFile::PreferPreciseDurationKey = QStringLiteral("VLMediaFilePreferPreciseDuration");

VLMediaFile::~VLMediaFile()
{
    // The save goes on without anyone to tell: it stops, and only cleans up after itself.
    if (m_export)
        m_export->abandon();
}

bool VLMediaFile::canInitWithFileOfType(const QString &extension)
{
    Q_UNUSED(extension);
    return false;
}

QString VLMediaFile::mimeType() const
{
    return QStringLiteral("application/octet-stream");
}

bool VLMediaFile::readTags(VLError *error)
{
    Q_UNUSED(error);
    return false;
}

bool VLMediaFile::saveTags(VLError *error)
{
    Q_UNUSED(error);
    return false;
}

bool VLMediaFile::loadFile(VLError *error)
{
    // A second call does not read again, so it cannot overwrite edits that are not saved yet.
    if (m_isLoaded)
        return true;
    if (!QFileInfo(localFilename()).isFile()) {
        VLError::set(error, VLError::withDescription(ErrorDomain, ReadErrorCode,
                                                     QCoreApplication::translate("VLMediaFile",
                                                                                 "File does not exist.")));
        return false;
    }
    // m_isLoaded stays false after a failure, so the next call tries again.
    if (!readTags(error))
        return false;
    // The setters used while reading raise these flags, though memory and file now agree. Without
    // the reset a freshly loaded file would count as edited.
    m_tagsChanged = false;
    m_artworkChanged = false;
    m_isLoaded = true;
    return true;
}

qint64 VLMediaFile::fileSize() const
{
    const QFileInfo info(localFilename());
    return info.isFile() ? info.size() : 0;
}

std::shared_ptr<VLMediaAsset> VLMediaFile::asset() const
{
    const QString path = localFilename();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    // The asset is made once and then shared, so its container is parsed once; a later change of
    // the preference does not affect it. The file check above still runs on each call, so a
    // vanished file gives null even when an asset is held.
    if (!m_asset) {
        m_asset = std::make_shared<VLMediaAsset>(
            path, VLUserDefaults::standardUserDefaults().boolForKey(PreferPreciseDurationKey));
    }
    return m_asset;
}

void VLMediaFile::saveInBackgroundWithDelegate(VLMediaFileSaveDelegate *delegate)
{
    // One save runs at a time: a request during another is ignored and the first delegate stays.
    if (!canSaveInBackground() || m_export)
        return;
    m_saveDelegate = delegate;
    m_export = VLMediaFileExport::start(*this, makeSaveWriter());
}

void VLMediaFile::cancelBackgroundSave()
{
    if (m_export)
        m_export->cancel();
}

bool VLMediaFile::saveTagsThroughCopy(VLError *error)
{
    if (!hasUnsavedChanges())
        return true;
    // On failure the flags stay set, so the changes still count as unsaved and a later call writes
    // them.
    if (!VLMediaFileExport::runSynchronously(resolvedLocalPath(), makeSaveWriter(), error))
        return false;
    m_tagsChanged = false;
    m_artworkChanged = false;
    return true;
}

QString VLMediaFile::name() const
{
    if (!m_name.isEmpty())
        return m_name;
    // Without a name the file name serves, minus its last suffix: "show.12.mp4" gives "show.12".
    // As tagsToSave uses this method, the fallback is also written into the file.
    return QFileInfo(localFilename()).completeBaseName();
}

template <typename V>
void VLMediaFile::changeTag(V &field, const V &value, void (VLMediaFile::*setter)(const V &))
{
    // The flag follows the result of changeValue, so a call that changes nothing does not make the
    // file look edited.
    if (VLUndoableChange::changeValue(*this, field, value, setter, nullptr))
        m_tagsChanged = true;
}

void VLMediaFile::setName(const QString &name)
{
    // The text is cleaned before it is handed on, so the field and later the file get the cleaned
    // form. The other text setters do the same.
    changeTag(m_name, VLString::stringByRemovingControlAndIllegalCharacters(name), &VLMediaFile::setName);
}

void VLMediaFile::setArtist(const QString &artist)
{
    changeTag(m_artist, VLString::stringByRemovingControlAndIllegalCharacters(artist),
              &VLMediaFile::setArtist);
}

void VLMediaFile::setAlbum(const QString &album)
{
    changeTag(m_album, VLString::stringByRemovingControlAndIllegalCharacters(album), &VLMediaFile::setAlbum);
}

void VLMediaFile::setComments(const QString &comments)
{
    changeTag(m_comments, VLString::stringByRemovingControlAndIllegalCharacters(comments),
              &VLMediaFile::setComments);
}

void VLMediaFile::setGenre(const QString &genre)
{
    changeTag(m_genre, VLString::stringByRemovingControlAndIllegalCharacters(genre), &VLMediaFile::setGenre);
}

void VLMediaFile::setYear(qint64 year)
{
    if (year == m_year)
        return;
    // The inverse holds the old year and calls this same setter: going from 2020 to 2021 registers
    // setYear(2020), and undoing that registers setYear(2021) for redo. An undo raises the flag as
    // well, since the file may hold the newer value. The weak reference keeps the undo entry from
    // prolonging this object's life.
    VLUndoableChange::registerInverse<VLMediaFile>(
        undoManager(), weak_from_this(), [old = m_year](VLMediaFile &file) { file.setYear(old); }, nullptr);
    m_year = year;
    m_tagsChanged = true;
}

void VLMediaFile::setArtwork(const QImage &artwork)
{
    // Compares identity, not pixels: copies of one QImage share a key, and two null images match,
    // but the same picture decoded twice counts as a change.
    if (artwork.cacheKey() == m_artwork.cacheKey())
        return;
    VLUndoableChange::registerInverse<VLMediaFile>(
        undoManager(), weak_from_this(), [old = m_artwork](VLMediaFile &file) { file.setArtwork(old); },
        nullptr);
    m_artwork = artwork;
    m_tagsChanged = true;
    // Kept apart from m_tagsChanged so that a save after a text edit can leave the covers alone
    // and not encode them again.
    m_artworkChanged = true;
}

QVariantMap VLMediaFile::tagValues() const
{
    QVariantMap values;
    const auto putText = [&values](const char *key, const QString &text) {
        // A null text was never set and is left out; an empty one is kept, so the two stay
        // distinct. m_name is used directly, so the file name fallback does not become a stored
        // name.
        if (!text.isNull())
            values.insert(QString::fromLatin1(key), text);
    };
    putText("name", m_name);
    putText("artist", m_artist);
    putText("album", m_album);
    putText("comments", m_comments);
    putText("genre", m_genre);
    values.insert(QStringLiteral("year"), m_year);
    if (!m_artwork.isNull())
        values.insert(QStringLiteral("artwork"), m_artwork);
    return values;
}

void VLMediaFile::setTagValues(const QVariantMap &values)
{
    // Keys that are absent leave their tags as they are and unknown keys are skipped. Going
    // through the setters gives each value its cleaning, undo entry and change flag.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() == QLatin1String("name"))
            setName(it.value().toString());
        else if (it.key() == QLatin1String("artist"))
            setArtist(it.value().toString());
        else if (it.key() == QLatin1String("album"))
            setAlbum(it.value().toString());
        else if (it.key() == QLatin1String("comments"))
            setComments(it.value().toString());
        else if (it.key() == QLatin1String("genre"))
            setGenre(it.value().toString());
        else if (it.key() == QLatin1String("year"))
            setYear(it.value().toLongLong());
        else if (it.key() == QLatin1String("artwork"))
            setArtwork(it.value().value<QImage>());
    }
}

// Takes over just what the file holds: a null text, a null picture or year 0 means the file has
// none, and the present value stays. As the setters raise the change flags, the caller has to
// clear them afterwards, as loadFile does.
void VLMediaFile::setTagsReadFromFile(const Tags &tags)
{
    if (!tags.name.isNull())
        setName(tags.name);
    if (!tags.artist.isNull())
        setArtist(tags.artist);
    if (!tags.album.isNull())
        setAlbum(tags.album);
    if (!tags.comments.isNull())
        setComments(tags.comments);
    if (!tags.genre.isNull())
        setGenre(tags.genre);
    if (tags.year != 0)
        setYear(tags.year);
    if (!tags.artwork.isNull())
        setArtwork(tags.artwork);
}

VLMediaFile::Tags VLMediaFile::tagsToSave() const
{
    // The values are given by position and must keep the order of the fields in Tags. The artwork
    // flag travels along because a writer cannot tell from the picture whether it changed.
    return Tags{name(), m_artist, m_album, m_comments, m_genre, m_year, m_artwork, m_artworkChanged};
}

QString VLMediaFile::resolvedLocalPath() const
{
    // Symbolic links are resolved, so a save works on the real file and not on the link. The
    // result is empty when the file does not exist.
    return QFileInfo(localFilename()).canonicalFilePath();
}

void VLMediaFile::copyTagsTo(VLMediaFile &copy) const
{
    // The fields are assigned directly, as the setters would register undo steps and raise change
    // flags on the copy. The asset is shared, so the container need not be parsed again.
    copy.m_name = m_name;
    copy.m_artist = m_artist;
    copy.m_album = m_album;
    copy.m_comments = m_comments;
    copy.m_genre = m_genre;
    copy.m_year = m_year;
    copy.m_artwork = m_artwork;
    copy.m_asset = m_asset;
    copy.m_isLoaded = m_isLoaded;
}

bool VLMediaFile::extensionConformsToMIMEType(const QString &extension, const QString &mimeType)
{
    if (extension.isEmpty())
        return false;
    // A look-up in the MIME database costs tens of microseconds, and rewriting a feed's enclosure URLs asks
    // it once per item for the same few extensions. The answers are kept; the table is emptied when it
    // grows large, as extensions come from addresses anyone can write. Callers may be on any thread.
    constexpr qsizetype MaximumRememberedAnswers = 256;
    static QMutex mutex;
    static QHash<std::pair<QString, QString>, bool> answers;
    const std::pair<QString, QString> question{extension, mimeType};
    {
        // The lock covers the table only, not the slow look-up below. Two threads may therefore
        // look up the same question at once, which does no harm as both store the same answer.
        const QMutexLocker locker(&mutex);
        const auto known = answers.constFind(question);
        if (known != answers.constEnd())
            return *known;
    }
    // Matching by extension needs just a name, so "mp4" is asked as "file.mp4" and no such file
    // has to exist. inherits also accepts types derived from the wanted one.
    const bool conforms =
        QMimeDatabase()
            .mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension)
            .inherits(mimeType);
    const QMutexLocker locker(&mutex);
    // Checked under the same lock as the insertion, so the table never holds more than 256
    // answers. Emptying it costs only repeated look-ups.
    if (answers.size() >= MaximumRememberedAnswers)
        answers.clear();
    answers.insert(question, conforms);
    return conforms;
}
