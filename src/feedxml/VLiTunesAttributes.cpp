/*
 * Holds the podcast values of a feed or an episode and carries them between the editor, the feed
 * XML, the property list and the keyed archive. Edits go through setters that hand changeValue or
 * registerUndo an inverse and then report the change; decoding and copying write the fields
 * directly. The artwork has two sources, a stored address and an optional upload record for a
 * local file, and the image getters work out their answers from both. Whatever swaps the record
 * goes through storeImageUpload, which keeps the record's back pointer right and drops the decoded
 * picture. Validation comes in two parts: the validate methods clean a text in place, and isValid
 * gathers errors without changing anything.
 */
#include "VLiTunesAttributes.h"

#include "feedxml/VLFeedNamespaces.h"
#include "model/VLCharacterSet.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "model/VLURLExtensions.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

#include <limits>

const QString VLiTunesAttributes::ErrorDomain = QStringLiteral("iTunes");
// One string with three uses: the observer key of the record, its property list key and its
// archive key.
const QString VLiTunesAttributes::ImageUploadKey = QStringLiteral("imageUpload");

namespace {

// This string and the next two, like SummaryKey, serve at once as change key, error key, archive
// key and XML element name. Changing one would stop both existing archives and existing feeds from
// being read.
const QString ITunesAuthorKey = QStringLiteral("author");
const QString SubtitleKey = QStringLiteral("subtitle");
const QString KeywordsKey = QStringLiteral("keywords");
// Not an element name, unlike the text keys: in XML the address is the href of an "image" element.
const QString ImageURLKey = QStringLiteral("imageURL");
const QString SummaryKey = QStringLiteral("summary");
const QString ExplicitFlagKey = QStringLiteral("explicitFlag");
const QString BlockFlagKey = QStringLiteral("blockFlag");
// Used for notifications only; the decoded picture is not stored in any form.
const QString CachedImageKey = QStringLiteral("cachedImage");

// Artwork larger than this in memory is not shown rather than risking the editor's memory; podcast
// artwork is at most 3000 pixels square (36 MB).
constexpr int ArtworkAllocationLimitMegabytes = 256;

// The text arrives in a variable, so Qt's translation tools can't find it here. Callers mark their
// literals with QT_TRANSLATE_NOOP in the same "VLiTunesAttributes" context, or the lookup finds no
// translation.
QString iTunesAttributesTr(const char *text)
{
    return QCoreApplication::translate("VLiTunesAttributes", text);
}

// Podcast directories take JPEG and PNG artwork, whichever spelling the extension has.
bool hasArtworkExtension(const QUrl &url)
{
    // Only the path is looked at, so a query doesn't hide the extension: "cover.PNG?size=2" gives
    // "png".
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    return extension == u"jpg" || extension == u"jpeg" || extension == u"png";
}

} // namespace

// Lower case and without the dot, so a caller must bring its extension to that form before
// comparing. The list is built on the first call and lives as long as the program, which keeps the
// returned reference valid.
const QStringList &VLiTunesAttributes::podcastFileExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("mp3"), QStringLiteral("mp4"), QStringLiteral("m4a"), QStringLiteral("m4b"),
        QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("pdf"), QStringLiteral("epub")};
    return extensions;
}

// Each of these is in podcastFileExtensions() too; an extension added here alone would be video
// without being a podcast file.
const QStringList &VLiTunesAttributes::videoFileExtensions()
{
    static const QStringList extensions = {QStringLiteral("mov"), QStringLiteral("mp4"),
                                           QStringLiteral("m4v")};
    return extensions;
}

// Until this has run there is no undo manager, and registerUndo does nothing.
void VLiTunesAttributes::init()
{
    VLLibraryObject::init();
    m_undoManager = VLLibraryManager::undoManager();
}

// Undoable setters

