/*
 * Keeps one blog's account: its address, software, protocol and password, and the posts,
 * categories and tags known for it. The setters of the name, the addresses, the blog ID and the
 * user name go through changeUndoably(), which registers the inverse before it stores the value,
 * and then report to the library through dataDidChange(). While isBeingUpdated() is set, neither
 * the library nor the secret store hears of a change. The site address and the user name together
 * are the key of the stored password, so password() needs both before it can fetch it.
 */
#include "VLWeblog.h"

#include "VLBloggerBlog.h"

#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLURLExtensions.h"
#include "model/VLUndoableChange.h"
#include "platform/VLMainQueue.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLSearchFolding.h"
#include "platform/VLUndoManager.h"
#include "servers/VLKeychainHelpers.h"
#include "servers/VLServer.h"

#include <QCoreApplication>
#include <QVariantList>

const QString VLWeblogCategoriesDidChangeNotification =
    QStringLiteral("VLWeblogCategoriesDidChangeNotification");

namespace {

const QString BloggerBlogsKey = QStringLiteral("bloggerBlogs");
const QString PasswordKey = QStringLiteral("password");

QString weblogTr(const char *text)
{
    return QCoreApplication::translate("VLWeblog", text);
}

// The text after the prefix when the text starts with it and goes on; empty otherwise.
QString textAfterPrefix(const QString &text, const QString &prefix)
{
    if (text.size() <= prefix.size() || !text.startsWith(prefix))
        return {};
    return text.mid(prefix.size());
}

} // namespace

std::shared_ptr<VLWeblog> VLWeblog::weblog()
{
    return VLLibraryObject::create<VLWeblog>();
}

QString VLWeblog::defaultServerName()
{
    return weblogTr("Untitled Blog");
}

void VLWeblog::init()
{
    VLPropertyListKeeping::init();
    // The fields are assigned directly, so the defaults of a new blog register no undo step and
    // report no change.
    m_name = defaultServerName();
    m_blogID = QStringLiteral("1");
    m_savePassword = true;
}

qint64 VLWeblog::weblogSoftwareForEngineName(const QString &engineName)
{
    if (engineName == QLatin1String("WordPress"))
        return WordPressSoftware;
    if (engineName == QLatin1String("Blogger"))
        return BloggerSoftware;
    if (engineName == QLatin1String("Drupal"))
        return DrupalSoftware;
    // A prefix is enough here, so a name with a version behind it, such as "MovableType 4.2",
    // counts too; the names above must match whole and in the same case.
    if (engineName.startsWith(QLatin1String("MovableType")))
        return MovableTypeSoftware;
    return UnknownSoftware;
}

qint64 VLWeblog::weblogSoftwareForAPIName(const QString &APIName)
{
    if (APIName == QLatin1String("WordPress"))
        return WordPressSoftware;
    // An API name tells only what the server speaks, so apart from WordPress it leads to a generic
    // software: "MovableType" gives GenericMovableTypeSoftware here, but MovableTypeSoftware as an
    // engine name.
    if (APIName == QLatin1String("MetaWeblog"))
        return GenericMetaWeblogSoftware;
    if (APIName == QLatin1String("MovableType"))
        return GenericMovableTypeSoftware;
    if (APIName == QLatin1String("Atom"))
        return GenericAtomSoftware;
    return UnknownSoftware;
}

QString VLWeblog::protocolName(qint64 protocol)
{
    switch (protocol) {
    case MetaWeblogProtocol:
        return QStringLiteral("MetaWeblog");
    case WordPressProtocol:
        return QStringLiteral("WordPress");
    case MovableTypeProtocol:
        return QStringLiteral("MovableType");
    case AtomProtocol:
        return QStringLiteral("Atom");
    case BloggerProtocol:
        return QStringLiteral("Blogger");
    default:
        return QStringLiteral("Unknown");
    }
}

