/*
 * Translates between weblog records and Atom XML in both directions. All received bytes pass
 * through documentWithData(), which strips Atom's namespace so that the code can search by plain
 * element names; when parsing fails, the functions return before touching a post or weblog. Single
 * entries are then read by readEntry(), and deeper elements are found by elementsAtPath(). New and
 * merged entries share the same helpers for content, categories and enclosure, so both are written
 * alike.
 */
#include "VLAtomEntryDocument.h"

#include "VLWeblog.h"
#include "VLWeblogAddresses.h"
#include "VLWeblogSettings.h"

#include "feedxml/VLXMLDateExtensions.h"

#include <QSet>

const QString VLAtomEntryDocument::AtomNamespace = QStringLiteral("http://www.w3.org/2005/Atom");

namespace {

// The key under which each category's name is stored in the maps given to
// VLWeblog::setCategories().
const QString CategoryNameKey = QStringLiteral("categoryName");

// The type "html" tells the receiver that the text is markup carried as character data; the CDATA
// section lets its tags stand without being escaped.
void addAtomContent(VLXMLElement &entry, const VLWeblogEntry &post)
{
    VLXMLElement content = entry.addElementWithName(QStringLiteral("content"));
    content.setAttribute(QStringLiteral("type"), QStringLiteral("html"));
    content.addCDATASection(post.descriptionText);
}

// Writes one element per category name, in the post's order. The scheme is added for Blogger
// weblogs alone; other software gets just the term.
void addAtomCategories(VLXMLElement &entry, const VLWeblogEntry &post, const VLWeblog &weblog)
{
    const bool blogger = weblog.weblogSoftware() == VLWeblog::BloggerSoftware;
    const QString scheme = blogger ? VLWeblogSettings::bloggerCategoryScheme() : QString();
    for (const QString &name : post.categories) {
        VLXMLElement category = entry.addElementWithName(QStringLiteral("category"));
        category.setAttribute(QStringLiteral("term"), name);
        if (blogger)
            category.setAttribute(QStringLiteral("scheme"), scheme);
    }
}

void addAtomEnclosure(VLXMLElement &entry, const VLWeblogEntry &post)
{
    if (post.enclosureURL.isEmpty())
        return;
    VLXMLElement link = entry.addElementWithName(QStringLiteral("link"));
    link.setAttribute(QStringLiteral("rel"), QStringLiteral("enclosure"));
    // The address is written in its percent-encoded form, so spaces and non-ASCII characters do
    // not reach the attribute raw.
    link.setAttribute(QStringLiteral("href"), QString::fromUtf8(post.enclosureURL.toEncoded()));
    link.setAttribute(QStringLiteral("type"), post.enclosureType);
    link.setAttribute(QStringLiteral("length"), QString::number(post.enclosureLength));
}

// Wraps each term in a map of its own, keeping order and repeats: "a", "b" becomes {categoryName:
// a}, {categoryName: b}.
QList<QVariantMap> categoryList(const QStringList &terms)
{
    QList<QVariantMap> categories;
    categories.reserve(terms.size());
    for (const QString &term : terms)
        categories.append(QVariantMap{{CategoryNameKey, term}});
    return categories;
}

} // namespace

std::optional<VLXMLDocument> VLAtomEntryDocument::documentWithData(const QByteArray &data, VLError *error)
{
    std::optional<VLXMLDocument> document =
        VLXMLDocument::documentWithData(data, VLXMLDocument::Strict, error);
    if (!document)
        return document;
    // An entry that binds Atom to a prefix keeps its elements in Atom's namespace when written again:
    // once taken out of it, they are unprefixed, and Atom becomes the default namespace.
    const VLXMLElement root = document->rootElement();
    // This must be worked out before the removal below, which takes away the very prefix and
    // namespace it tests. A root written as "atom:entry" comes out as "entry" with an xmlns
    // attribute; a root without a prefix gets no attribute here.
    const bool prefixedAtomRoot = root.namespaceURI() == AtomNamespace && root.name().contains(u':');
    document->removeNamespaceFromElements(AtomNamespace);
    if (prefixedAtomRoot)
        document->rootElement().setAttribute(QStringLiteral("xmlns"), AtomNamespace);
    return document;
}