void VLiTunesAttributes::registerUndo(std::function<void(VLiTunesAttributes &)> inverse,
                                      const char *actionName)
{
    if (!m_undoManager)
        return;
    // The undo step holds the object weakly: a step left over after the object is gone does
    // nothing instead of keeping it alive or calling into freed memory.
    const std::weak_ptr<VLLibraryObject> weakSelf = weak_from_this();
    m_undoManager->registerUndo([weakSelf, inverse = std::move(inverse)] {
        // The cast holds because weak_from_this() was taken from a VLiTunesAttributes; only the
        // static type is the base class.
        if (const auto strong = weakSelf.lock())
            inverse(static_cast<VLiTunesAttributes &>(*strong));
    });
    // Without a name, the one the undo manager already has stays.
    if (actionName)
        m_undoManager->setActionName(QCoreApplication::translate("VLiTunesAttributes", actionName));
}

// The pattern of the value setters: changeValue gets the field, the new value, the setter itself,
// the undo name and the key, and valueDidChange follows only when it answers true.
void VLiTunesAttributes::setAuthor(const QString &author)
{
    if (changeValue<VLiTunesAttributes>(m_author, author, &VLiTunesAttributes::setAuthor,
                                        QT_TRANSLATE_NOOP("VLiTunesAttributes", "Set Podcast Author"),
                                        ITunesAuthorKey))
        valueDidChange();
}

void VLiTunesAttributes::setSubtitle(const QString &subtitle)
{
    if (changeValue<VLiTunesAttributes>(m_subtitle, subtitle, &VLiTunesAttributes::setSubtitle,
                                        QT_TRANSLATE_NOOP("VLiTunesAttributes", "Set Podcast Subtitle"),
                                        SubtitleKey))
        valueDidChange();
}

void VLiTunesAttributes::setSummary(const QString &summary)
{
    if (changeValue<VLiTunesAttributes>(m_summary, summary, &VLiTunesAttributes::setSummary,
                                        QT_TRANSLATE_NOOP("VLiTunesAttributes", "Set Podcast Summary"),
                                        SummaryKey))
        valueDidChange();
}

void VLiTunesAttributes::setKeywords(const QString &keywords)
{
    // An empty string is no value: "" over none is no change.
    if (changeValue<VLiTunesAttributes>(
            m_keywords, keywords.isEmpty() ? QString() : keywords, &VLiTunesAttributes::setKeywords,
            QT_TRANSLATE_NOOP("VLiTunesAttributes", "Set Podcast Keywords"), KeywordsKey))
        valueDidChange();
}

// Takes any number, but only Explicit and Clean reach the feed; writeToElement writes nothing for
// other values.
void VLiTunesAttributes::setExplicitFlag(qint32 explicitFlag)
{
    if (changeValue<VLiTunesAttributes>(m_explicitFlag, explicitFlag, &VLiTunesAttributes::setExplicitFlag,
                                        QT_TRANSLATE_NOOP("VLiTunesAttributes", "Set Podcast Advisory"),
                                        ExplicitFlagKey))
        valueDidChange();
}

void VLiTunesAttributes::setBlockFlag(bool blockFlag)
{
    if (changeValue<VLiTunesAttributes>(m_blockFlag, blockFlag, &VLiTunesAttributes::setBlockFlag,
                                        QT_TRANSLATE_NOOP("VLiTunesAttributes", "Set Podcast Block"),
                                        BlockFlagKey))
        valueDidChange();
}

// Artwork

QUrl VLiTunesAttributes::imageURL() const
{
    // A record with a local file wins over the stored address, so the editor shows the file itself
    // even when m_imageURL holds something else.
    if (isImageUpload())
        return QUrl::fromLocalFile(m_imageUpload->localFilename());
    return m_imageURL;
}

bool VLiTunesAttributes::isImageUpload() const
{
    // A record alone is not enough. One without a local filename leaves the stored address in
    // charge.
    return m_imageUpload && !m_imageUpload->localFilename().isEmpty();
}

bool VLiTunesAttributes::isOnlineImage() const
{
    // Asks the getter, so artwork with an upload record for a local file counts as local here,
    // whatever address the record has on the server.
    const QUrl url = imageURL();
    return !url.isEmpty() && !url.isLocalFile();
}

QUrl VLiTunesAttributes::onlineImageURL() const
{
    // A local file is answered by its record's server address, and by an empty URL when there is
    // no record, so a path on this computer is never returned.
    const QUrl url = imageURL();
    if (url.isLocalFile())
        return m_imageUpload ? m_imageUpload->fileURLOnServer() : QUrl();
    // The getter, not the stored address: an episode's getter already answers its record's server address.
    return url;
}