QString VLWeblog::softwareName(qint64 software)
{
    switch (software) {
    case WordPressSoftware:
        return QStringLiteral("WordPress");
    case BloggerSoftware:
        return QStringLiteral("Blogger");
    case DrupalSoftware:
        return QStringLiteral("Drupal");
    case MovableTypeSoftware:
        return QStringLiteral("MovableType");
    case GenericMovableTypeSoftware:
        return QStringLiteral("Generic MovableType Compatible");
    case GenericMetaWeblogSoftware:
        return QStringLiteral("Generic MetaWeblog Compatible");
    case GenericAtomSoftware:
        return QStringLiteral("Generic Atom Compatible");
    default:
        return QStringLiteral("Unknown");
    }
}

std::shared_ptr<VLWeblog> VLWeblog::copy() const
{
    // The copy starts as a new blog and takes over the account only; posts, categories, tags and
    // the list of Blogger blogs stay behind.
    const std::shared_ptr<VLWeblog> copy = weblog();
    // Filling the copy must leave no undo steps. Off the main thread registerInverse() registers
    // nothing, so there is no manager to pause.
    const VLUndoRegistrationPause pause(VLMainQueue::isMainThread() ? VLLibraryManager::undoManager()
                                                                    : nullptr);
    copy->setWeblogProtocol(m_weblogProtocol);
    // Calling setWeblogSoftware() here would choose the protocol anew and overwrite the one just
    // copied, which may differ from the software's usual one.
    copy->storeWeblogSoftware(m_weblogSoftware);
    copy->setName(m_name);
    copy->setEndpointURL(m_endpointURL);
    copy->setBlogID(m_blogID);
    copy->setSiteURL(m_siteURL);
    copy->setUserName(m_userName);
    copy->setPassword(password());
    copy->setSavePassword(m_savePassword);
    return copy;
}

// --- Undoable setters

void VLWeblog::registerInverse(std::function<void(VLWeblog &)> inverse, const char *actionName,
                               bool translate)
{
    // The undo manager lives on the main thread; a change made elsewhere is simply not undoable.
    if (!VLMainQueue::isMainThread())
        return;
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    // shared_from_this() needs a blog that a shared pointer already owns, so no undoable setter
    // may run in a constructor. The undo step gets only a weak pointer and does not keep a removed
    // blog alive.
    const auto self = std::static_pointer_cast<VLWeblog>(shared_from_this());
    VLUndoableChange::registerInverse<VLWeblog>(undoManager, std::weak_ptr<VLWeblog>(self),
                                                std::move(inverse), translate ? actionName : nullptr,
                                                "VLWeblog");
    // A name that is not to be translated went to the helper as null, so it is set here as it
    // stands.
    if (!translate && undoManager)
        undoManager->setActionName(QString::fromUtf8(actionName));
}

// Returns false when the value is the same, so that callers skip their follow-up work. Otherwise
// the old value is captured before the field is overwritten. Undoing calls the same setter, which
// registers the way back: after "A" became "B" the step is setName("A"), and running it registers
// setName("B") for redo.
template <typename V, typename Setter>
bool VLWeblog::changeUndoably(V &field, const V &value, Setter setter, const char *actionName)
{
    if (VLUndoableChange::isSameValue(value, field))
        return false;
    registerInverse([setter, old = field](VLWeblog &self) { (self.*setter)(old); }, actionName);
    field = value;
    return true;
}

void VLWeblog::setWeblogSoftware(qint64 software)
{
    if (software == m_weblogSoftware)
        return;
    registerInverse([old = m_weblogSoftware](VLWeblog &self) { self.setWeblogSoftware(old); },
                    "Set Weblog Software", false);
    // An account does not carry over between Blogger and other software, while a change from
    // WordPress to Drupal keeps it. The test needs the old software, so it comes before the
    // assignment. With the user name emptied first, neither call writes to the secret store.
    if (software == BloggerSoftware || m_weblogSoftware == BloggerSoftware) {
        setUserName(QString());
        setPassword(QString());
    }
    m_weblogSoftware = software;
    switch (software) {
    case WordPressSoftware:
        setWeblogProtocol(WordPressProtocol);
        break;
    case BloggerSoftware:
        setWeblogProtocol(BloggerProtocol);
        break;
    case DrupalSoftware:
    case MovableTypeSoftware:
    case GenericMovableTypeSoftware:
        setWeblogProtocol(MovableTypeProtocol);
        break;
    case GenericMetaWeblogSoftware:
        setWeblogProtocol(MetaWeblogProtocol);
        break;
    case GenericAtomSoftware:
        setWeblogProtocol(AtomProtocol);
        break;
    default:
        // Any other software value leaves the protocol as it was.
        break;
    }
    dataDidChange();
}

