#pragma once

#include "model/VLLibraryObject.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

// The podcast values the "itunes" namespace gives both a channel and an item: author, subtitle, summary,
// keywords, artwork and the explicit and block flags. Never used alone; its property-list form holds only
// the library-object keys and the artwork's upload record, since every other value lives in the feed file.
class VLiTunesAttributes : public VLLibraryObject
{
public:
    enum ExplicitFlag : qint32 {
        ExplicitNotSet = 0,
        Explicit = 1,
        Clean = 2,
    };

    static const QString ImageUploadKey;

    const QString &author() const { return m_author; }
    void setAuthor(const QString &author) { m_author = author; }
    const QString &subtitle() const { return m_subtitle; }
    void setSubtitle(const QString &subtitle) { m_subtitle = subtitle; }
    const QString &summary() const { return m_summary; }
    void setSummary(const QString &summary) { m_summary = summary; }
    // Comma separated; an empty string is kept as no value.
    const QString &keywords() const { return m_keywords; }
    void setKeywords(const QString &keywords);
    // The artwork: a web address, or a file URL of a local picture uploaded with the feed.
    const QUrl &imageURL() const { return m_imageURL; }
    void setImageURL(const QUrl &imageURL) { m_imageURL = imageURL; }
    qint32 explicitFlag() const { return m_explicitFlag; }
    void setExplicitFlag(qint32 explicitFlag) { m_explicitFlag = explicitFlag; }
    bool blockFlag() const { return m_blockFlag; }
    void setBlockFlag(bool blockFlag) { m_blockFlag = blockFlag; }

    // The upload record of a local artwork file in its property-list form, kept as read so that it is
    // written back unchanged; empty when there is none.
    const QVariantMap &imageUpload() const { return m_imageUpload; }
    void setImageUpload(const QVariantMap &imageUpload) { m_imageUpload = imageUpload; }

protected:
    VLiTunesAttributes() = default;

    const VLPropertyKeyTable &propertyKeys() const override;
    // Gives the copy the common values, as the subclasses' copies begin.
    void copyValuesTo(VLiTunesAttributes &copy) const;

private:
    QString m_author;
    QString m_subtitle;
    QString m_summary;
    QString m_keywords;
    QUrl m_imageURL;
    qint32 m_explicitFlag = ExplicitNotSet;
    bool m_blockFlag = false;
    QVariantMap m_imageUpload;
};
