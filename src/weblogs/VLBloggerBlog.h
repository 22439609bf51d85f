#pragma once

#include "model/VLLibraryObject.h"

// One blog of a signed-in Blogger account, as the weblog settings list them.
class VLBloggerBlog : public VLLibraryObject
{
public:
    static std::shared_ptr<VLBloggerBlog> bloggerBlogWithName(const QString &name, const QUrl &URL,
                                                              const QString &identifier);

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // The blog's home page.
    const QUrl &URL() const { return m_URL; }
    void setURL(const QUrl &URL) { m_URL = URL; }
    // Blogger's identifier of the blog.
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }

protected:
    VLBloggerBlog() = default;
    // The base keys plus "name", "URL" and "identifier".
    const VLPropertyKeyTable &propertyKeys() const override;

private:
    friend class VLLibraryObject;

    QString m_name;
    QUrl m_URL;
    QString m_identifier;
};