void VLWeblog::setName(const QString &name)
{
    if (changeUndoably(m_name, name, &VLWeblog::setName, QT_TRANSLATE_NOOP("VLWeblog", "Set Blog Name")))
        dataDidChange();
}

void VLWeblog::setEndpointURL(const QUrl &endpointURL)
{
    if (changeUndoably(m_endpointURL, endpointURL, &VLWeblog::setEndpointURL,
                       QT_TRANSLATE_NOOP("VLWeblog", "Set Blog API URL")))
        dataDidChange();
}

void VLWeblog::setBlogID(const QString &blogID)
{
    if (changeUndoably(m_blogID, blogID, &VLWeblog::setBlogID, QT_TRANSLATE_NOOP("VLWeblog", "Set Blog ID")))
        dataDidChange();
}

void VLWeblog::setSiteURL(const QUrl &siteURL)
{
    if (!changeUndoably(m_siteURL, siteURL, &VLWeblog::setSiteURL,
                        QT_TRANSLATE_NOOP("VLWeblog", "Set Blog Site URL")))
        return;
    dataDidChange();
    // The secret store finds the password by site address and user name, so after a change of
    // either the held password is stored under the new pair.
    storePasswordInKeychain();
}

void VLWeblog::setUserName(const QString &userName)
{
    if (!changeUndoably(m_userName, userName, &VLWeblog::setUserName,
                        QT_TRANSLATE_NOOP("VLWeblog", "Set Blog User Name")))
        return;
    dataDidChange();
    storePasswordInKeychain();
}

// --- Password

QString VLWeblog::password() const
{
    // The password is fetched when first needed and only with both parts of its key. A hit is held
    // in m_password, so later calls skip the lookup; after a miss the next call looks again.
    if (m_password.isEmpty() && m_savePassword && !m_siteURL.isEmpty() && !m_userName.isEmpty()) {
        const QString stored = VLKeychainHTTPPassword(m_siteURL, m_userName);
        if (!stored.isEmpty() && stored != m_password) {
            m_password = stored;
            // Posted once the value is held, so an observer that calls password() gets it without
            // a second lookup.
            VLNotificationCenter::defaultCenter().postNotification(VLServerPasswordRetrievedNotification,
                                                                   this);
        }
    }
    return m_password;
}

void VLWeblog::setPassword(const QString &password)
{
    if (VLUndoableChange::isSameValue(password, m_password))
        return;
    // The password is no part of the saved property list, so its change registers no undo step and
    // is not reported to the library.
    m_password = password;
    storePasswordInKeychain();
}

void VLWeblog::setSavePassword(bool savePassword)
{
    if (savePassword == m_savePassword)
        return;
    m_savePassword = savePassword;
    // A password set while saving was off is written now.
    if (savePassword)
        storePasswordInKeychain();
}

void VLWeblog::storePasswordInKeychain() const
{
    // An empty password never replaces a stored one, and half a key is never used: setters may
    // fill in the address and the user name in either order.
    if (isBeingUpdated() || !m_savePassword || m_siteURL.isEmpty() || m_userName.isEmpty() ||
        m_password.isEmpty())
        return;
    // A store that fails is noted by the secret-store layer; the password stays held for this session.
    VLKeychainSetHTTPPassword(m_siteURL, m_userName, m_password);
}

// --- Known posts