void VLiTunesAttributes::setImageURL(const QUrl &imageURL)
{
    // Compared with the stored address, not with imageURL(), which may be answering the record's
    // file instead.
    if (imageURL == m_imageURL)
        return;
    if (imageURL.isLocalFile()) {
        const auto upload = VLImageUpload::imageUploadForFile<VLiTunesImageUpload>(imageURL.toLocalFile());
        // Without a feed or its attributes the record keeps the server path it came with.
        if (const VLFeed *owner = feed(); owner && owner->feedAttributes())
            upload->setServerPath(owner->feedAttributes()->imagesPath());
        replaceImageUpload(upload);
    } else {
        // Runs even when there was no record, since this call also registers the undo step for the
        // address.
        replaceImageUpload(nullptr);
    }
    // Must follow replaceImageUpload, which saves the old address for undo and may overwrite
    // m_imageURL with the dropped record's server address.
    m_imageURL = imageURL;
    // The notification sent by replaceImageUpload came before the new address was stored, so
    // observers have to be told again.
    notifyImageChange(false);
    valueDidChange();
}

// Replaces the record but not the address, except that passing null turns the address into the old
// record's server address. The test is for the same record object, not for equal contents.
void VLiTunesAttributes::setImageUpload(const std::shared_ptr<VLiTunesImageUpload> &imageUpload)
{
    if (imageUpload == m_imageUpload)
        return;
    replaceImageUpload(imageUpload);
    valueDidChange();
}

void VLiTunesAttributes::replaceImageUpload(const std::shared_ptr<VLiTunesImageUpload> &imageUpload)
{
    // One inverse puts back address and record together, so undoing a new artwork file does not make yet
    // another record for the old one.
    registerUndo([url = m_imageURL,
                  upload = m_imageUpload](VLiTunesAttributes &self) { self.restoreImage(url, upload); },
                 QT_TRANSLATE_NOOP("VLiTunesAttributes", "Set Podcast Image"));
    // Dropping the record would otherwise lose the picture's place online, so its server address
    // becomes the stored one. This comes after the undo step has captured the old address, and
    // before the record is let go.
    if (!imageUpload && m_imageUpload)
        m_imageURL = m_imageUpload->fileURLOnServer();
    storeImageUpload(imageUpload);
    notifyImageChange(true);
    dataDidChange();
}

void VLiTunesAttributes::restoreImage(const QUrl &imageURL,
                                      const std::shared_ptr<VLiTunesImageUpload> &imageUpload)
{
    // Registers its own inverse before changing anything, so the step can be reversed in turn. It
    // goes around setImageURL and replaceImageUpload because they would make a new record or
    // rewrite the address, where here both must return exactly as saved.
    registerUndo([url = m_imageURL,
                  upload = m_imageUpload](VLiTunesAttributes &self) { self.restoreImage(url, upload); },
                 QT_TRANSLATE_NOOP("VLiTunesAttributes", "Set Podcast Image"));
    m_imageURL = imageURL;
    storeImageUpload(imageUpload);
    notifyImageChange(true);
    dataDidChange();
    valueDidChange();
}

// Swaps the record without undo or notification, which lets decoding and copying use it; callers
// that make an edit add those themselves.
void VLiTunesAttributes::storeImageUpload(const std::shared_ptr<VLiTunesImageUpload> &imageUpload)
{
    // The old record's back pointer is cleared only while it still names this object. If another
    // object has taken the record over, its claim must stay.
    if (m_imageUpload && m_imageUpload != imageUpload && m_imageUpload->iTunesAttributes() == this)
        m_imageUpload->setITunesAttributes(nullptr);
    m_imageUpload = imageUpload;
    if (m_imageUpload)
        m_imageUpload->setITunesAttributes(this);
    // The picture shown belongs to the record it was read from.
    m_cachedImage = QImage();
    // With the path forgotten, cachedImage() reads again even if the new record names the same
    // file.
    m_cachedImagePath.clear();
}