// Walks down one name at a time, replacing the current level by its matching children. For feed,
// entry, category and a feed of two entries with one and two categories, the levels hold 1, 2 and
// 3 elements. A root of another name gives an empty list. The path must hold at least one name,
// because first() is called on it unchecked.
QList<VLXMLElement> VLAtomEntryDocument::elementsAtPath(const VLXMLDocument &document,
                                                        const QStringList &path)
{
    QList<VLXMLElement> level;
    if (const VLXMLElement root = document.firstChildForName(path.first()))
        level.append(root);
    // Starts at 1 because the first name was already matched against the root.
    for (qsizetype i = 1; i < path.size(); ++i) {
        QList<VLXMLElement> next;
        for (const VLXMLElement &element : std::as_const(level))
            next.append(element.childElementsNamed(path.at(i)));
        level = next;
    }
    return level;
}

QByteArray VLAtomEntryDocument::newEntryData(const VLWeblogEntry &post, const VLWeblog &weblog)
{
    VLXMLDocument document(QStringLiteral("entry"));
    VLXMLElement entry = document.rootElement();
    // The elements are created without a prefix, so this default namespace is what makes them Atom
    // elements.
    entry.setAttribute(QStringLiteral("xmlns"), AtomNamespace);
    entry.addElementWithName(QStringLiteral("title"), post.title);
    // The element is written even when the post has no valid date; it is then empty.
    entry.addElementWithName(QStringLiteral("created"),
                             post.publicationDate.isValid()
                                 ? VLXMLDateExtensions::stringInISO8601Format(post.publicationDate)
                                 : QString());
    addAtomContent(entry, post);
    addAtomCategories(entry, post, weblog);
    addAtomEnclosure(entry, post);
    return document.XMLData(false);
}

std::optional<QByteArray> VLAtomEntryDocument::mergedEntryData(const QByteArray &fetched,
                                                               const QUrl &documentURL, VLWeblogEntry &post,
                                                               const VLWeblog &weblog, VLError *error)
{
    std::optional<VLXMLDocument> document = documentWithData(fetched, error);
    if (!document)
        return std::nullopt;
    VLXMLElement entry = document->rootElement();
    if (VLXMLElement title = entry.firstChildForName(QStringLiteral("title")))
        title.setStringValue(post.title);
    // Clears out what the helpers below write again. Otherwise the old content would stand beside
    // the new, and categories or an enclosure dropped from the post would survive the update.
    // Links with another rel, such as "edit", stay.
    for (VLXMLElement child : entry.childElements()) {
        const QString name = child.name();
        if (name == QLatin1String("content") || name == QLatin1String("category") ||
            (name == QLatin1String("link") &&
             child.attributeValue(QStringLiteral("rel")) == QLatin1String("enclosure")))
            child.removeFromParent();
    }
    addAtomContent(entry, post);
    addAtomCategories(entry, post, weblog);
    addAtomEnclosure(entry, post);
    // Must follow the additions, since it also stores the entry's XML in the post. The ID and
    // publication date come from the fetched entry here, while the title and content are those
    // just written.
    readEntry(post, entry, documentURL);
    return document->XMLData(false);
}

