#pragma once

#include "VLWeblogEntry.h"

#include "platform/VLError.h"
#include "platform/VLXML.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class VLWeblog;

// The Atom documents a weblog exchanges posts in: the entry written for a new post, a fetched entry with a
// post merged into it for an update, and entries, feeds and categories documents read into post and
// weblog records. Read documents are plain XML (no tidying, no network, no entities); their elements are
// found by the names they are written with, whatever prefix or default namespace the document gives Atom.
// Addresses in them are resolved against the document's own address; only http and https are taken.
namespace VLAtomEntryDocument {

// The namespace of the Atom syndication format.
extern const QString AtomNamespace;

// The entry of a new post: title, creation date, HTML content and categories, and the enclosure link when
// the post has an enclosure. A Blogger weblog's categories carry its category scheme.
QByteArray newEntryData(const VLWeblogEntry &post, const VLWeblog &weblog);

// The entry fetched from the post's edit address with the post's title, content, categories and enclosure
// put into it; everything else stays as fetched. The post is read again from the result, so it describes
// what is sent. None, with the parser's error, when the fetched bytes do not parse (the post unchanged).
std::optional<QByteArray> mergedEntryData(const QByteArray &fetched, const QUrl &documentURL,
                                          VLWeblogEntry &post, const VLWeblog &weblog, VLError *error);

// Fills the post from an entry element: ID and GUID, title, publication date, content, edit and web
// addresses, and the element's own XML. Categories, tags and enclosure are left as they are.
void readEntry(VLWeblogEntry &post, const VLXMLElement &entry, const QUrl &documentURL);

// The answer to a new post read into the very post that was sent, which is then added to the weblog.
bool readNewPost(const QByteArray &data, const QUrl &documentURL, const VLWeblogEntryPointer &post,
                 VLWeblog &weblog, VLError *error);
// Replaces the weblog's known posts by the feed's entries, once the feed has parsed.
bool readRecentPosts(const QByteArray &data, const QUrl &documentURL, VLWeblog &weblog, VLError *error);
// Replaces the weblog's categories by the terms of a categories document (every child of the root, in
// order, duplicates kept) or, from a feed, by the distinct terms of its entries' categories in order of
// first appearance.
bool readCategories(const QByteArray &data, VLWeblog &weblog, VLError *error);
bool readCategoriesFromFeed(const QByteArray &data, VLWeblog &weblog, VLError *error);

// A parsed document with Atom's elements taken out of their namespace, so that they read by their plain
// names whatever prefix the document gives them; none with the parser's error.
std::optional<VLXMLDocument> documentWithData(const QByteArray &data, VLError *error);
// The elements at a path of names from the document node ("feed", "entry"), in document order.
QList<VLXMLElement> elementsAtPath(const VLXMLDocument &document, const QStringList &path);

} // namespace VLAtomEntryDocument