// The four keys after the record's belong to getters computed from address and record together, so
// a change of either may alter them all.
void VLiTunesAttributes::notifyImageChange(bool uploadChanged) const
{
    if (uploadChanged)
        notifyChange(ImageUploadKey);
    for (const char *key : {"imageURL", "isImageUpload", "isOnlineImage", "onlineImageURL"})
        notifyChange(QString::fromLatin1(key));
}

QImage VLiTunesAttributes::cachedImage() const
{
    // A picture already held is answered without looking at the disk, even if the file has changed
    // since.
    if (!m_cachedImage.isNull() || !isImageUpload())
        return m_cachedImage;
    const QString path = m_imageUpload->localFilename();
    // A path already tried is not read again, so a broken or oversized file costs one attempt
    // instead of one per call. A missing file is not remembered, and is read once it appears.
    if (path == m_cachedImagePath || !QFileInfo::exists(path))
        return m_cachedImage;
    m_cachedImagePath = path;
    QImageReader reader(path);
    // Qt takes this limit in megabytes and refuses to decode beyond it; read() then gives a null
    // image, which is answered like no artwork.
    reader.setAllocationLimit(ArtworkAllocationLimitMegabytes);
    m_cachedImage = reader.read();
    return m_cachedImage;
}

void VLiTunesAttributes::setCachedImage(const QImage &image)
{
    // A picture set here is answered by cachedImage() without reading the file, until
    // storeImageUpload clears it.
    m_cachedImage = image;
    notifyChange(CachedImageKey);
}

// Observers

qint64 VLiTunesAttributes::addChangeObserver(ChangeObserver observer)
{
    // The token is what removeChangeObserver needs, so the caller has to keep it.
    return m_observers.add(std::move(observer));
}

void VLiTunesAttributes::removeChangeObserver(qint64 token)
{
    m_observers.remove(token);
}

void VLiTunesAttributes::notifyChange(const QString &key) const
{
    m_observers.notify(key);
}

// Field cleaners

QString VLiTunesAttributes::singleLineText(const QString &text)
{
    return VLString::stringByRemovingControlAndIllegalCharacters(VLString::stringByRemovingNewlines(text));
}

// Cleans in place and always accepts, leaving the error untouched; length is judged later by
// isValid. A null text stays null, so "no value" is not turned into an empty one.
bool VLiTunesAttributes::validateAuthor(QString &author, VLError *)
{
    if (!author.isNull())
        author = singleLineText(author);
    return true;
}

bool VLiTunesAttributes::validateKeywords(QString &keywords, VLError *error)
{
    return validateAuthor(keywords, error);
}

bool VLiTunesAttributes::validateSubtitle(QString &subtitle, VLError *)
{
    // Line breaks are the text's own; only what no XML file can hold goes.
    if (!subtitle.isNull()) {
        // Built once and kept, since the set is the same for every text.
        static const VLCharacterSet removed = VLCharacterSet::nullAndIllegalCharacterSet();
        subtitle = VLString::stringByRemovingCharactersInSet(subtitle, removed);
    }
    return true;
}

bool VLiTunesAttributes::validateSummary(QString &summary, VLError *error)
{
    return validateSubtitle(summary, error);
}

// XML

void VLiTunesAttributes::writeToElement(VLXMLWriterElement &element) const
{
    using VLFeedNamespaces::iTunesPrefix;
    // Pairs of pointers, so the texts aren't copied. The order here is the order of the elements
    // in the feed.
    for (const auto &[name, value] :
         {std::pair{&ITunesAuthorKey, &m_author}, std::pair{&SubtitleKey, &m_subtitle},
          std::pair{&SummaryKey, &m_summary}, std::pair{&KeywordsKey, &m_keywords}}) {
        // Null and empty are treated alike: neither writes an element, so an empty text is simply
        // absent when the feed is read back.
        if (!value->isEmpty())
            element.addElementWithPrefix(iTunesPrefix, *name, *value);
    }
    if (!imageURL().isEmpty()) {
        // With a record the href is the file's address on the server, not the local path that
        // imageURL() may answer.
        const QUrl href = m_imageUpload ? m_imageUpload->fileURLOnServer() : m_imageURL;
        element.addElementWithPrefix(iTunesPrefix, QStringLiteral("image"))
            .setAttribute(QStringLiteral("href"), href.toString(QUrl::FullyEncoded));
    }
    // Written as "true" or "false", though reading also takes "yes" and "clean". With any other
    // value the element is left out.
    if (m_explicitFlag == Explicit)
        element.addElementWithPrefix(iTunesPrefix, QStringLiteral("explicit"), QStringLiteral("true"));
    else if (m_explicitFlag == Clean)
        element.addElementWithPrefix(iTunesPrefix, QStringLiteral("explicit"), QStringLiteral("false"));
}

