#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLValidationErrors.h"
#include "platform/VLCoding.h"
#include "platform/VLObserverList.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class VLFeed;
class VLUndoManager;
class VLXMLElement;
class VLXMLWriterElement;
class VLiTunesImageUpload;

// The podcast values the "itunes" namespace gives both a channel and an item: author, subtitle, summary,
// keywords, artwork and the explicit and block flags. Never used alone. Two stored forms: a keyed archive
// (feed and item archives, drafts) with every value, and a property list holding only the library-object
// keys and the artwork's upload record, since every other value lives in the feed file.
//
// The setters are undoable on undoManager() and tell the subclass of every change (valueDidChange); the
// channel saves its feed there, an item saves nothing. Main thread only.
class VLiTunesAttributes : public VLLibraryObject, public VLCoding
{
public:
    enum ExplicitFlag : qint32 {
        ExplicitNotSet = 0,
        Explicit = 1,
        Clean = 2,
    };

    // "iTunes", the domain of every validation error; the code is always InvalidValueError.
    static const QString ErrorDomain;
    static constexpr qint64 InvalidValueError = 10001;
    static constexpr qsizetype MaximumFieldLength = 255;
    static constexpr qsizetype MaximumSummaryLength = 4000;

    static const QString ImageUploadKey;

    // The lower-case file extensions of episode files podcast directories take, and of those the video ones.
    static const QStringList &podcastFileExtensions();
    static const QStringList &videoFileExtensions();

    // Undoable: "Set Podcast Author", "Set Podcast Subtitle", "Set Podcast Summary", "Set Podcast
    // Keywords", "Set Podcast Advisory", "Set Podcast Block". An equal value changes nothing.
    const QString &author() const { return m_author; }
    void setAuthor(const QString &author);
    const QString &subtitle() const { return m_subtitle; }
    void setSubtitle(const QString &subtitle);
    const QString &summary() const { return m_summary; }
    void setSummary(const QString &summary);
    // Comma separated; an empty string is kept as no value.
    const QString &keywords() const { return m_keywords; }
    void setKeywords(const QString &keywords);
    qint32 explicitFlag() const { return m_explicitFlag; }
    void setExplicitFlag(qint32 explicitFlag);
    bool blockFlag() const { return m_blockFlag; }
    void setBlockFlag(bool blockFlag);

    // The artwork as the editors see it: a file URL of the upload record's local file when there is one,
    // else the stored address (a web address, or a file URL kept from before).
    virtual QUrl imageURL() const;
    // The address as stored.
    const QUrl &storedImageURL() const { return m_imageURL; }
    // "Set Podcast Image". A file URL gets a new upload record whose server folder is the feed's images
    // path; any other address drops the record (whose server address the stored one briefly becomes).
    void setImageURL(const QUrl &imageURL);
    // The record holds a local file.
    bool isImageUpload() const;
    // imageURL() is set and is no file URL.
    bool isOnlineImage() const;
    // Where the artwork is on the web: for a local file its record's server address, else the stored one.
    QUrl onlineImageURL() const;

    // The upload record of a local artwork file, or none. "Set Podcast Image". Removing the record keeps
    // its server address as the stored address, so the published artwork stays named; the record is
    // pointed back at these attributes and the change is reported (dataDidChange).
    const std::shared_ptr<VLiTunesImageUpload> &imageUpload() const { return m_imageUpload; }
    void setImageUpload(const std::shared_ptr<VLiTunesImageUpload> &imageUpload);

    // The record's local picture, read once (within an allocation limit) and kept in memory; a null image
    // when there is no file or it cannot be read.
    QImage cachedImage() const;
    void setCachedImage(const QImage &image);

    // Where the undoable setters register; the application-wide manager from creation, until whoever edits
    // the object hands in another (or none). A decoded object has none.
    VLUndoManager *undoManager() const { return m_undoManager; }
    virtual void setUndoManager(VLUndoManager *undoManager) { m_undoManager = undoManager; }

