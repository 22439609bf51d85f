#include "VLiTunesAttributes.h"

#include "platform/VLPropertyList.h"

const QString VLiTunesAttributes::ImageUploadKey = QStringLiteral("imageUpload");

void VLiTunesAttributes::setKeywords(const QString &keywords)
{
    m_keywords = keywords.isEmpty() ? QString() : keywords;
}

const VLPropertyKeyTable &VLiTunesAttributes::propertyKeys() const
{
    // The text values and flags live in the feed file; only the upload record is the file's own.
    static const VLPropertyKeyTable table(
        &baseKeyTable(), {
                             VLPropertyKey{
                                 ImageUploadKey,
                                 VLValueType::Dictionary,
                                 [](const VLLibraryObject &object) {
                                     const QVariantMap &upload =
                                         static_cast<const VLiTunesAttributes &>(object).m_imageUpload;
                                     return upload.isEmpty() ? VLPropertyList::null() : QVariant(upload);
                                 },
                                 [](VLLibraryObject &object, const QVariant &value) {
                                     static_cast<VLiTunesAttributes &>(object).setImageUpload(value.toMap());
                                 },
                             },
                         });
    return table;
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
    copy.setImageUpload(m_imageUpload);
}
