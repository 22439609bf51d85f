#pragma once

#include "platform/VLError.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

class VLBloggerBlog;
struct VLBloggerAuthorization;

// The blogs of the signed-in Blogger account, from the Blogger API's "/users/self/blogs".
namespace VLBloggerBlogList {

// The handler runs once, later, on the main thread: the blogs in the answer's order, or none and the error.
using Handler =
    std::function<void(const std::optional<QList<std::shared_ptr<VLBloggerBlog>>> &blogs, const VLError &error)>;
void fetchBlogsOfSelf(const VLBloggerAuthorization &authorization, Handler handler);

// The blogs of an answer: one per item with an identifier, in order; none when it is not the API's JSON.
std::optional<QList<std::shared_ptr<VLBloggerBlog>>> blogsFromAnswer(const QByteArray &data);

} // namespace VLBloggerBlogList
