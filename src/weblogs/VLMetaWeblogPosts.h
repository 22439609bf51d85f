#pragma once

#include "VLWeblogEntry.h"

#include <QVariantMap>

#include <memory>

class VLWeblog;
class VLXMLRPCStructValue;

// The MetaWeblog forms of a post: the struct sent with metaWeblog.newPost and metaWeblog.editPost, and the
// entry made from a post struct of an answer.
namespace VLMetaWeblogPosts {

enum class StructPurpose { NewPost, Edit };
// "title", "description", the creation date of a new post ("date_created_gmt" for WordPress,
// "dateCreated" for the others; none when the entry has no date), "enclosure" with an enclosure URL,
// "categories" and "mt_keywords" (tags joined by ", ") when not empty.
std::shared_ptr<VLXMLRPCStructValue> postStruct(const VLWeblogEntry &entry, const VLWeblog &weblog,
                                                StructPurpose purpose);

// Which rules make the entry's GUID: a post fetched on its own, or one of the recent posts.
enum class PostSource { SinglePost, RecentPosts };
VLWeblogEntryPointer entryFromPostStruct(const QVariantMap &post, const VLWeblog &weblog, PostSource source);

} // namespace VLMetaWeblogPosts