// Takes one element already matched to its plain name; a name not handled below is ignored.
void VLiTunesAttributes::readElementWithName(const QString &name, const QString &value,
                                             const VLXMLElement &element)
{
    const auto is = [&value](const char *text) {
        return value.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
    };
    if (name == ITunesAuthorKey) {
        setAuthor(VLString::stringByRemovingNewlines(value));
    } else if (name == KeywordsKey) {
        setKeywords(VLString::stringByRemovingNewlines(value));
    } else if (name == SubtitleKey) {
        setSubtitle(value);
    } else if (name == SummaryKey) {
        setSummary(value);
    } else if (name == u"explicit") {
        // Letter case doesn't matter: "Yes" gives Explicit and "CLEAN" gives Clean. Anything else,
        // "no" and an empty value included, gives ExplicitNotSet.
        setExplicitFlag(is("yes") || is("true")      ? Explicit
                        : is("clean") || is("false") ? Clean
                                                     : ExplicitNotSet);
    } else if (name == u"block") {
        // An empty element counts as set; a value other than "yes", in any letter case, clears the
        // flag.
        setBlockFlag(value.isEmpty() || is("yes"));
    } else if (name == u"image" || name == u"link") {
        const QString href = element.attributeValue(QStringLiteral("href"));
        // Null and empty differ here: a null href leaves the address alone, while an empty one
        // replaces it with an empty URL.
        if (href.isNull())
            return;
        // Stored directly, as setImageURL would register an undo step and drop the upload record.
        // A record with a local file therefore stays and still decides what imageURL() answers.
        m_imageURL = QUrl(VLString::stringByRemovingNewlines(href));
        notifyImageChange(false);
    }
}

// Validation

VLError VLiTunesAttributes::validationError(const QString &description, const QString &failureReason)
{
    return VLError::withDescription(ErrorDomain, InvalidValueError, description, failureReason);
}

VLError VLiTunesAttributes::tooLongError(const QString &description, const QString &failureReasonFormat,
                                         qsizetype limit, qsizetype length)
{
    // The limit fills %1 and the length %2, so a translation may put them in either order.
    return validationError(description, failureReasonFormat.arg(limit).arg(length));
}