    // The feed the attributes belong to; none in the base class.
    virtual VLFeed *feed() const { return nullptr; }

    // Told of every change with the key that changed ("author", "imageURL", ...); a change of the artwork
    // also names "imageUpload", "isImageUpload", "isOnlineImage" and "onlineImageURL". Answers the token
    // that removes the observer.
    using ChangeObserver = std::function<void(const QString &key)>;
    qint64 addChangeObserver(ChangeObserver observer);
    void removeChangeObserver(qint64 token);

    // The editors' field cleaners; they always succeed. Author and keywords lose line breaks, then control
    // and unassigned characters; subtitle and summary lose NUL and unassigned characters only.
    static bool validateAuthor(QString &author, VLError *error);
    static bool validateKeywords(QString &keywords, VLError *error);
    static bool validateSubtitle(QString &subtitle, VLError *error);
    static bool validateSummary(QString &summary, VLError *error);

    // Appends "itunes:author", "itunes:subtitle", "itunes:summary", "itunes:keywords" (each when not
    // empty), "itunes:image" (its href the record's server address, else the stored one) and
    // "itunes:explicit" ("true" or "false"; nothing when not set).
    void writeToElement(VLXMLWriterElement &element) const;
    // One "itunes:" child by local name: author, subtitle, summary, keywords, explicit, block, and image or
    // link (whose href replaces the stored address without undo). Other names are ignored.
    void readElementWithName(const QString &name, const QString &value, const VLXMLElement &element);
    // Adds an error per faulty field (domain "iTunes"); NO when it added any. Lengths count UTF-16 units.
    virtual bool isValid(VLValidationErrors &errors) const;
    // An error of the domain "iTunes" with the (translated) texts.
    static VLError validationError(const QString &description, const QString &failureReason);
    // The error of a field longer than its limit; the failure reason's %1 is the limit, %2 the length.
    static VLError tooLongError(const QString &description, const QString &failureReasonFormat,
                                qsizetype limit, qsizetype length);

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

    // Called after every stored change of a value, the undo and redo of one included.
    virtual void valueDidChange() {}
    // Tells the observers that the key changed.
    void notifyChange(const QString &key) const;
    // Registers the inverse on undoManager() with the action name (none: the step keeps its name), looked
    // up in the translation context "VLiTunesAttributes".
    void registerUndo(std::function<void(VLiTunesAttributes &)> inverse, const char *actionName);
    // The stored record replaced without undo or report: the old one let go, the new one pointed back.
    virtual void storeImageUpload(const std::shared_ptr<VLiTunesImageUpload> &imageUpload);

    // A field typed on one line: no line breaks, no control or unassigned characters.
    static QString singleLineText(const QString &text);

    // Stores a value that differs from the field's: registers the inverse (T's setter with the old value)
    // under the action name and tells the observers of the key. Answers whether the value was stored.
    template <typename T, typename V, typename Setter>
    bool changeValue(V &field, const V &value, Setter setter, const char *actionName, const QString &key)
    {
        if (value == field)
            return false;
        registerUndo([setter, old = field](VLiTunesAttributes &self) { (static_cast<T &>(self).*setter)(old); },
                     actionName);
        field = value;
        notifyChange(key);
        return true;
    }

private:
    // Puts back a stored address and record together: the inverse of both artwork setters.
    void restoreImage(const QUrl &imageURL, const std::shared_ptr<VLiTunesImageUpload> &imageUpload);
    // Registers the inverse of an artwork change, stores the record (keeping a removed record's server
    // address) and reports the change; no valueDidChange.
    void replaceImageUpload(const std::shared_ptr<VLiTunesImageUpload> &imageUpload);
    void notifyImageChange(bool uploadChanged) const;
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
    mutable QImage m_cachedImage;
    // The local file read for the cached image, so that an unreadable one is not read again.
    mutable QString m_cachedImagePath;
    VLObserverList<QString> m_observers;
};
