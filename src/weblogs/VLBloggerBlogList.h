#pragma once

#include "platform/VLError.h"

#include <QJsonObject>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class VLBloggerAuthorization;
class VLBloggerBlog;

// The blogs of the signed-in Blogger account, from the Blogger API's "/users/self/blogs" through the
// program's Blogger client.
namespace VLBloggerBlogList {

// The handler runs once, later, on the main thread: the blogs in the answer's order, or none and the error.
using Handler =
    std::function<void(const std::optional<QList<std::shared_ptr<VLBloggerBlog>>> &blogs, const VLError &error)>;
void fetchBlogsOfSelf(const VLBloggerAuthorization &authorization, Handler handler);

// The blogs of an answer: one per item with an identifier, in order; none when "items" is there but not a
// list.
std::optional<QList<std::shared_ptr<VLBloggerBlog>>> blogsFromAnswer(const QJsonObject &answer);

} // namespace VLBloggerBlogList
