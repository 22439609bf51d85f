/*
 * Holds an item's media address, byte size and MIME type and carries them between RSS elements,
 * keyed archives, template defaults and the windows. Parsing, copying and template defaults go
 * through the three setters, and so through VLUndoableChange, whereas decoding an archive writes
 * the fields directly. Rules that depend on the feed, in isValid and validateUrl, are reached
 * through the weak item pointer and then the item's feed, and both methods cope with either being
 * absent. The podcast type tests look at the URL's extension, not at the MIME type.
 */
#include "VLItemEnclosure.h"

#include "feedxml/VLMediaFile.h"
#include "feedxml/VLiTunesAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLStringText.h"
#include "model/VLTemplateKeyTable.h"
#include "model/VLURLRedirects.h"
#include "model/VLUndoableChange.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLLog.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QCoreApplication>
#include <QLocale>

#include <limits>

const QString VLItemEnclosure::ClassName = QStringLiteral("VLItemEnclosure");
const QString VLItemEnclosure::ErrorDomain = QStringLiteral("Item Enclosure");

namespace {

// These names serve at once as XML attributes, archive keys, template keys and, for url and type,
// validation keys, so changing one changes what is read from and written to files.
const QString EnclosureURLKey = QStringLiteral("url");
const QString TypeKey = QStringLiteral("type");
const QString LengthKey = QStringLiteral("length");

// The context here must match the one in the QT_TRANSLATE_NOOP marks of the messages, or their
// translations are not found.
QString itemEnclosureTr(const char *text)
{
    return QCoreApplication::translate("VLItemEnclosure", text);
}

// The last path component of the text taken as a path, as the windows name a file by its URL: a trailing
// "/" is no component of its own.
QString lastPathComponent(const QString &path)
{
    // For "/media/a.mp3/" the size is 13 and end moves to 12; the last slash before it is at 6, so
    // the five characters from 7 on, "a.mp3", are the name.
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == u'/')
        --end;
    // Without a slash this is -1, and the whole text becomes the component.
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QString withoutPercentEscapes(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

std::shared_ptr<VLItemEnclosure> VLItemEnclosure::enclosureWithElement(const VLXMLElement &element)
{
    auto enclosure = std::make_shared<VLItemEnclosure>();
    const QString urlText = element.attributeValue(EnclosureURLKey);
    // Strict parsing rejects malformed text, where the default mode would try to repair it;
    // rejected text leaves the URL empty.
    const QUrl url(urlText, QUrl::StrictMode);
    if (!urlText.isEmpty() && url.isValid())
        enclosure->setURL(url);
    bool ok = false;
    // Surrounding blanks are accepted, so " 2048 " gives 2048, but "12 KB" is no number and gives
    // 0.
    const quint64 length = element.attributeValue(LengthKey).trimmed().toULongLong(&ok);
    enclosure->setLength(ok ? length : 0);
    enclosure->setType(element.attributeValue(TypeKey));
    return enclosure;
}

void VLItemEnclosure::writeToElement(VLXMLWriterElement &parent) const
{
    VLXMLWriterElement enclosure = parent.addElementWithName(QStringLiteral("enclosure"));
    // The fully encoded form keeps characters outside ASCII as percent escapes in the feed.
    enclosure.setAttribute(EnclosureURLKey, m_url.toString(QUrl::FullyEncoded));
    enclosure.setAttribute(LengthKey, QString::number(m_length));
    enclosure.setAttribute(TypeKey, m_type);
    writeExtraAttributes(enclosure);
}

void VLItemEnclosure::writeExtraAttributes(VLXMLWriterElement &) const {}

void VLItemEnclosure::itemValueDidChange() const
{
    // With no item set, or the item already destroyed, the change is reported to no one.
    if (const std::shared_ptr<VLFeedItem> item = m_feedItem.lock())
        item->itemValuesDidChange();
}

void VLItemEnclosure::setURL(const QUrl &url)
{
    // The setters differ only in the field, the setter handed over and the action name. That name
    // is marked under the context "VLItemAttributes", not under the one itemEnclosureTr uses.
    VLUndoableChange::changeValue(*this, m_url, url, &VLItemEnclosure::setURL,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Enclosure URL"));
}

void VLItemEnclosure::setType(const QString &type)
{
    VLUndoableChange::changeValue(*this, m_type, type, &VLItemEnclosure::setType,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Enclosure Type"));
}

void VLItemEnclosure::setLength(quint64 length)
{
    VLUndoableChange::changeValue(*this, m_length, length, &VLItemEnclosure::setLength,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Enclosure Length"));
}

void VLItemEnclosure::setNilValueForKey(const QString &key)
{
    // Going through the setter makes clearing the field as undoable as typing a number.
    if (key == LengthKey)
        setLength(0);
}

bool VLItemEnclosure::isEmpty() const
{
    // One filled field is enough to count as not empty: a type alone makes urlFilename answer "No
    // URL Specified" rather than nothing.
    return m_url.isEmpty() && m_length == 0 && m_type.isEmpty();
}

// Judges the URL and the type independently, so one call can report both. It does not ask isEmpty:
// an empty enclosure fails on both counts, and a caller for whom no enclosure is fine has to test
// that first. A length of 0 is no error.
bool VLItemEnclosure::isValid(VLValidationErrors *errors) const
{
    bool valid = true;
    const auto fail = [&](const QString &key, const char *description, const char *failureReason) {
        if (errors)
            VLValidation::addError(*errors, key,
                                   VLError::withDescription(ErrorDomain, InvalidEnclosureError,
                                                            itemEnclosureTr(description),
                                                            itemEnclosureTr(failureReason)));
        // Set even when no error list was passed, since the answer must not depend on it.
        valid = false;
    };

    // Without an item the enclosure counts as neither an appcast's nor allowed https.
    const std::shared_ptr<VLFeedItem> item = feedItem();
    const std::shared_ptr<VLFeed> feed = item ? item->feed() : nullptr;
    const bool isAppcast = feed && feed->useSparkleExtension();
    const bool allowsHTTPS =
        feed && feed->feedAttributes() && feed->feedAttributes()->allowHTTPSEnclosureURLs();
    // QUrl keeps the scheme in lower case, so an address typed with "HTTP" matches too.
    const QString scheme = m_url.scheme();
    // The order of the branches matters. "ftp" in an appcast passes them all without an error, but
    // once https is allowed it fails in the third. "https" in a plain feed without that permission
    // falls through to the last and fails there.
    if (m_url.isEmpty()) {
        fail(EnclosureURLKey, QT_TRANSLATE_NOOP("VLItemEnclosure", "Enclosure URL not specified."),
             QT_TRANSLATE_NOOP(
                 "VLItemEnclosure",
                 "Enter an enclosure URL or remove the contents of the other enclosure fields."));
    } else if (scheme == QLatin1String("http")) {
        // Every feed takes http.
    } else if (allowsHTTPS) {
        if (scheme != QLatin1String("https"))
            fail(EnclosureURLKey,
                 QT_TRANSLATE_NOOP("VLItemEnclosure", "Enclosure URL scheme is not http or https."),
                 QT_TRANSLATE_NOOP("VLItemEnclosure",
                                   "Enter a http:// or https:// enclosure URL or remove the "
                                   "contents of the other enclosure fields."));
    } else if (!isAppcast) {
        // An appcast may name its release by any scheme unless https was explicitly allowed.
        fail(EnclosureURLKey, QT_TRANSLATE_NOOP("VLItemEnclosure", "Enclosure URL scheme is not http."),
             QT_TRANSLATE_NOOP(
                 "VLItemEnclosure",
                 "Enter a http:// enclosure URL or remove the contents of the other enclosure fields."));
    }

    if (m_type.isEmpty()) {
        fail(TypeKey, QT_TRANSLATE_NOOP("VLItemEnclosure", "Enclosure Type not specified."),
             QT_TRANSLATE_NOOP(
                 "VLItemEnclosure",
                 "Enter the MIME type of the enclosure. Click on the action menu next to the URL field "
                 "to retrieve this information from the server or a file on disk."));
    } else {
        // "audio/mpeg" has its slash at 5 of 10 characters and passes. "audio" (-1), "/mpeg" (0),
        // "audio/" (last character) and "a/b/c" (two slashes) all fail.
        const qsizetype slash = m_type.indexOf(u'/');
        if (slash <= 0 || slash == m_type.size() - 1 ||
            VLString::numberOfOccurencesOfString(m_type, QStringLiteral("/")) >= 2)
            fail(TypeKey, QT_TRANSLATE_NOOP("VLItemEnclosure", "Invalid Enclosure Type specified."),
                 QT_TRANSLATE_NOOP(
                     "VLItemEnclosure",
                     "Enter a valid MIME type for the enclosure. Click on the action menu next to the "
                     "URL field to to retrieve this information from the server or a file on disk."));
    }
    return valid;
}

// Changes the URL in place. The existing prefix is taken off before the current one is put on, so
// prefixes do not pile up when a field is validated repeatedly.
bool VLItemEnclosure::validateUrl(QUrl &url, VLError *) const
{
    if (url.isEmpty() || !VLURLRedirects::isPodTracURL(url))
        return true;
    const std::shared_ptr<VLFeedItem> item = feedItem();
    const std::shared_ptr<VLFeed> feed = item ? item->feed() : nullptr;
    if (!feed || !feed->feedAttributes()->enablePodTrac())
        return true;
    // An older prefix becomes the current one; an address the rules cannot rewrite stays as typed.
    const QUrl current =
        VLURLRedirects::URLWithPodTracRedirect(VLURLRedirects::URLWithoutPodTracRedirect(url));
    if (!current.isEmpty())
        url = current;
    return true;
}

QString VLItemEnclosure::urlFilename() const
{
    if (isEmpty())
        return {};
    if (m_url.isEmpty())
        return itemEnclosureTr("No URL Specified");
    // The name is cut out before unescaping, so an escaped slash does not split it: "a%2Fb.mp3"
    // shows as "a/b.mp3", not "b.mp3".
    return withoutPercentEscapes(lastPathComponent(m_url.toString(QUrl::FullyEncoded)));
}

QString VLItemEnclosure::formattedLength() const
{
    // The formatter takes a signed number; without this cap a length above the signed maximum
    // would turn negative in the cast.
    const quint64 largest = quint64(std::numeric_limits<qint64>::max());
    return QLocale().formattedDataSize(qint64(std::min(m_length, largest)), 1, QLocale::DataSizeSIFormat);
}

QString VLItemEnclosure::filenameAndLength() const
{
    if (isEmpty())
        return itemEnclosureTr("No Enclosure File");
    // The parts are filled in separately, so an enclosure with only a type still gets a text, the
    // missing-URL name with a size of zero.
    return VLLog::format(itemEnclosureTr("%@ (%@)"), {urlFilename(), formattedLength()});
}

QString VLItemEnclosure::URLStringToDisplay() const
{
    // Meant for reading only: once "%25" has become "%", the text need not parse back to the same
    // URL.
    return withoutPercentEscapes(m_url.toString(QUrl::FullyEncoded));
}

namespace {

// The lower-case extension of the URL's last path component, after its last "."; empty when there is none.
QString podcastExtension(const QUrl &url)
{
    const QString name = lastPathComponent(url.toString(QUrl::FullyEncoded));
    // Only the last dot counts: "Show.Final.MP3" gives "mp3", and a name ending in a dot gives an
    // empty extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// The extension is already lower case and the lookup is exact, so the lists must hold lower-case
// entries without a dot.
bool hasExtensionIn(const QUrl &url, const QStringList &extensions)
{
    const QString extension = podcastExtension(url);
    return !extension.isEmpty() && extensions.contains(extension);
}

} // namespace

bool VLItemEnclosure::isValidPodcastType() const
{
    return hasExtensionIn(m_url, VLiTunesAttributes::podcastFileExtensions());
}

bool VLItemEnclosure::isVideoPodcastType() const
{
    return hasExtensionIn(m_url, VLiTunesAttributes::videoFileExtensions());
}

bool VLItemEnclosure::isPDFPodcastType() const
{
    return hasExtensionIn(m_url, {QStringLiteral("pdf"), QStringLiteral("epub")});
}

std::shared_ptr<VLItemEnclosure> VLItemEnclosure::copy() const
{
    // The new object has no undo manager yet, so filling it through the setters leaves no undo
    // steps. A subclass overrides this to make its own class and can fill the base values with
    // copyValuesTo.
    auto copy = std::make_shared<VLItemEnclosure>();
    copyValuesTo(*copy);
    return copy;
}

void VLItemEnclosure::copyValuesTo(VLItemEnclosure &copy) const
{
    copy.setURL(m_url);
    copy.setType(m_type);
    copy.setLength(m_length);
}

void VLItemEnclosure::setValueForKey(const QString &key, const QVariant &value)
{
    using Table = VLTemplateKeyTable<VLItemEnclosure>;
    // Built on first use and shared by all enclosures; its entries are the setters, so a default
    // takes the same path as an edit.
    static const Table table{
        Table::key(EnclosureURLKey, &VLItemEnclosure::setURL),
        Table::key(TypeKey, &VLItemEnclosure::setType),
        Table::key(LengthKey, &VLItemEnclosure::setLength),
    };
    if (!table.setValueForKey(*this, key, value))
        Table::logUnknownKey(key);
}

void VLItemEnclosure::encodeWithCoder(VLKeyedArchiver &coder) const
{
    coder.encodeURL(EnclosureURLKey, m_url);
    coder.encodeString(TypeKey, m_type);
    // Stored signed; the unsigned value comes back bit for bit.
    coder.encodeInt64(LengthKey, qint64(m_length));
}

// Assigns the fields without the setters, so loading an archive is not an undoable change. Kept
// apart from initWithCoder so that a subclass can read these keys into its own object.
void VLItemEnclosure::decodeValues(VLKeyedUnarchiver &coder)
{
    m_url = coder.decodeURLForKey(EnclosureURLKey);
    m_type = coder.decodeStringForKey(TypeKey);
    // Undoes the signed cast of encodeWithCoder: a length of 2^64 - 1 is stored as -1 and becomes
    // 2^64 - 1 again.
    m_length = quint64(coder.decodeInt64ForKey(LengthKey));
}

std::shared_ptr<VLItemEnclosure> VLItemEnclosure::initWithCoder(VLKeyedUnarchiver &coder)
{
    auto enclosure = std::make_shared<VLItemEnclosure>();
    enclosure->decodeValues(coder);
    return enclosure;
}

void VLItemEnclosure::registerCodingClass()
{
    VLCodingRegistry::registerClass(ClassName, {ClassName, QStringLiteral("NSObject")},
                                    [](VLKeyedUnarchiver &coder) { return initWithCoder(coder); });
}

QString VLItemEnclosure::enclosureThumbnailIdentifier() const
{
    if (isEmpty())
        return {};
    const std::shared_ptr<VLFeedItem> item = feedItem();
    const std::shared_ptr<VLEnclosureUpload> upload = item ? item->itemAttributes()->enclosureUpload() : nullptr;
    if (!upload)
        return {};
    const auto mediaFile = std::dynamic_pointer_cast<VLMediaFile>(upload);
    // A media file with artwork is identified without looking at the disk; the existence test
    // below applies only to the other uploads and to media files without artwork.
    if (mediaFile && !mediaFile->artwork().isNull())
        return mediaFile->localFilename();
    const QUrl fileURL = upload->localFileURL();
    // A URL that is not a local file yields an empty path here, which does not exist, and so gives
    // no identifier.
    if (fileURL.isEmpty() || !QFileInfo::exists(fileURL.toLocalFile()))
        return {};
    return fileURL.toString(QUrl::FullyEncoded);
}