// Overwrites the ID, title, date, content and XML, whereas the two addresses are set only when a
// matching link is found.
void VLAtomEntryDocument::readEntry(VLWeblogEntry &post, const VLXMLElement &entry, const QUrl &documentURL)
{
    post.postID = entry.firstChildForName(QStringLiteral("id")).stringValue();
    post.itemGUID = post.postID;
    post.title = entry.firstChildForName(QStringLiteral("title")).stringValue();
    const VLXMLElement published = entry.firstChildForName(QStringLiteral("published"));
    // An entry without a published element gets an invalid date, which also replaces any date the
    // post had.
    post.publicationDate = published
                               ? VLXMLDateExtensions::dateFromISO8601String(published.stringValue().trimmed())
                               : QDateTime();

    const QList<VLXMLElement> contents = entry.childElementsNamed(QStringLiteral("content"));
    // Begins with the first content element as the fallback; the loop then prefers the first of
    // type "xhtml", wherever it stands. With "html" followed by "xhtml", the second is taken.
    VLXMLElement content = contents.isEmpty() ? VLXMLElement() : contents.first();
    for (const VLXMLElement &candidate : contents) {
        if (candidate.attributeValue(QStringLiteral("type")) == QLatin1String("xhtml")) {
            content = candidate;
            break;
        }
    }
    post.descriptionText = content ? content.stringValue() : QString();

    for (const VLXMLElement &link : entry.childElementsNamed(QStringLiteral("link"))) {
        const QString rel = link.attributeValue(QStringLiteral("rel"));
        const QString type = link.attributeValue(QStringLiteral("type"));
        // A lambda, so an address is resolved only for links that are used.
        const auto address = [&] {
            return VLWeblogAddresses::linkedURL(documentURL, link.attributeValue(QStringLiteral("href")));
        };
        // The edit address comes from rel "edit" or from an alternate in Atom format. The web
        // address comes from a link with no rel or from an HTML alternate. Links such as
        // "enclosure" or "self" match neither.
        if (rel == QLatin1String("edit") ||
            (rel == QLatin1String("alternate") && type == QLatin1String("application/atom+xml")))
            post.editURL = address();
        else if (rel.isNull() || (rel == QLatin1String("alternate") && type == QLatin1String("text/html")))
            post.link = address();
        // In a fresh record, a later match replaces an earlier one of its kind until both
        // addresses are known; then the remaining links are skipped.
        if (!post.editURL.isEmpty() && !post.link.isEmpty())
            break;
    }
    post.originalXMLString = entry.XMLString();
}

bool VLAtomEntryDocument::readNewPost(const QByteArray &data, const QUrl &documentURL,
                                      const VLWeblogEntryPointer &post, VLWeblog &weblog, VLError *error)
{
    const std::optional<VLXMLDocument> document = documentWithData(data, error);
    if (!document)
        return false;
    // The sent post itself is filled, so its categories and enclosure, which readEntry() does not
    // touch, remain as the user set them.
    readEntry(*post, document->rootElement(), documentURL);
    weblog.addEntry(post);
    return true;
}

bool VLAtomEntryDocument::readRecentPosts(const QByteArray &data, const QUrl &documentURL, VLWeblog &weblog,
                                          VLError *error)
{
    const std::optional<VLXMLDocument> document = documentWithData(data, error);
    if (!document)
        return false;
    // Comes after the parse check, so a broken answer does not cost the weblog its known posts. A
    // feed without entries leaves the list empty.
    weblog.removeAllEntries();
    for (const VLXMLElement &element :
         VLAtomEntryDocument::elementsAtPath(*document, {QStringLiteral("feed"), QStringLiteral("entry")})) {
        // Each entry needs a record of its own, as the weblog is handed a shared pointer to it.
        const auto post = std::make_shared<VLWeblogEntry>();
        readEntry(*post, element, documentURL);
        weblog.addEntry(post);
    }
    return true;
}

bool VLAtomEntryDocument::readCategories(const QByteArray &data, VLWeblog &weblog, VLError *error)
{
    const std::optional<VLXMLDocument> document = documentWithData(data, error);
    if (!document)
        return false;
    QStringList terms;
    // Children are chosen by having a term attribute, not by element name; those without one are
    // passed over.
    for (const VLXMLElement &child : document->rootElement().childElements()) {
        const QString term = child.attributeValue(QStringLiteral("term"));
        if (!term.isNull())
            terms.append(term);
    }
    weblog.setCategories(categoryList(terms));
    return true;
}

bool VLAtomEntryDocument::readCategoriesFromFeed(const QByteArray &data, VLWeblog &weblog, VLError *error)
{
    const std::optional<VLXMLDocument> document = documentWithData(data, error);
    if (!document)
        return false;
    QStringList terms;
    // The set answers whether a term was met before, while the list keeps the order. Entries
    // tagged news, qt and then news again give news, qt.
    QSet<QString> seen;
    for (const VLXMLElement &category : VLAtomEntryDocument::elementsAtPath(
             *document, {QStringLiteral("feed"), QStringLiteral("entry"), QStringLiteral("category")})) {
        const QString term = category.attributeValue(QStringLiteral("term"));
        if (!term.isNull() && !seen.contains(term)) {
            seen.insert(term);
            terms.append(term);
        }
    }
    weblog.setCategories(categoryList(terms));
    return true;
}
