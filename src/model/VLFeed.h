#pragma once

#include "model/VLFolderItem.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class VLFeedAttributes;

// A feed of the library: a leaf of the folder tree whose RSS file lies in its folder's directory, with
// its per-feed record in its library folder, "Feed Data/<libraryObjectIdentifier>.vlfeed". Main thread only.
class VLFeed : public VLFolderItem
{
public:
    static const QString FolderItemType;
    // "vlfeed", the extension of a feed's library folder.
    static const QString LibraryFolderExtension;
    // "Feed Attributes", the per-feed record's file inside the library folder.
    static const QString FeedAttributesFilename;

    ~VLFeed() override;

    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    const QUrl &link() const { return m_link; }
    void setLink(const QUrl &link) { m_link = link; }
    const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &descriptionText) { m_descriptionText = descriptionText; }

    // The display name: the record's name, or else the title.
    QString name() const override;

    // The per-feed record; never none.
    const std::shared_ptr<VLFeedAttributes> &feedAttributes() const { return m_feedAttributes; }
    void setFeedAttributes(std::shared_ptr<VLFeedAttributes> feedAttributes);

    // The feed file's name in its folder's directory, kept in the per-feed record.
    QString filename() const;
    void setFilename(const QString &filename);
    // The file in the library tree: the parent folder's directory and the file name; none without a parent.
    QString velmorAbsoluteFilename() const;
    // The feed's RSS file: the target when the file in the tree is a symbolic link.
    QString absoluteFilename() const;
    bool fileExists() const;

    // Reads the feed's RSS file: for now whether it exists and can be read, with the error when it cannot.
    bool loadData(VLError *error);

    // The library folder; none while the identifier is not a well-formed UUID string, so that an identifier
    // from another computer never names a path of its choosing.
    QUrl libraryFileURL() const override;
    // Writes the library folder at the URL: the folder, then the per-feed record in it.
    bool writeToURL(const QUrl &url, VLError *error) override;
    // Reads the library folder at the URL into the feed; NO when no per-feed record could be had.
    bool readFromURL(const QUrl &url, VLError *error) override;

    // The feed node of the folder tree: the kept keys with "folderItemType", "identifier", "title", "link",
    // "descriptionText" and "filename".
    QVariantMap propertyListRepresentation() const override;
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

protected:
    VLFeed() = default;

    void init() override;
    const VLPropertyKeyTable &propertyKeys() const override;

private:
    friend class VLLibraryObject;

    QString m_title;
    QUrl m_link;
    QString m_descriptionText;
    std::shared_ptr<VLFeedAttributes> m_feedAttributes;
};
