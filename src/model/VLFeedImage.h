#pragma once

#include "model/VLValidationErrors.h"
#include "platform/VLCodingRegistry.h"

#include <QString>
#include <QUrl>

#include <memory>

class VLFeed;
class VLFeedImageUpload;
class VLUndoManager;
class VLXMLElement;
class VLXMLWriterElement;

// The RSS "image" element of a channel: the picture feed readers show for the feed. A feed always has
// one, empty when its channel has no image. The picture is either on the web (its URL) or a local file
// that goes up with the feed (an upload record, and the file URL as the stored URL).
//
// The setters are undoable on the application-wide undo manager and save the owning feed. Images live in
// shared pointers, so that undo steps and the upload record can hold them weakly. Main thread only.
class VLFeedImage : public std::enable_shared_from_this<VLFeedImage>
{
public:
    // "Feed Image": the domain of the image's validation errors.
    static const QString ErrorDomain;
    enum ErrorCode : qint64 {
        InvalidImageError = 10001,
        // The editor's size fields; the code is one of the feed's validation codes.
        ImageSizeOutOfRangeError = 20003,
    };
    static constexpr qint64 MaximumWidth = 144;
    static constexpr qint64 MaximumHeight = 400;

    VLFeedImage() = default;
    VLFeedImage(const VLFeedImage &) = delete;
    VLFeedImage &operator=(const VLFeedImage &) = delete;

    // A new image from an "image" element: the first child of each name counts; url and link have their
    // line breaks removed and are none when not a URL; width and height are 0 when not a number. Saves
    // nothing (no feed yet).
    static std::shared_ptr<VLFeedImage> feedImageWithElement(const VLXMLElement &element);
    // Appends "image" with url (the uploaded picture's address when there is an upload record), title and
    // link always, width and height when above 0 and description when not empty.
    void writeToElement(VLXMLWriterElement &parent) const;

    // The picture's address as the windows and the validation see it: a file URL of the upload record's
    // local file when there is one, else the stored URL.
    QUrl url() const;
    // A file URL makes the image an uploaded one (a new upload record whose server folder is the feed's
    // images path; title, size and link follow); a web URL other than the uploaded picture's address
    // turns it back into a web image. "Set Image URL".
    void setUrl(const QUrl &url);
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    // The page the picture links to; valid only when equal to the feed's link.
    const QUrl &link() const { return m_link; }
    void setLink(const QUrl &link);
    // In pixels; 0 when not given.
    qint64 width() const { return m_width; }
    void setWidth(qint64 width);
    qint64 height() const { return m_height; }
    void setHeight(qint64 height);
    // Written as the "description" child.
    const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &descriptionText);
    // A value cleared in an editor field: width and height become 0; other keys are ignored.
    void setNilValueForKey(const QString &key);

    // The owning feed; not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }
    // The application-wide undo manager, which every setter registers on.
    VLUndoManager *undoManager() const;

    // The upload record of a local picture; none for a picture on the web. Not undoable itself. Attaching
    // sets title, size and link from the feed and the picture (undoably); detaching, except while undoing,
    // leaves the stored URL at the uploaded picture's address on the server. Saves the feed.
    const std::shared_ptr<VLFeedImageUpload> &imageUpload() const { return m_imageUpload; }
    void setImageUpload(const std::shared_ptr<VLFeedImageUpload> &imageUpload);

    bool isImageUpload() const { return m_imageUpload != nullptr; }
    // A URL that is not a file URL.
    bool isOnlineImage() const;
    // Where the picture is on the web: the upload record's server address for a local file, else url().
    QUrl onlineImageURL() const;

    // YES when there is no URL and no link, title and description are empty, and width and height are 0.
    bool isEmpty() const;
    // Adds an error per faulty field (null: only the answer counts). A width above the limit, or a width
    // without a height, ends the checks at once; the upload record is asked last, only when all else passed.
    bool isValid(VLValidationErrors *errors) const;
    // The editor's size fields: 0 to 144 and 0 to 400 pixels.
    static bool validateWidth(qint64 width, VLError *error);
    static bool validateHeight(qint64 height, VLError *error);

    // A new image with the same six values, a copy of the upload record and no feed.
    std::shared_ptr<VLFeedImage> copy() const;

    // "VLFeedImage": an image inside an old library's archived feed holds only its upload record, under
    // "imageUpload"; the rest comes from the feed file. The factory yields VLArchivedObject<VLFeedImage>.
    static const QString ArchivedClassName;
    static VLCodingRegistry::Factory archivedLibraryFactory();

private:
    template <typename V, typename Setter>
    bool changeValue(V &field, const V &value, Setter setter, const char *actionName);
    // Points the record at the image and the old one away from it.
    void storeImageUpload(const std::shared_ptr<VLFeedImageUpload> &imageUpload);
    void saveFeed() const;

    QUrl m_url;
    QString m_title;
    QUrl m_link;
    qint64 m_width = 0;
    qint64 m_height = 0;
    QString m_descriptionText;
    VLFeed *m_feed = nullptr;
    std::shared_ptr<VLFeedImageUpload> m_imageUpload;
};
