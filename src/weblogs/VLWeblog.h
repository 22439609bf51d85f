#pragma once

#include "VLWeblogEntry.h"

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"
#include "platform/VLCoding.h"
#include "servers/VLServerDisplay.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class VLBloggerBlog;

// Posted with the weblog as sender after its categories were replaced.
extern const QString VLWeblogCategoriesDidChangeNotification;

// A weblog that feeds post their items to. Weblogs live in the library's "weblogs" list and are stored
// inside the library data file; feed records refer to them by libraryObjectIdentifier. Equality is
// identity. A weblog writes back every key it was read with, also those of other installations; the
// password lives only in the secret store and in memory. The known posts, categories and tags are
// knowledge of this session, never saved. Main thread only.
class VLWeblog : public VLPropertyListKeeping<VLLibraryObject>, public VLServerDisplay, public VLCoding
{
public:
    static const QString ClassName;

    enum WeblogProtocol : qint64 {
        MetaWeblogProtocol = 0,
        WordPressProtocol = 1,
        MovableTypeProtocol = 2,
        AtomProtocol = 3,
        BloggerProtocol = 4,
    };
    enum WeblogSoftware : qint64 {
        UnknownSoftware = 0,
        WordPressSoftware = 1,
        BloggerSoftware = 2,
        DrupalSoftware = 3,
        MovableTypeSoftware = 4,
        GenericMovableTypeSoftware = 1000,
        GenericMetaWeblogSoftware = 1001,
        GenericAtomSoftware = 1002,
    };

    // A new weblog: "Untitled Blog", blog ID "1", savePassword YES, protocol and software 0.
    static std::shared_ptr<VLWeblog> weblog();
    // The localised "Untitled Blog".
    static QString defaultServerName();
    // "WordPress" 1, "Blogger" 2, "Drupal" 3, a name beginning with "MovableType" 4, else 0.
    static qint64 weblogSoftwareForEngineName(const QString &engineName);
    // "WordPress" 1, "MetaWeblog" 1001, "MovableType" 1000, "Atom" 1002, else 0.
    static qint64 weblogSoftwareForAPIName(const QString &APIName);
    // The names the description prints; "Unknown" for codes outside the tables.
    static QString protocolName(qint64 protocol);
    static QString softwareName(qint64 software);

    // A new weblog (new identifier) with the same settings and password; no posts, categories or tags.
    std::shared_ptr<VLWeblog> copy() const;

    qint64 weblogProtocol() const { return m_weblogProtocol; }
    // Only stores.
    void setWeblogProtocol(qint64 protocol) { m_weblogProtocol = protocol; }
    qint64 weblogSoftware() const { return m_weblogSoftware; }
    // Undoable ("Set Weblog Software"); a change to or from Blogger clears user name and password; sets
    // the protocol the software speaks (0 and unknown codes keep it).
    void setWeblogSoftware(qint64 software);

    // The undoable setters do nothing for an equal value and otherwise mark the library changed.
    const QString &name() const { return m_name; }
    void setName(const QString &name);
    // The programming interface (XML-RPC endpoint or Atom service).
    const QUrl &endpointURL() const { return m_endpointURL; }
    void setEndpointURL(const QUrl &endpointURL);
    const QString &blogID() const { return m_blogID; }
    void setBlogID(const QString &blogID);
    // The home page; also where the password is kept in the secret store.
    const QUrl &siteURL() const { return m_siteURL; }
    void setSiteURL(const QUrl &siteURL);
    const QString &userName() const { return m_userName; }
    void setUserName(const QString &userName);
    // For an old library's upgrade: the name alone, without undo, save or secret store.
    void storeDecodedUserName(const QString &userName) { m_userName = userName; }

    // The held password; while none is held, the one the secret store keeps for the site and user name
    // (posting VLServerPasswordRetrievedNotification when that changed what is held).
    QString password() const;
    // Stores it in memory and in the secret store; no undo, no change mark.
    void setPassword(const QString &password);
    bool savePassword() const { return m_savePassword; }
    // Turning it on stores the password in the secret store.
    void setSavePassword(bool savePassword);