void VLWeblog::insertObjectInEntriesAtIndex(const VLWeblogEntryPointer &entry, qsizetype index)
{
    // The index must lie between 0 and the number of posts; the number itself appends.
    m_entries.insert(index, entry);
    dataDidChange();
}

void VLWeblog::removeObjectFromEntriesAtIndex(qsizetype index)
{
    m_entries.removeAt(index);
    dataDidChange();
}

void VLWeblog::replaceObjectInEntriesAtIndex(qsizetype index, const VLWeblogEntryPointer &entry)
{
    m_entries.replace(index, entry);
    dataDidChange();
}

void VLWeblog::addEntry(const VLWeblogEntryPointer &entry)
{
    if (!entry || m_entries.contains(entry))
        return;
    // A post whose ID is already known takes the old entry's place and keeps its position in the
    // list; one not found goes to the front.
    const VLWeblogEntryPointer known = entryWithID(entry->postID);
    const qsizetype index = known ? m_entries.indexOf(known) : -1;
    if (index >= 0)
        replaceObjectInEntriesAtIndex(index, entry);
    else
        insertObjectInEntriesAtIndex(entry, 0);
}

void VLWeblog::removeEntry(const VLWeblogEntryPointer &entry)
{
    const qsizetype index = m_entries.indexOf(entry);
    if (index >= 0)
        removeObjectFromEntriesAtIndex(index);
}

// Looks in up to three ways: by post ID, by GUID, and for WordPress and MovableType by the post ID
// inside the GUID. On a WordPress blog, the site address followed by "/?p=42" is at last looked up
// as "42" when no post has that GUID.
VLWeblogEntryPointer VLWeblog::entryWithID(const QString &identifier) const
{
    QString key = identifier;
    // Drupal GUIDs are the post ID, " at " and the site address.
    if (m_weblogSoftware == DrupalSoftware && key.contains(QLatin1String(" at http://")))
        key = key.left(key.indexOf(QLatin1Char(' ')));
    // A Drupal GUID that begins with "42 at" has become "42" by now, so this first search can find
    // it and Drupal is left out of the last step.
    const auto findByPostID = [this](const QString &postID) -> VLWeblogEntryPointer {
        for (const VLWeblogEntryPointer &entry : m_entries) {
            if (entry->postID == postID)
                return entry;
        }
        return nullptr;
    };
    if (VLWeblogEntryPointer entry = findByPostID(key))
        return entry;
    // A second pass over the whole list, so that a post ID found anywhere wins over a matching
    // GUID of an earlier post.
    for (const VLWeblogEntryPointer &entry : m_entries) {
        if (entry->itemGUID == key)
            return entry;
    }
    if (m_weblogSoftware == WordPressSoftware || m_weblogSoftware == MovableTypeSoftware) {
        const QString postID = postIDFromGUID(key);
        // Empty means that the GUID has another form; searching for it would find a post that has
        // no ID yet.
        if (!postID.isEmpty())
            return findByPostID(postID);
    }
    return nullptr;
}

