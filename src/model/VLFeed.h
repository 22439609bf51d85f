#pragma once

#include "model/VLFolderItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class VLFeedAttributes;
class VLFeedCloud;
class VLFeedImage;
class VLFeedLanguage;
class VLFeedXMLFileManager;
class VLFlattrFeedAttributes;
class VLiTunesChannelAttributes;
class VLTemplate;
class VLXMLStylesheet;

// Posted (sender: the feed) when the feed's display name may have changed.
inline const QString VLFeedNameDidChangeNotification = QStringLiteral("VLFeedNameDidChangeNotification");

// A feed of the library: an RSS 2.0 channel whose file lies in its folder's directory (or is a symbolic link
// there), with its per-feed record and channel iTunes values in its library folder,
// "Feed Data/<libraryObjectIdentifier>.vlfeed". The channel is read from the file on demand and every
// change that reaches the file rewrites it whole through the feed's XML file manager. Main thread only.
class VLFeed : public VLFolderItem
{
public:
    static const QString FolderItemType;
    // "Feed": the domain of the feed's own errors.
    static const QString ErrorDomain;
    enum ErrorCode : qint64 {
        OriginalFileMissingError = 20008,
    };
    // "vlfeed", the extension of a feed's library folder.
    static const QString LibraryFolderExtension;
    // "Feed Attributes", the per-feed record's file inside the library folder.
    static const QString FeedAttributesFilename;
    // "Untitled Feed": the name of a feed that has none and whose file cannot be read.
    static QString untitledFeedName();
    // "VLFeedPboardType", the type of feeds dragged in the sidebar.
    static QString pboardType() { return QStringLiteral("VLFeedPboardType"); }
    // "xml" and "rss": the extensions taken for feed XML files.
    static QStringList XMLFileTypes() { return {QStringLiteral("xml"), QStringLiteral("rss")}; }
    // The XML file types and "vlfeed", the self-contained feed document.
    static QStringList importableTypes() { return XMLFileTypes() << QStringLiteral("vlfeed"); }

    ~VLFeed() override;

    // A feed read from its library folder; always a feed, even when reading failed (the error is handed
    // out). It has an XML file manager.
    static std::shared_ptr<VLFeed> initWithFileAtURL(const QUrl &url, VLError *error);
    // A feed read from RSS data; none with the reader's error. It has no parent and no XML file manager.
    static std::shared_ptr<VLFeed> initWithData(const QByteArray &data, VLError *error);

    // A loaded copy of the channel, without items or drafts: new identifiers, a copy of the record, the
    // source's parent without being among its items. Writes nothing while copying.
    std::shared_ptr<VLFeed> copy() const;

