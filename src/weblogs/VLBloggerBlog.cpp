/*
 * Creates blog objects and ties the keys for name, address and identifier to their getters and
 * setters, on top of the base class's table.
 */
#include "VLBloggerBlog.h"

std::shared_ptr<VLBloggerBlog> VLBloggerBlog::bloggerBlogWithName(const QString &name, const QUrl &URL,
                                                                  const QString &identifier)
{
    auto blog = VLLibraryObject::create<VLBloggerBlog>();
    blog->m_name = name;
    blog->m_URL = URL;
    blog->m_identifier = identifier;
    return blog;
}

const VLPropertyKeyTable &VLBloggerBlog::propertyKeys() const
{
    // Built once, on the first call, and shared by all blogs; it holds accessors, not the values
    // of one blog.
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty("name", &VLBloggerBlog::name, &VLBloggerBlog::setName),
            vlProperty("URL", &VLBloggerBlog::URL, &VLBloggerBlog::setURL),
            vlProperty("identifier", &VLBloggerBlog::identifier, &VLBloggerBlog::setIdentifier),
        });
    return table;
}
