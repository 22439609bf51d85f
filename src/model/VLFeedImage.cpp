/*
 * Holds a feed's channel image: reads it from and writes it to the feed's XML, applies edits with
 * undo, and validates it. The picture is either a plain address in m_url or an upload record in
 * m_imageUpload; url() prefers the record's local file, while the XML gets the record's server
 * address. The field setters register their inverse, store the value and save the feed. A local
 * file given to setUrl goes through setImageUpload, which also fills in title, size and link.
 * Copying and unarchiving use storeImageUpload instead, which just ties record and image together.
 */
#include "VLFeedImage.h"

#include "model/VLArchivedLibraryRecord.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "model/VLSetterEquality.h"
#include "model/VLURLExtensions.h"
#include "model/VLUndoableChange.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"
#include "publishing/VLFeedImageUpload.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>

#include <type_traits>

const QString VLFeedImage::ErrorDomain = QStringLiteral("Feed Image");

namespace {

// These keys name the XML elements and also the fields in validation errors and setNilValueForKey,
// so changing one changes the feed format too.
const QString URLKey = QStringLiteral("url");
const QString TitleKey = QStringLiteral("title");
const QString LinkKey = QStringLiteral("link");
const QString WidthKey = QStringLiteral("width");
const QString HeightKey = QStringLiteral("height");
const QString DescriptionKey = QStringLiteral("description");

// The context must match the one in the QT_TRANSLATE_NOOP marks below, or the marked texts find no
// translation.
QString tr(const char *text)
{
    return QCoreApplication::translate("VLFeedImage", text);
}

// Text that is not a whole number in range gives 0, which the writer treats as no size: " 88 "
// gives 88, "88px" and an empty text give 0. A minus sign is accepted, so the result can be
// negative.
qint64 integerFromText(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Whether feed readers can show a picture of the URL's file type. An extension the MIME database does not
// know (a script that serves the picture, say) tells nothing, so it passes; a known type must be PNG,
// JPEG or GIF.
bool hasDisplayableImageType(const QUrl &url)
{
    // Taking the path alone keeps a query out of the extension: "/logo.png?size=2" gives "png".
    const QString extension = QFileInfo(url.path()).suffix();
    if (extension.isEmpty())
        return true;
    // The fixed base name lets the extension alone decide, whatever the picture is called. One
    // extension can match several types, and one acceptable match is enough.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("image.") + extension);
    if (types.isEmpty())
        return true;
    for (const QMimeType &type : types) {
        for (const char *accepted : {"image/png", "image/jpeg", "image/gif"}) {
            if (type.inherits(QLatin1String(accepted)))
                return true;
        }
    }
    return false;
}

} // namespace

// Elements that are absent leave their field at its default. The new image has no feed yet, so the
// saves inside the setters do nothing while it is being filled.
std::shared_ptr<VLFeedImage> VLFeedImage::feedImageWithElement(const VLXMLElement &element)
{
    auto image = std::make_shared<VLFeedImage>();
    if (const VLXMLElement title = element.firstChildForName(TitleKey))
        image->setTitle(title.stringValue());
    if (const VLXMLElement url = element.firstChildForName(URLKey)) {
        const QUrl address = VLURLExtensions::URLFromFeedText(url.stringValue());
        if (!address.isEmpty())
            image->setUrl(address);
    }
    if (const VLXMLElement link = element.firstChildForName(LinkKey))
        image->setLink(VLURLExtensions::URLFromFeedText(link.stringValue()));
    if (const VLXMLElement description = element.firstChildForName(DescriptionKey))
        image->setDescriptionText(description.stringValue());
    if (const VLXMLElement width = element.firstChildForName(WidthKey))
        image->setWidth(integerFromText(width.stringValue()));
    if (const VLXMLElement height = element.firstChildForName(HeightKey))
        image->setHeight(integerFromText(height.stringValue()));
    return image;
}

// Address, title and link are written even when empty; sizes and description are left out when
// unset.
void VLFeedImage::writeToElement(VLXMLWriterElement &parent) const
{
    VLXMLWriterElement image = parent.addElementWithName(QStringLiteral("image"));
    // The feed file names the uploaded picture, never the local file.
    const QUrl url = m_imageUpload ? m_imageUpload->fileURLOnServer() : m_url;
    image.addElementWithName(URLKey, url.toString(QUrl::FullyEncoded));
    image.addElementWithName(TitleKey, m_title);
    image.addElementWithName(LinkKey, m_link.toString(QUrl::FullyEncoded));
    if (m_width > 0)
        image.addElementWithName(WidthKey, QString::number(m_width));
    if (m_height > 0)
        image.addElementWithName(HeightKey, QString::number(m_height));
    if (!m_descriptionText.isEmpty())
        image.addElementWithName(DescriptionKey, m_descriptionText);
}

// With a record that knows its local file, this is a file URL even if m_url holds a web address.
// The online, empty and validity checks all build on this answer.
QUrl VLFeedImage::url() const
{
    if (m_imageUpload) {
        const QString path = m_imageUpload->localFilename();
        if (!path.isEmpty())
            return QUrl::fromLocalFile(path);
    }
    return m_url;
}

VLUndoManager *VLFeedImage::undoManager() const
{
    return VLLibraryManager::undoManager();
}

// Stores a value and returns true if it differs from the field, so callers save the feed on real
// changes only. An equal value leaves no undo step behind.
template <typename V, typename Setter>
bool VLFeedImage::changeValue(V &field, const V &value, Setter setter, const char *actionName)
{
    bool same;
    if constexpr (std::is_arithmetic_v<V>)
        same = value == field;
    else
        same = VLSetterEquality::isSameValue(value, field);
    if (same)
        return false;
    // The old value is copied before the field is overwritten. Changing a width from 100 to 120
    // captures 100; undo then calls setWidth(100), which registers 120 as its own inverse.
    VLUndoableChange::registerInverse<VLFeedImage>(
        undoManager(), weak_from_this(), [setter, old = field](VLFeedImage &image) { (image.*setter)(old); },
        actionName, "VLFeedImage");
    field = value;
    return true;
}

void VLFeedImage::setUrl(const QUrl &url)
{
    // The comparison is with the stored m_url, not with url(), which may name the record's local
    // file instead.
    if (VLSetterEquality::isSameValue(url, m_url))
        return;
    const char *actionName = QT_TRANSLATE_NOOP("VLFeedImage", "Set Image URL");
    VLUndoableChange::registerInverse<VLFeedImage>(
        undoManager(), weak_from_this(), [old = m_url](VLFeedImage &image) { image.setUrl(old); }, actionName,
        "VLFeedImage");
    if (url.isLocalFile()) {
        const auto upload = VLImageUpload::imageUploadForFile<VLFeedImageUpload>(url.toLocalFile());
        setImageUpload(upload);
        if (m_feed && m_feed->feedAttributes())
            upload->setServerPath(m_feed->feedAttributes()->imagesPath());
        // Attaching named the step after its own setters; the user chose a picture.
        if (VLUndoManager *undo = undoManager())
            undo->setActionName(QCoreApplication::translate("VLFeedImage", actionName));
    } else if (m_imageUpload && url != m_imageUpload->fileURLOnServer()) {
        // An address equal to the record's own server address does not get here, so entering it
        // keeps the record attached.
        setImageUpload(nullptr);
    }
    // This has to follow the attaching or detaching above: detaching can write the old record's
    // server address into m_url, and the URL passed in must win.
    m_url = url;
    // setImageUpload has saved already, but before the server path and m_url had their final
    // values.
    saveFeed();
}

void VLFeedImage::setTitle(const QString &title)
{
    if (changeValue(m_title, title, &VLFeedImage::setTitle,
                    QT_TRANSLATE_NOOP("VLFeedImage", "Set Image Title")))
        saveFeed();
}

void VLFeedImage::setLink(const QUrl &link)
{
    if (changeValue(m_link, link, &VLFeedImage::setLink, QT_TRANSLATE_NOOP("VLFeedImage", "Set Image Link")))
        saveFeed();
}

// No range is enforced here; validateWidth and isValid judge the value.
void VLFeedImage::setWidth(qint64 width)
{
    if (changeValue(m_width, width, &VLFeedImage::setWidth,
                    QT_TRANSLATE_NOOP("VLFeedImage", "Set Image Width")))
        saveFeed();
}

void VLFeedImage::setHeight(qint64 height)
{
    if (changeValue(m_height, height, &VLFeedImage::setHeight,
                    QT_TRANSLATE_NOOP("VLFeedImage", "Set Image Height")))
        saveFeed();
}

void VLFeedImage::setDescriptionText(const QString &descriptionText)
{
    if (changeValue(m_descriptionText, descriptionText, &VLFeedImage::setDescriptionText,
                    QT_TRANSLATE_NOOP("VLFeedImage", "Set Image Description")))
        saveFeed();
}

// A number cannot be null, so a cleared size becomes 0, meaning unset. Other keys are ignored.
void VLFeedImage::setNilValueForKey(const QString &key)
{
    if (key == WidthKey)
        setWidth(0);
    else if (key == HeightKey)
        setHeight(0);
}

// Attaching overwrites title, size and link through their setters, which register undo steps. The
// change of record registers none here; setUrl registers its own before calling.
void VLFeedImage::setImageUpload(const std::shared_ptr<VLFeedImageUpload> &imageUpload)
{
    if (m_imageUpload == imageUpload)
        return;
    // Outside undo a detached image keeps pointing at the picture already on the server; an undone
    // "Set Image URL" puts back the URL it had itself.
    const VLUndoManager *undo = undoManager();
    // The server address must be read before storeImageUpload replaces the record.
    if (!imageUpload && m_imageUpload && !(undo && undo->isUndoing()))
        m_url = m_imageUpload->fileURLOnServer();
    storeImageUpload(imageUpload);
    if (imageUpload) {
        // The record scales the picture to fit the channel image's limits, so these values pass validation.
        const QSizeF size = imageUpload->generatedImageSize();
        // Without a feed, title and link become empty.
        setTitle(m_feed ? m_feed->title() : QString());
        // The cast drops fractions: 99.6 becomes 99.
        setWidth(qint64(size.width()));
        setHeight(qint64(size.height()));
        setLink(m_feed ? m_feed->link() : QUrl());
    }
    saveFeed();
}

// Keeps both directions of the link in step, without undo, saving or changes to other fields. The
// old record's back reference is cleared only if it still points here, so a record that has moved
// to another image keeps its new owner.
void VLFeedImage::storeImageUpload(const std::shared_ptr<VLFeedImageUpload> &imageUpload)
{
    if (m_imageUpload && m_imageUpload->feedImage().get() == this)
        m_imageUpload->setFeedImage(nullptr);
    m_imageUpload = imageUpload;
    if (m_imageUpload)
        m_imageUpload->setFeedImage(this);
}

// Passing null means that the caller learns nothing of a failed save.
void VLFeedImage::saveFeed() const
{
    if (m_feed)
        m_feed->saveData(nullptr);
}

bool VLFeedImage::isOnlineImage() const
{
    const QUrl address = url();
    return !address.isEmpty() && !address.isLocalFile();
}

// A local file without a record has no online address and gives an empty URL.
QUrl VLFeedImage::onlineImageURL() const
{
    const QUrl address = url();
    if (!address.isLocalFile())
        return address;
    return m_imageUpload ? m_imageUpload->fileURLOnServer() : QUrl();
}

bool VLFeedImage::isEmpty() const
{
    return url().isEmpty() && m_title.isEmpty() && m_link.isEmpty() && m_width == 0 && m_height == 0 &&
           m_descriptionText.isEmpty();
}

// Collects errors by field; errors may be null when only the verdict matters. The upload record is
// consulted last, and only if everything before it passed.
bool VLFeedImage::isValid(VLValidationErrors *errors) const
{
    bool valid = true;
    const auto fail = [&](const QString &key, const char *description, const QString &failureReason) {
        if (errors)
            VLValidation::addError(
                *errors, key,
                VLError::withDescription(ErrorDomain, InvalidImageError, tr(description), failureReason));
        valid = false;
    };

    const QUrl address = url();
    if (address.isEmpty())
        fail(URLKey, QT_TRANSLATE_NOOP("VLFeedImage", "Image URL is empty."),
             tr("Enter the URL of the image or remove the contents of the other image fields."));
    else if (!hasDisplayableImageType(address))
        fail(URLKey, QT_TRANSLATE_NOOP("VLFeedImage", "Image is not a valid type."),
             tr("The image should be a GIF, PNG or JPEG."));
    if (m_title.isEmpty())
        fail(TitleKey, QT_TRANSLATE_NOOP("VLFeedImage", "Image title is empty."),
             tr("Enter a descriptive title for the image. This will be used when the image cannot be seen or "
                "displayed."));
    // Without a feed the expected link is empty, and an empty link fails too, so an image with no
    // feed is never valid.
    const QUrl feedLink = m_feed ? m_feed->link() : QUrl();
    if (m_link.isEmpty() || m_link != feedLink)
        fail(LinkKey, QT_TRANSLATE_NOOP("VLFeedImage", "Image link should be the same as feed link."),
             VLLog::format(tr("Set the image link to \"%@\"."), {feedLink.toString()}));
    // Both sizes may be 0, but one alone is an error: height 50 with width 0 is reported at the
    // width. The limits are repeated as numbers in the message texts, which must change along with
    // the constants.
    if (m_height > 0 && m_width == 0)
        fail(WidthKey, QT_TRANSLATE_NOOP("VLFeedImage", "Image height is specified but width is not."),
             tr("Enter the width of the image or remove the height."));
    if (m_height > 0 && m_width != 0 && m_height > MaximumHeight)
        fail(HeightKey, QT_TRANSLATE_NOOP("VLFeedImage", "Image height is too large."),
             tr("The height should be 400 or less."));
    if (m_height != 0 && m_width > MaximumWidth) {
        fail(WidthKey, QT_TRANSLATE_NOOP("VLFeedImage", "Image width is too large."),
             tr("The width should be 144 or less."));
        return false;
    }
    // A missing height is reported ahead of an excessive width: 200 by 0 gives this error, while
    // 200 by 50 gives the one above.
    if (m_height == 0 && m_width > 0) {
        fail(HeightKey, QT_TRANSLATE_NOOP("VLFeedImage", "Image width is specified but height is not."),
             tr("Enter the height of the image or remove the width."));
        return false;
    }
    if (!valid || !m_imageUpload)
        return valid;

    // The record reports at most one error, which the windows show at the URL field.
    VLValidationErrors uploadErrors;
    if (m_imageUpload->isValid(uploadErrors))
        return true;
    if (errors && !uploadErrors.isEmpty())
        errors->insert(URLKey, uploadErrors.cbegin().value());
    return false;
}

namespace {

// Both ends are inclusive: with a maximum of 144, 0 and 144 pass while -1 and 145 fail. On success
// the error is left untouched.
bool validateSize(qint64 value, qint64 maximum, const char *description, VLError *error)
{
    if (value >= 0 && value <= maximum)
        return true;
    VLError::set(error, VLError::withDescription(VLFeedImage::ErrorDomain,
                                                 VLFeedImage::ImageSizeOutOfRangeError, tr(description)));
    return false;
}

} // namespace

// Judges the width alone; whether it fits together with the height is left to isValid.
bool VLFeedImage::validateWidth(qint64 width, VLError *error)
{
    return validateSize(width, MaximumWidth,
                        QT_TRANSLATE_NOOP("VLFeedImage", "Image width must be between 0 and 144."), error);
}

bool VLFeedImage::validateHeight(qint64 height, VLError *error)
{
    return validateSize(height, MaximumHeight,
                        QT_TRANSLATE_NOOP("VLFeedImage", "Image height must be between 0 and 400."), error);
}

std::shared_ptr<VLFeedImage> VLFeedImage::copy() const
{
    // The values are taken as they are: attaching the record through setImageUpload would replace title,
    // size and link with those of the copy's feed, and a copy has none yet.
    auto image = std::make_shared<VLFeedImage>();
    image->m_url = m_url;
    image->m_title = m_title;
    image->m_link = m_link;
    image->m_descriptionText = m_descriptionText;
    image->m_width = m_width;
    image->m_height = m_height;
    // The copy gets a record of its own, because a record refers back to a single image.
    if (m_imageUpload)
        image->storeImageUpload(std::static_pointer_cast<VLFeedImageUpload>(m_imageUpload->copy()));
    return image;
}

const QString VLFeedImage::ArchivedClassName = QStringLiteral("VLFeedImage");

VLCodingRegistry::Factory VLFeedImage::archivedLibraryFactory()
{
    return VLArchivedObject<VLFeedImage>::factoryWithMaker(ArchivedClassName, [](VLKeyedUnarchiver &coder) {
        auto image = std::make_shared<VLFeedImage>();
        // Linking the record directly keeps decoding from registering undo steps or replacing
        // title, size and link.
        image->storeImageUpload(coder.decodeObjectOfClassForKey<VLFeedImageUpload>(
            QStringLiteral("imageUpload"), VLFeedItem::archivedClasses()));
        return image;
    });
}