    // Channel values. Each setter is undoable under its own action name and rewrites the feed file (all but
    // setDocs, whose field never reaches the file); setting a string, link or date to none is never a no-op.
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const QUrl &link() const { return m_link; }
    void setLink(const QUrl &link);
    const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &descriptionText);
    // The version attribute of the file's rss element, as read.
    const QString &version() const { return m_version; }
    void setVersion(const QString &version);
    // A shared language object, or none.
    const std::shared_ptr<VLFeedLanguage> &language() const { return m_language; }
    void setLanguage(const std::shared_ptr<VLFeedLanguage> &language);
    // The key-value form: a string is a language code (an unlisted one gets a language of its own, an empty
    // one none); any other value sets none.
    void setLanguageValue(const QVariant &value);
    const QString &copyright() const { return m_copyright; }
    void setCopyright(const QString &copyright);
    const QString &managingEditor() const { return m_managingEditor; }
    void setManagingEditor(const QString &managingEditor);
    const QString &webMaster() const { return m_webMaster; }
    void setWebMaster(const QString &webMaster);
    // The docs element of a file that was read; the writer always writes its own.
    const QString &docs() const { return m_docs; }
    void setDocs(const QString &docs);
    const QDateTime &pubDate() const { return m_pubDate; }
    void setPubDate(const QDateTime &pubDate);
    const QDateTime &lastBuildDate() const { return m_lastBuildDate; }
    void setLastBuildDate(const QDateTime &lastBuildDate);
    // Minutes.
    qint64 ttl() const { return m_ttl; }
    void setTtl(qint64 ttl);
    // Always present, empty when the channel has none (setting none sets a new empty one); the feed is the
    // element's feed while it holds it.
    const std::shared_ptr<VLFeedImage> &image() const { return m_image; }
    void setImage(const std::shared_ptr<VLFeedImage> &image);
    const std::shared_ptr<VLFeedCloud> &cloud() const { return m_cloud; }
    void setCloud(const std::shared_ptr<VLFeedCloud> &cloud);

    // The display name: the record's name, else the title; an unloaded feed without either is loaded
    // first, and one that cannot be loaded is "Untitled Feed".
    QString name() const override;
    // Stores the name in the record, or none there when it equals the title, so that the name then
    // follows the title. Undoable ("Set Name").
    void setName(const QString &name) override;

    // Both halves answer the whole date; the setters replace only their half (Set Publication Date).
    const QDateTime &pubDateDate() const { return m_pubDate; }
    void setPubDateDate(const QDateTime &date);
    const QDateTime &pubDateTime() const { return m_pubDate; }
    void setPubDateTime(const QDateTime &time);
    const QDateTime &lastBuildDateDate() const { return m_lastBuildDate; }
    void setLastBuildDateDate(const QDateTime &date);
    const QDateTime &lastBuildDateTime() const { return m_lastBuildDate; }
    void setLastBuildDateTime(const QDateTime &time);

    // Extension switches (plain stores) and the channel's extension values, which the feed owns.
    bool useiTunesExtension() const { return m_useiTunesExtension; }
    void setUseiTunesExtension(bool use) { m_useiTunesExtension = use; }
    bool useSparkleExtension() const { return m_useSparkleExtension; }
    void setUseSparkleExtension(bool use) { m_useSparkleExtension = use; }
    bool useDublinCoreExtension() const { return m_useDublinCoreExtension; }
    void setUseDublinCoreExtension(bool use) { m_useDublinCoreExtension = use; }
    bool useMediaExtension() const { return m_useMediaExtension; }
    void setUseMediaExtension(bool use) { m_useMediaExtension = use; }
    bool useFlattrExtension() const { return m_useFlattrExtension; }
    void setUseFlattrExtension(bool use) { m_useFlattrExtension = use; }
    // Applies the template's feed settings: the extension switches and the record's flag and integer
    // settings ("feedAttributes.<key>"), each only with a value of its kind; any other entry is logged and
    // ignored, so that a template from synced or imported data cannot reach other settings.
    void takeValuesFromTemplate(const VLTemplate &itemTemplate);
    const std::shared_ptr<VLiTunesChannelAttributes> &iTunesAttributes() const { return m_iTunesAttributes; }
    void setITunesAttributes(std::shared_ptr<VLiTunesChannelAttributes> attributes);
    const std::shared_ptr<VLFlattrFeedAttributes> &flattrAttributes() const { return m_flattrAttributes; }
    void setFlattrAttributes(std::shared_ptr<VLFlattrFeedAttributes> attributes);

    // The xml-stylesheet references of the file, in order. Replacing them registers no undo and writes
    // nothing; the feed becomes each element's feed.
    const QList<std::shared_ptr<VLXMLStylesheet>> &stylesheets() const { return m_stylesheets; }
    void setStylesheets(const QList<std::shared_ptr<VLXMLStylesheet>> &stylesheets);

    // The per-feed record; never none. Setting it registers no undo and saves nothing.
    const std::shared_ptr<VLFeedAttributes> &feedAttributes() const { return m_feedAttributes; }
    void setFeedAttributes(std::shared_ptr<VLFeedAttributes> feedAttributes);

    // Whether the channel was read from the feed file (or made whole by copying); an unloaded feed never
    // writes its file.
    bool isLoaded() const { return m_isLoaded; }
    void setIsLoaded(bool loaded) { m_isLoaded = loaded; }
    // When the feed file was last written or found changed.
    const QDateTime &lastDateXMLFileChanged() const { return m_lastDateXMLFileChanged; }
    void setLastDateXMLFileChanged(const QDateTime &date) { m_lastDateXMLFileChanged = date; }
    // Writes and presents the feed file; none until the feed is placed with a file name, read from its
    // library folder, or copied.
    const std::shared_ptr<VLFeedXMLFileManager> &feedXMLFileManager() const { return m_feedXMLFileManager; }
    void setFeedXMLFileManager(std::shared_ptr<VLFeedXMLFileManager> manager);

    // The feed file's name in its folder's directory, kept in the record. For now only stored.
    QString filename() const;
    void setFilename(const QString &filename);
    // The file in the library tree: the parent folder's directory and the file name; none without a parent.
    QString velmorAbsoluteFilename() const;
    // Whether the file in the library tree is a symbolic link.
    bool isAlias() const;
    // The file the link leads to; the link's own path, logged, when it leads nowhere.
    QString aliasAbsoluteFilename() const;
    // The feed file itself: the link's target for a linked feed, else the file in the tree.
    QString absoluteFilename() const;
    // Whether the feed is placed, has a file name and its feed file exists.
    bool fileExists() const;
    // absoluteFilename as a file URL; none without a path.
    QUrl feedFileURL() const;

    // Moves the file in the library tree (a link itself, never its target) into the new parent's
    // directory; undoable without an action name. A first placement moves nothing and gives a feed with a
    // file name its XML file manager.
    void setParentFolder(const std::shared_ptr<VLFolder> &folder) override;

    // Reads the feed file once through the XML file manager; the original-file-missing error when it is not
    // there.
    bool loadData(VLError *error);

    // The library folder; none while the identifier is not a well-formed UUID string, so that an identifier
    // from another computer never names a path of its choosing.
    QUrl libraryFileURL() const override;
    // Writes the library folder at the URL: the folder, "Feed Attributes" and "iTunes Attributes".
    bool writeToURL(const QUrl &url, VLError *error) override;
    // Reads the library folder at the URL into the feed and gives it a new XML file manager; NO only when
    // the feed is left without a record or iTunes values.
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

    // Steps 1 to 3 of every undoable setter: unless the value counts as equal, registers the setter with the
    // current value as inverse, names the action and stores the value. Answers whether it stored.
    template <typename T, typename Setter>
    bool changeValue(T VLFeed::*field, Setter setter, const T &value, const char *actionName);
    void registerUndo(std::function<void(VLFeed &)> inverse, const char *actionName);
    void saveFeedFile();
    void takeImage(const std::shared_ptr<VLFeedImage> &image);
    void takeCloud(const std::shared_ptr<VLFeedCloud> &cloud);
    void makeFeedXMLFileManager();

    QString m_title;
    QUrl m_link;
    QString m_descriptionText;
    QString m_version;
    std::shared_ptr<VLFeedLanguage> m_language;
    QString m_copyright;
    QString m_managingEditor;
    QString m_webMaster;
    QString m_docs;
    QDateTime m_pubDate;
    QDateTime m_lastBuildDate;
    qint64 m_ttl = 0;
    std::shared_ptr<VLFeedImage> m_image;
    std::shared_ptr<VLFeedCloud> m_cloud;
    bool m_useiTunesExtension = false;
    std::shared_ptr<VLiTunesChannelAttributes> m_iTunesAttributes;
    bool m_useSparkleExtension = false;
    bool m_useDublinCoreExtension = false;
    bool m_useMediaExtension = false;
    bool m_useFlattrExtension = false;
    std::shared_ptr<VLFlattrFeedAttributes> m_flattrAttributes;
    QList<std::shared_ptr<VLXMLStylesheet>> m_stylesheets;
    bool m_isLoaded = false;
    std::shared_ptr<VLFeedAttributes> m_feedAttributes;
    QDateTime m_lastDateXMLFileChanged;
    std::shared_ptr<VLFeedXMLFileManager> m_feedXMLFileManager;
};
