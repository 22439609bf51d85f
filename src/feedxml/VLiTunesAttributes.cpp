#include "VLiTunesAttributes.h"

#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLPropertyList.h"
#include "publishing/VLiTunesImageUpload.h"

#include <limits>

const QString VLiTunesAttributes::ImageUploadKey = QStringLiteral("imageUpload");

namespace {

const QString ITunesAuthorKey = QStringLiteral("author");
const QString SubtitleKey = QStringLiteral("subtitle");
const QString KeywordsKey = QStringLiteral("keywords");
const QString ImageURLKey = QStringLiteral("imageURL");
const QString SummaryKey = QStringLiteral("summary");
const QString ExplicitFlagKey = QStringLiteral("explicitFlag");
const QString BlockFlagKey = QStringLiteral("blockFlag");

} // namespace

const QStringList &VLiTunesAttributes::podcastFileExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("mp3"), QStringLiteral("mp4"), QStringLiteral("m4a"), QStringLiteral("m4b"),
        QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("pdf"), QStringLiteral("epub")};
    return extensions;
}

const QStringList &VLiTunesAttributes::videoFileExtensions()
{
    static const QStringList extensions = {QStringLiteral("mov"), QStringLiteral("mp4"),
                                           QStringLiteral("m4v")};
    return extensions;
}

void VLiTunesAttributes::init()
{
    VLLibraryObject::init();
    m_undoManager = VLLibraryManager::undoManager();
}

void VLiTunesAttributes::setKeywords(const QString &keywords)
{
    m_keywords = keywords.isEmpty() ? QString() : keywords;
}

void VLiTunesAttributes::setImageUpload(const std::shared_ptr<VLiTunesImageUpload> &imageUpload)
{
    m_imageUpload = imageUpload;
    if (m_imageUpload)
        m_imageUpload->setITunesAttributes(this);
}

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
    if (m_imageUpload)
        m_imageUpload->setValuesFromPropertyListRepresentation(dictionary);
    else
        setImageUpload(VLLibraryObject::initWithPropertyListRepresentation<VLiTunesImageUpload>(dictionary));
}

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
    m_author = coder.decodeStringForKey(ITunesAuthorKey);
    m_subtitle = coder.decodeStringForKey(SubtitleKey);
    setKeywords(coder.decodeStringForKey(KeywordsKey));
    m_imageURL = coder.decodeURLForKey(ImageURLKey);
    m_summary = coder.decodeStringForKey(SummaryKey);
    const qint64 explicitFlag = coder.decodeInt64ForKey(ExplicitFlagKey);
    if (explicitFlag < std::numeric_limits<qint32>::min() ||
        explicitFlag > std::numeric_limits<qint32>::max())
        coder.failWithReason(QStringLiteral("The explicit flag %1 is out of range.").arg(explicitFlag));
    else
        m_explicitFlag = qint32(explicitFlag);
    m_blockFlag = coder.decodeBoolForKey(BlockFlagKey);
    setImageUpload(
        coder.decodeObjectOfClassForKey<VLiTunesImageUpload>(ImageUploadKey, VLFeedItem::archivedClasses()));
}

void VLiTunesAttributes::copyValuesTo(VLiTunesAttributes &copy) const
{
    copy.setAuthor(m_author);
    copy.setImageURL(m_imageURL);
    copy.setSubtitle(m_subtitle);
    copy.setSummary(m_summary);
    copy.setKeywords(m_keywords);
    copy.setExplicitFlag(m_explicitFlag);
    copy.setBlockFlag(m_blockFlag);
    copy.setImageUpload(m_imageUpload ? std::dynamic_pointer_cast<VLiTunesImageUpload>(m_imageUpload->copy())
                                      : nullptr);
}