QString VLWeblog::postIDFromGUID(const QString &guid) const
{
    switch (m_weblogSoftware) {
    case WordPressSoftware: {
        QString prefix = m_siteURL.toString(QUrl::FullyEncoded);
        // Site addresses with and without the final slash must give the same prefix.
        if (!prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
        // Compared, not only counted: another site's "?p=" GUID names none of our posts.
        return textAfterPrefix(guid, prefix + QStringLiteral("?p="));
    }
    case DrupalSoftware:
        return guid.contains(QLatin1String(" at http://")) ? guid.left(guid.indexOf(QLatin1Char(' ')))
                                                           : QString();
    case MovableTypeSoftware: {
        // The marker is six characters long: in "blog.post-17" it is found at 4, and the text from
        // 10 on is "17".
        const qsizetype position = guid.indexOf(QLatin1String(".post-"));
        return position >= 0 ? guid.mid(position + 6) : QString();
    }
    default:
        return {};
    }
}

// --- Categories and tags

void VLWeblog::setCategories(const QList<QVariantMap> &categories)
{
    m_categories = categories;
    // Observers are told on each call, even when the list is equal to the old one.
    VLNotificationCenter::defaultCenter().postNotification(VLWeblogCategoriesDidChangeNotification, this);
}

QVariantMap VLWeblog::categoryWithName(const QString &name) const
{
    // The first exact match wins, and an unknown name gives an empty map.
    for (const QVariantMap &category : m_categories) {
        if (category.value(QStringLiteral("categoryName")).toString() == name)
            return category;
    }
    return {};
}

void VLWeblog::addTag(const QString &tag)
{
    // Tags are compared exactly here, so "News" and "news" are two tags, while tagsWithPrefix()
    // compares folded texts.
    if (m_tags.contains(tag))
        return;
    m_tags.append(tag);
    dataDidChange();
}

void VLWeblog::removeTag(const QString &tag)
{
    m_tags.removeAll(tag);
    dataDidChange();
}

QStringList VLWeblog::tagsWithPrefix(const QString &prefix) const
{
    const QString folded = VLSearchFolding::foldedText(prefix);
    QStringList matches;
    for (const QString &tag : m_tags) {
        // Both sides must be folded alike, or a folded prefix would miss tags. A prefix that folds
        // to nothing matches every tag; the matches keep the order of the list.
        if (VLSearchFolding::foldedText(tag).startsWith(folded))
            matches.append(tag);
    }
    return matches;
}

void VLWeblog::setBloggerBlogs(const std::optional<QList<std::shared_ptr<VLBloggerBlog>>> &blogs)
{
    // No value and an empty list differ: the first writes no "bloggerBlogs" key, the second writes
    // the key with an empty list.
    m_bloggerBlogs = blogs;
    dataDidChange();
}

// --- Display and saving

QString VLWeblog::displayAddress() const
{
    if (m_siteURL.isEmpty())
        return weblogTr("No Address Set");
    return VLURLExtensions::displayStringWithoutScheme(m_siteURL);
}

bool VLWeblog::isEmpty() const
{
    // Only these three fields count; a blog with just a user name or a software chosen is still
    // empty.
    return m_name == defaultServerName() && m_siteURL.isEmpty() && m_endpointURL.isEmpty();
}

void VLWeblog::dataDidChange()
{
    if (isBeingUpdated())
        return;
    // Without a library the change is reported to nobody.
    if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library())
        library->dataDidChange();
}

bool VLWeblog::shouldSaveInLibrary() const
{
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    if (isBeingUpdated() || !library)
        return false;
    // The blog must be in the library's list as this very object, so a copy not yet added is not
    // saved, even with equal values.
    bool listed = false;
    for (const std::shared_ptr<VLWeblog> &weblog : library->weblogs())
        listed = listed || weblog.get() == this;
    // Two fields have an exception: an Atom blog may lack the blog ID, and a Blogger blog the user
    // name. Everything else named here must be filled in.
    return listed && !m_name.isEmpty() && !m_siteURL.isEmpty() && !m_endpointURL.isEmpty() &&
           m_weblogSoftware != UnknownSoftware && (!m_blogID.isEmpty() || m_weblogProtocol == AtomProtocol) &&
           (!m_userName.isEmpty() || m_weblogSoftware == BloggerSoftware);
}

QString VLWeblog::description() const
{
    // The password shows only as empty or masked. Asking password() can fetch it from the secret
    // store, so even a description may post the notification of a retrieved password.
    QStringList lines{
        QStringLiteral("Name: %1").arg(m_name),
        QStringLiteral("Protocol: %1").arg(protocolName(m_weblogProtocol)),
        QStringLiteral("Software: %1").arg(softwareName(m_weblogSoftware)),
        QStringLiteral("API URL: %1").arg(m_endpointURL.toString()),
        QStringLiteral("Blog ID: %1").arg(m_blogID),
        QStringLiteral("Site URL: %1").arg(m_siteURL.toString()),
        QStringLiteral("User Name: %1").arg(m_userName),
        password().isEmpty() ? QStringLiteral("Password: (empty)") : QStringLiteral("Password: ********"),
    };
    return lines.join(QLatin1Char('\n'));
}

