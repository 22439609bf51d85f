#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"
#include "servers/VLServerDisplay.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

// A weblog that feeds post their items to. Weblogs live in the library's "weblogs" list and are stored
// inside the library data file; feed records refer to them by libraryObjectIdentifier. Equality is
// identity. A weblog writes back every key it was read with.
class VLWeblog : public VLPropertyListKeeping<VLLibraryObject>, public VLServerDisplay
{
public:
    // A new weblog named "Untitled Blog", not yet in the library.
    static std::shared_ptr<VLWeblog> weblog();
    // The localised "Untitled Blog".
    static QString defaultServerName();
    // A new weblog (new identifier) with the same stored values.
    std::shared_ptr<VLWeblog> copy() const;

    // Stored as "name", "siteURL" (the home page) and "endpointURL" (the programming interface). The
    // setters do nothing for an equal value and otherwise mark the library changed.
    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const QUrl &siteURL() const { return m_siteURL; }
    void setSiteURL(const QUrl &siteURL);
    const QUrl &endpointURL() const { return m_endpointURL; }
    void setEndpointURL(const QUrl &endpointURL);

    // What the Servers window lists: the name; the site address without its scheme and the ":" and "/"
    // around it, or "No Address Set"; the icon's resource name; and, for a new weblog still named
    // "Untitled Blog" with neither address, empty.
    QString displayName() const override { return m_name; }
    QString displayAddress() const override;
    QString iconImage() const override { return QStringLiteral("Weblog"); }
    bool isEmpty() const override;

    // A weblog has no file of its own: it is stored in the library data.
    void dataDidChange() override;

    // The weblog's categories as its server delivers them: dictionaries whose "categoryName" holds the
    // name, with the server's further members (such as "htmlUrl") as they came. Working knowledge of this
    // session: taken from the stored dictionary when it has them, never written by the setter.
    const QList<QVariantMap> &categories() const { return m_categories; }
    void setCategories(const QList<QVariantMap> &categories) { m_categories = categories; }
    // The weblog's tag names as last fetched; the same kind of knowledge as the categories.
    const QStringList &tags() const { return m_tags; }
    void setTags(const QStringList &tags) { m_tags = tags; }
    // Appends a tag the weblog does not know yet and marks the weblog changed; a known tag changes nothing.
    void addTag(const QString &tag);

    // The weblog's software as stored with it ("weblogSoftware"): 0 unknown, 1 WordPress, 2 Blogger,
    // 3 Drupal, 4 MovableType, 1000 to 1002 generic MovableType, MetaWeblog and Atom.
    enum WeblogSoftware : qint64 { UnknownSoftware = 0, WordPressSoftware = 1 };
    qint64 weblogSoftware() const { return keptPropertyList().value(QStringLiteral("weblogSoftware")).toLongLong(); }

    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

protected:
    VLWeblog() = default;
    void init() override;
    const VLPropertyKeyTable &propertyKeys() const override;

private:
    friend class VLLibraryObject;

    QString m_name;
    QUrl m_siteURL;
    QUrl m_endpointURL;
    QList<QVariantMap> m_categories;
    QStringList m_tags;
};
