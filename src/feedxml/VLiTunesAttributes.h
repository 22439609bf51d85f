#pragma once

#include "model/VLLibraryObject.h"
#include "platform/VLCoding.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class VLUndoManager;
class VLiTunesImageUpload;

// The podcast values the "itunes" namespace gives both a channel and an item: author, subtitle, summary,
// keywords, artwork and the explicit and block flags. Never used alone. Two stored forms: a keyed archive
// (feed and item archives, drafts) with every value, and a property list holding only the library-object
// keys and the artwork's upload record, since every other value lives in the feed file.
class VLiTunesAttributes : public VLLibraryObject, public VLCoding
{
public:
    enum ExplicitFlag : qint32 {
        ExplicitNotSet = 0,
        Explicit = 1,
        Clean = 2,
    };

    static const QString ImageUploadKey;

    // The lower-case file extensions of episode files podcast directories take, and of those the video ones.
    static const QStringList &podcastFileExtensions();
    static const QStringList &videoFileExtensions();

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

    // The upload record of a local artwork file, or none. The setter points the record back at these
    // attributes.
    const std::shared_ptr<VLiTunesImageUpload> &imageUpload() const { return m_imageUpload; }
    void setImageUpload(const std::shared_ptr<VLiTunesImageUpload> &imageUpload);

    // Where the undoable setters register; the application-wide manager from creation, until whoever edits
    // the object hands in another (or none). A decoded object has none.
    VLUndoManager *undoManager() const { return m_undoManager; }
    virtual void setUndoManager(VLUndoManager *undoManager) { m_undoManager = undoManager; }

    // The library-object keys, then "author", "subtitle", "keywords", "imageURL", "summary", "explicitFlag",
    // "blockFlag", "imageUpload". Subclasses append their own keys.
    void encodeWithCoder(VLKeyedArchiver &coder) const override;

protected:
    VLiTunesAttributes() = default;

    void init() override;
    // Reads the keys encodeWithCoder writes after the library-object keys.
    void decodeValues(VLKeyedUnarchiver &coder) override;
    const VLPropertyKeyTable &propertyKeys() const override;
    // Gives the copy the common values and a copy of the upload record, as the subclasses' copies begin.
    void copyValuesTo(VLiTunesAttributes &copy) const;

private:
    // The stored "imageUpload": an existing record takes the values, else a new one is made from them.
    void takeImageUploadValues(const QVariantMap &dictionary);

    QString m_author;
    QString m_subtitle;
    QString m_summary;
    QString m_keywords;
    QUrl m_imageURL;
    qint32 m_explicitFlag = ExplicitNotSet;
    bool m_blockFlag = false;
    std::shared_ptr<VLiTunesImageUpload> m_imageUpload;
    VLUndoManager *m_undoManager = nullptr;
};