// Goes through all the checks without stopping at the first failure, so the caller gets the errors
// of several fields at once.
bool VLiTunesAttributes::isValid(VLValidationErrors &errors) const
{
    bool valid = true;
    const auto fail = [&](const QString &key, const VLError &error) {
        VLValidation::addError(errors, key, error);
        valid = false;
    };
    const auto checkLength = [&](const QString &key, const QString &value, qsizetype limit,
                                 const char *description, const char *failureReason) {
        // The limit itself is still allowed. QString counts UTF-16 units, so a character outside
        // the basic plane, such as most emoji, counts as two.
        if (value.size() > limit)
            fail(key, tooLongError(iTunesAttributesTr(description), iTunesAttributesTr(failureReason), limit,
                                   value.size()));
    };

    checkLength(ITunesAuthorKey, m_author, MaximumFieldLength,
                QT_TRANSLATE_NOOP("VLiTunesAttributes", "Podcast Author is too long."),
                QT_TRANSLATE_NOOP("VLiTunesAttributes",
                                  "The Podcast Author field can contain a maximum of %1 characters but the "
                                  "current length of this field is %2 characters."));
    checkLength(SubtitleKey, m_subtitle, MaximumFieldLength,
                QT_TRANSLATE_NOOP("VLiTunesAttributes", "Podcast Subtitle is too long."),
                QT_TRANSLATE_NOOP("VLiTunesAttributes",
                                  "The Podcast Subtitle field can contain a maximum of %1 characters but the "
                                  "current length of this field is %2 characters."));
    checkLength(SummaryKey, m_summary, MaximumSummaryLength,
                QT_TRANSLATE_NOOP("VLiTunesAttributes", "Podcast Summary is too long."),
                QT_TRANSLATE_NOOP("VLiTunesAttributes",
                                  "The Podcast Summary field can contain a maximum of %1 characters but the "
                                  "current length of this field is %2 characters."));
    checkLength(KeywordsKey, m_keywords, MaximumFieldLength,
                QT_TRANSLATE_NOOP("VLiTunesAttributes", "Podcast Keywords is too long."),
                QT_TRANSLATE_NOOP("VLiTunesAttributes",
                                  "The Podcast Keywords field can contain a maximum of %1 characters but the "
                                  "current length of this field is %2 characters."));

    // Artwork that is a local file is skipped here and judged by its upload record below.
    if (!m_imageURL.isEmpty() && isOnlineImage()) {
        const QUrl url = imageURL();
        if (!hasArtworkExtension(url))
            fail(ImageURLKey,
                 validationError(
                     iTunesAttributesTr(QT_TRANSLATE_NOOP("VLiTunesAttributes",
                                                          "Podcast Image is not a JPEG or PNG image.")),
                     iTunesAttributesTr(QT_TRANSLATE_NOOP(
                         "VLiTunesAttributes", "Enter the URL for an image ending in \".png\" or \".jpg\" or "
                                               "remove the contents of the Image field."))));
        // Looks at the stored address, where the other two checks use the getter's. QUrl keeps
        // schemes in lower case, so "HTTPS" passes as well.
        if (!m_imageURL.isLocalFile() && !m_imageURL.scheme().startsWith(QLatin1String("http")))
            fail(ImageURLKey,
                 validationError(
                     iTunesAttributesTr(QT_TRANSLATE_NOOP("VLiTunesAttributes",
                                                          "Podcast Artwork URL is not a http or https URL.")),
                     iTunesAttributesTr(
                         QT_TRANSLATE_NOOP("VLiTunesAttributes",
                                           "The Podcast Artwork URL must be a http:// or https:// URL."))));
        checkLength(
            ImageURLKey, url.toString(QUrl::FullyEncoded), MaximumFieldLength,
            QT_TRANSLATE_NOOP("VLiTunesAttributes", "Podcast Artwork URL is too long."),
            QT_TRANSLATE_NOOP("VLiTunesAttributes",
                              "The Podcast Image field can contain a maximum of %1 characters but the "
                              "current length of this field is %2 characters."));
    }
    if (m_imageUpload) {
        VLValidationErrors uploadErrors;
        // The record's errors come under its own keys, so the first is passed on under
        // ImageURLKey, the field the user sees. The isEmpty() test keeps cbegin() from being read
        // when there are none.
        if (!m_imageUpload->isValid(uploadErrors) && !uploadErrors.isEmpty())
            fail(ImageURLKey, uploadErrors.cbegin().value().value<VLError>());
    }
    // Two blanks without a comma suggest a list of words: "news tech music" fails, while "tech
    // news" passes as one phrase and "news, tech, music" has its commas.
    if (m_keywords.count(u' ') >= 2 && !m_keywords.contains(u','))
        fail(KeywordsKey,
             validationError(iTunesAttributesTr(QT_TRANSLATE_NOOP(
                                 "VLiTunesAttributes", "Podcast Keywords should be separated using commas.")),
                             iTunesAttributesTr(QT_TRANSLATE_NOOP("VLiTunesAttributes",
                                                                  "Use commas to separate keywords."))));
    return valid;
}

// Stored forms