// --- Property list

const VLPropertyKeyTable &VLWeblog::propertyKeys() const
{
    // Built on the first call and shared by all blogs. The software is read through
    // storeWeblogSoftware(), because setWeblogSoftware() would choose a protocol and could clear
    // the account. The password has no entry.
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty("weblogProtocol", &VLWeblog::weblogProtocol, &VLWeblog::setWeblogProtocol),
            vlProperty("weblogSoftware", &VLWeblog::weblogSoftware, &VLWeblog::storeWeblogSoftware),
            vlProperty("name", &VLWeblog::name, &VLWeblog::setName),
            vlProperty("blogID", &VLWeblog::blogID, &VLWeblog::setBlogID),
            vlProperty("userName", &VLWeblog::userName, &VLWeblog::setUserName),
            vlProperty("savePassword", &VLWeblog::savePassword, &VLWeblog::setSavePassword),
            vlProperty("endpointURL", &VLWeblog::endpointURL, &VLWeblog::setEndpointURL),
            vlProperty("siteURL", &VLWeblog::siteURL, &VLWeblog::setSiteURL),
        });
    return table;
}

QVariantMap VLWeblog::propertyListRepresentation() const
{
    QVariantMap dictionary = VLPropertyListKeeping::propertyListRepresentation();
    // The password must not reach the saved list, whatever the base class returns.
    dictionary.remove(PasswordKey);
    if (m_bloggerBlogs) {
        QVariantList blogs;
        for (const std::shared_ptr<VLBloggerBlog> &blog : *m_bloggerBlogs)
            blogs.append(blog->propertyListRepresentation());
        dictionary.insert(BloggerBlogsKey, blogs);
    }
    return dictionary;
}

void VLWeblog::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    QVariantMap values = dictionary;
    // Both keys are taken out before the base class sees the values: the blogs become objects of
    // their own, and the password must not be kept among the properties.
    const QVariant blogs = values.take(BloggerBlogsKey);
    const QVariant storedPassword = values.take(PasswordKey);

    // Reading restores a state: no setter saves, touches the secret store or registers an undo step.
    const VLUndoRegistrationPause pause(VLMainQueue::isMainThread() ? VLLibraryManager::undoManager()
                                                                    : nullptr);
    // The earlier flag is put back afterwards, so reading inside a larger update does not end that
    // update.
    const bool wasBeingUpdated = isBeingUpdated();
    setIsBeingUpdated(true);
    // Cleared first, so values without the key leave no list instead of the old one.
    m_bloggerBlogs.reset();
    if (blogs.typeId() == QMetaType::QVariantList) {
        QList<std::shared_ptr<VLBloggerBlog>> list;
        for (const QVariant &blog : blogs.toList()) {
            // Elements that are not maps are skipped; if none is left, the result is still a list,
            // though empty.
            if (blog.typeId() == QMetaType::QVariantMap)
                list.append(VLLibraryObject::initWithPropertyListRepresentation<VLBloggerBlog>(blog.toMap()));
        }
        m_bloggerBlogs = list;
    }
    VLPropertyListKeeping::setValuesFromPropertyListRepresentation(values);
    setIsBeingUpdated(wasBeingUpdated);

    // Files of older versions kept the password beside the other keys: it moves to the secret store, and
    // the library is written again without it once it has been read.
    if (storedPassword.typeId() == QMetaType::QString && !storedPassword.toString().isEmpty()) {
        // This waits until the address and user name are read and the flag is put back, since
        // storePasswordInKeychain() writes nothing before that. Inside a larger update the
        // password is only held.
        setPassword(storedPassword.toString());
        // Posted instead of called, so the report comes after the current reading; the weak
        // pointer allows for a blog that is gone by then.
        VLMainQueue::post([weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->dataDidChange();
        });
    }
}
