#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

// A weblog that feeds post their items to. Weblogs live in the library's "weblogs" list and are stored
// inside the library data file; feed records refer to them by libraryObjectIdentifier. Equality is
// identity. A weblog writes back every key it was read with.
class VLWeblog : public VLPropertyListKeeping<VLLibraryObject>
{
public:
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

    // The name the user gave the weblog, as stored with it ("name").
    QString name() const { return keptPropertyList().value(QStringLiteral("name")).toString(); }

    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

protected:
    VLWeblog() = default;

private:
    friend class VLLibraryObject;

    QList<QVariantMap> m_categories;
    QStringList m_tags;
};