    // Known posts.
    const QList<VLWeblogEntryPointer> &entries() const { return m_entries; }
    qsizetype countOfEntries() const { return m_entries.size(); }
    VLWeblogEntryPointer objectInEntriesAtIndex(qsizetype index) const { return m_entries.at(index); }
    void insertObjectInEntriesAtIndex(const VLWeblogEntryPointer &entry, qsizetype index);
    void removeObjectFromEntriesAtIndex(qsizetype index);
    void replaceObjectInEntriesAtIndex(qsizetype index, const VLWeblogEntryPointer &entry);
    // Replaces the known post it matches (entryWithID on its post ID), else puts it first.
    void addEntry(const VLWeblogEntryPointer &entry);
    void removeEntry(const VLWeblogEntryPointer &entry);
    // No change mark.
    void removeAllEntries() { m_entries.clear(); }
    // The known post for a post ID or a feed item's GUID, reduced by the software's GUID forms.
    VLWeblogEntryPointer entryWithID(const QString &identifier) const;
    // The post ID a feed item's GUID names by the software's own GUID forms (WordPress "?p=", Drupal
    // " at ", MovableType ".post-"); empty when it names none.
    QString postIDFromGUID(const QString &guid) const;

    // The weblog's categories as its server delivers them: dictionaries whose "categoryName" holds the
    // name, with the server's further members as they came.
    const QList<QVariantMap> &categories() const { return m_categories; }
    // Replaces them and posts VLWeblogCategoriesDidChangeNotification; no change mark.
    void setCategories(const QList<QVariantMap> &categories);
    // The first category whose "categoryName" is the name; empty when there is none.
    QVariantMap categoryWithName(const QString &name) const;
    bool canGetCategories() const { return m_weblogProtocol != BloggerProtocol; }

    // The weblog's tag names as last fetched.
    const QStringList &tags() const { return m_tags; }
    void setTags(const QStringList &tags) { m_tags = tags; }
    // Appends a tag the weblog does not know yet and marks the weblog changed; a known tag changes nothing.
    void addTag(const QString &tag);
    void removeTag(const QString &tag);
    // The tags beginning with the prefix, ignoring case and accents, in list order.
    QStringList tagsWithPrefix(const QString &prefix) const;
    bool canGetTags() const { return m_weblogProtocol == WordPressProtocol; }

    // The blogs of the signed-in Blogger account; none when the record has no list.
    const std::optional<QList<std::shared_ptr<VLBloggerBlog>>> &bloggerBlogs() const
    {
        return m_bloggerBlogs;
    }
    void setBloggerBlogs(const std::optional<QList<std::shared_ptr<VLBloggerBlog>>> &blogs);
    // Memory only.
    const QString &bloggerAuthToken() const { return m_bloggerAuthToken; }
    void setBloggerAuthToken(const QString &token) { m_bloggerAuthToken = token; }

    QString displayName() const override { return m_name; }
    QString displayAddress() const override;
    QString iconImage() const override { return QStringLiteral("Weblog"); }
    bool isEmpty() const override;

    // A weblog has no file of its own: it is stored in the library data.
    void dataDidChange() override;
    // Listed in the library and complete enough to post to.
    bool shouldSaveInLibrary() const override;

    // For logs: name, protocol, software, addresses, blog ID, user name and "Password: ********" or
    // "Password: (empty)"; never the password.
    QString description() const;

    // Keyed archives of older single-file libraries: the record's keys with its known posts, categories and
    // tags; a Blogger weblog always speaks the Blogger protocol.
    QString className() const override { return ClassName; }
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    // The classes a weblog's archive holds, registered on first use.
    static const QSet<QString> &archivedClasses();

    QVariantMap propertyListRepresentation() const override;
    // A stored "password" (older files) goes to the secret store, and the library is saved without it.
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

protected:
    VLWeblog() = default;
    void init() override;
    const VLPropertyKeyTable &propertyKeys() const override;
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;

    // Reading restores the stored codes as they are.
    void storeWeblogSoftware(qint64 software) { m_weblogSoftware = software; }
    void registerInverse(std::function<void(VLWeblog &)> inverse, const char *actionName,
                         bool translate = true);
    template <typename V, typename Setter>
    bool changeUndoably(V &field, const V &value, Setter setter, const char *actionName);
    // The secret store's step after a change of password, site address, user name or savePassword.
    void storePasswordInKeychain() const;

    qint64 m_weblogProtocol = MetaWeblogProtocol;
    qint64 m_weblogSoftware = UnknownSoftware;
    QString m_name;
    QUrl m_endpointURL;
    QString m_blogID;
    QUrl m_siteURL;
    QString m_userName;
    mutable QString m_password;
    bool m_savePassword = false;
    QList<VLWeblogEntryPointer> m_entries;
    QList<QVariantMap> m_categories;
    QStringList m_tags;
    std::optional<QList<std::shared_ptr<VLBloggerBlog>>> m_bloggerBlogs;
    QString m_bloggerAuthToken;
};