const VLPropertyKeyTable &VLiTunesAttributes::propertyKeys() const
{
    // The text values and flags live in the feed file; only the upload record is the file's own.
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            VLPropertyKey{
                ImageUploadKey,
                VLValueType::Dictionary,
                [](const VLLibraryObject &object) {
                    const auto &upload = static_cast<const VLiTunesAttributes &>(object).m_imageUpload;
                    // No record is written as an explicit null, which takeImageUploadValues reads
                    // as an empty map and ignores.
                    return upload ? QVariant(upload->propertyListRepresentation()) : VLPropertyList::null();
                },
                [](VLLibraryObject &object, const QVariant &value) {
                    static_cast<VLiTunesAttributes &>(object).takeImageUploadValues(value.toMap());
                },
            },
        });
    return table;
}

void VLiTunesAttributes::takeImageUploadValues(const QVariantMap &dictionary)
{
    // Null (read as empty) leaves the record as it is.
    if (dictionary.isEmpty())
        return;
    // An existing record is updated in place, so pointers to it, such as those held by undo steps,
    // still lead to the current one. Only without a record is a new one made.
    if (m_imageUpload)
        m_imageUpload->setValuesFromPropertyListRepresentation(dictionary);
    else
        storeImageUpload(
            VLLibraryObject::initWithPropertyListRepresentation<VLiTunesImageUpload>(dictionary));
}

// Unlike the property list, the archive carries the texts and flags as well. The keys and value
// types must match those in decodeValues.
void VLiTunesAttributes::encodeWithCoder(VLKeyedArchiver &coder) const
{
    encodeLibraryObjectKeys(coder);
    coder.encodeString(ITunesAuthorKey, m_author);
    coder.encodeString(SubtitleKey, m_subtitle);
    coder.encodeString(KeywordsKey, m_keywords);
    coder.encodeURL(ImageURLKey, m_imageURL);
    coder.encodeString(SummaryKey, m_summary);
    coder.encodeInt64(ExplicitFlagKey, m_explicitFlag);
    coder.encodeBool(BlockFlagKey, m_blockFlag);
    coder.encodeObject(ImageUploadKey, m_imageUpload);
}

void VLiTunesAttributes::decodeValues(VLKeyedUnarchiver &coder)
{
    // Fields are filled directly, so decoding registers no undo step and notifies no observer.
    m_author = coder.decodeStringForKey(ITunesAuthorKey);
    m_subtitle = coder.decodeStringForKey(SubtitleKey);
    const QString keywords = coder.decodeStringForKey(KeywordsKey);
    // Keeps the rule of setKeywords that empty keywords are stored as null.
    m_keywords = keywords.isEmpty() ? QString() : keywords;
    m_imageURL = coder.decodeURLForKey(ImageURLKey);
    m_summary = coder.decodeStringForKey(SummaryKey);
    const qint64 explicitFlag = coder.decodeInt64ForKey(ExplicitFlagKey);
    // The archive holds 64 bits and the field 32. A value such as 2147483648 would not fit, so it
    // fails the decoding and leaves the flag as it was.
    if (explicitFlag < std::numeric_limits<qint32>::min() ||
        explicitFlag > std::numeric_limits<qint32>::max())
        coder.failWithReason(QStringLiteral("The explicit flag %1 is out of range.").arg(explicitFlag));
    else
        m_explicitFlag = qint32(explicitFlag);
    m_blockFlag = coder.decodeBoolForKey(BlockFlagKey);
    // Goes through storeImageUpload rather than a plain assignment so that the decoded record
    // points back to this object.
    storeImageUpload(
        coder.decodeObjectOfClassForKey<VLiTunesImageUpload>(ImageUploadKey, VLFeedItem::archivedClasses()));
}

void VLiTunesAttributes::copyValuesTo(VLiTunesAttributes &copy) const
{
    // Stored directly: filling a copy is no change anyone could undo.
    copy.m_author = m_author;
    copy.m_imageURL = m_imageURL;
    copy.m_subtitle = m_subtitle;
    copy.m_summary = m_summary;
    copy.m_keywords = m_keywords;
    copy.m_explicitFlag = m_explicitFlag;
    copy.m_blockFlag = m_blockFlag;
    // The copy gets a record of its own. A shared one has a single back pointer, which would move
    // to the copy and leave the original's record naming the wrong owner.
    copy.storeImageUpload(
        m_imageUpload ? std::dynamic_pointer_cast<VLiTunesImageUpload>(m_imageUpload->copy()) : nullptr);
}
