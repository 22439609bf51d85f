/*
 * Serves the library to scripts over D-Bus as a tree of objects: the application, its folders, its
 * feeds and their items. One virtual object receives the messages for the whole tree, turns the
 * path into a model object on each call, and then answers introspection, property access or a
 * method. No object is kept between calls, so a path stays usable as long as its identifier can be
 * found. Item values go through the property table and new items through the feed commands.
 * Changed items only mark their feed for saving, and a timer or the shutdown writes the marked
 * feeds; registration comes first and unregistering writes what is left.
 */
#include "VLScriptingService.h"

#include "VLScriptFeedCommands.h"
#include "VLScriptItemProperties.h"


#include "librarywindow/VLItemsArrayController.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "librarywindow/VLPostedItem.h"
#include "librarywindow/VLSidebarController.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>
#include <QRegularExpression>
#include <QVariantMap>

namespace {

const QString InterfacePrefix = QStringLiteral("com.kestrevane.Velmor.");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString IntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString FailedError = QStringLiteral("com.kestrevane.Velmor.Error.Failed");
// Answered when a posted item finds no feed to go to, so that a script can tell this case from a
// general failure.
const QString NotHandledError = QStringLiteral("com.kestrevane.Velmor.Error.NotHandled");
const QString UnknownObjectError = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
const QString UnknownPropertyError = QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty");
// Used when a known property refuses a value and says why; a wrong name or type is answered as
// invalid arguments instead.
const QString ScriptExceptionError = QStringLiteral("com.kestrevane.Velmor.Error.ScriptException");
const QString InvalidArgsError = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString UnknownMethodError = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");

// What a path names.
struct ScriptObject
{
    // The values index the name table in interfaceName(), so both lists must keep the same order.
    enum Kind { None, Application, Folder, Feed, Item };
    // Test this before using the pointers: a path that fails part of the way can leave the feed
    // set while the kind is still None.
    Kind kind = None;
    std::shared_ptr<VLFolder> folder;
    // Set for an item too, as the feed the item was looked up in.
    std::shared_ptr<VLFeed> feed;
    std::shared_ptr<VLFeedItem> item;

    QString interfaceName() const
    {
        // Item has the value 4 and picks "Item", which gives the prefix followed by "Item". None
        // gives the bare prefix, which names no interface.
        static const char *const names[] = {"", "Application", "Folder", "Feed", "Item"};
        return InterfacePrefix + QLatin1String(names[kind]);
    }
};

// D-Bus allows only letters, digits and underscores in a path element, so the hyphens of an
// identifier are replaced: "ab-12" becomes "ab_12". The way back turns each underscore into a
// hyphen, so only an identifier without underscores of its own survives the round trip.
QString pathElementOfIdentifier(const QString &identifier)
{
    return QString(identifier).replace(u'-', u'_');
}

QString identifierOfPathElement(QStringView element)
{
    return element.toString().replace(u'_', u'-');
}

QDBusObjectPath pathOfFeed(const VLFeed &feed)
{
    return QDBusObjectPath(VLScriptingService::ApplicationPath + QStringLiteral("/feed/") +
                           pathElementOfIdentifier(feed.libraryObjectIdentifier()));
}

QDBusObjectPath pathOfFolder(const VLFolder &folder)
{
    return QDBusObjectPath(VLScriptingService::ApplicationPath + QStringLiteral("/folder/") +
                           pathElementOfIdentifier(folder.libraryObjectIdentifier()));
}

// Nests the item under its feed, because the lookup has to know which feed to load. The item must
// have its attributes, as they hold the identifier.
QDBusObjectPath pathOfItem(const VLFeed &feed, const VLFeedItem &item)
{
    return QDBusObjectPath(pathOfFeed(feed).path() + QStringLiteral("/item/") +
                           pathElementOfIdentifier(item.itemAttributes()->libraryObjectIdentifier()));
}

// A linear search that skips items without attributes. It sees only what the feed holds now, so a
// feed that is not loaded must be loaded first.
std::shared_ptr<VLFeedItem> feedItemWithRecordIdentifier(const VLFeed &feed, const QString &identifier)
{
    for (const std::shared_ptr<VLFeedItem> &item : feed.items()) {
        if (item->itemAttributes() && item->itemAttributes()->libraryObjectIdentifier() == identifier)
            return item;
    }
    return nullptr;
}

// Items are read from the feed's file on first use.
void loadScriptFeed(VLFeed &feed)
{
    // Makes repeated calls cheap and keeps a loaded feed from being read again over its changes in
    // memory.
    if (feed.isLoaded())
        return;
    VLError error;
    // A failure is only logged, and the caller goes on with the items the feed has. A call that
    // must tell the script about it has to load the feed itself, as MakeItem does.
    if (!feed.loadData(&error))
        VLLog::log("A script's feed %@ could not be loaded: %@", feed.title(), error);
}

// Accepts the application path, "folder" or "feed" with an identifier, and a feed path followed by
// "item" and an identifier. For "/feed/ab_12/item/cd_34" below the application path there are four
// elements; the feed "ab-12" is found and loaded, then its item "cd-34". Anything else keeps the
// kind None.
ScriptObject scriptObjectAtPath(const QString &path, const VLLibrary &library)
{
    ScriptObject object;
    if (path == VLScriptingService::ApplicationPath) {
        object.kind = ScriptObject::Application;
        return object;
    }
    // The slash is part of the test, so a path that merely begins with the same letters as the
    // application path is not taken for a child.
    if (!path.startsWith(VLScriptingService::ApplicationPath + u'/'))
        return object;
    // One more than the prefix is skipped to drop the slash, otherwise the first element would be
    // empty. The elements are views into the path and last only as long as it does.
    const QList<QStringView> elements =
        QStringView(path).mid(VLScriptingService::ApplicationPath.size() + 1).split(u'/');
    const std::shared_ptr<VLFolder> root = library.rootFolder();
    if (!root || elements.size() < 2)
        return object;
    const QString identifier = identifierOfPathElement(elements.at(1));
    if (elements.size() == 2 && elements.at(0) == QLatin1String("folder")) {
        // The root is compared by itself first; only other identifiers are searched for below it.
        object.folder = root->libraryObjectIdentifier() == identifier ? root : root->folderWithIdentifier(identifier);
        object.kind = object.folder ? ScriptObject::Folder : ScriptObject::None;
        return object;
    }
    if (elements.at(0) != QLatin1String("feed") || (elements.size() != 2 && elements.size() != 4))
        return object;
    // Filled in before the rest of the path is checked and left set when the item is not found.
    // MakeItem depends on it: it takes the feed of a location without asking for the kind.
    object.feed = library.feedWithIdentifier(identifier);
    if (!object.feed)
        return object;
    if (elements.size() == 2) {
        object.kind = ScriptObject::Feed;
        return object;
    }
    if (elements.at(2) != QLatin1String("item"))
        return object;
    // Must come before the search, since the items of a feed that has not been read yet would not
    // be found.
    loadScriptFeed(*object.feed);
    object.item = feedItemWithRecordIdentifier(*object.feed, identifierOfPathElement(elements.at(3)));
    object.kind = object.item ? ScriptObject::Item : ScriptObject::None;
    return object;
}

// Keeps the folder's order and goes one level deep; a subfolder is listed by its own path. A child
// that is neither feed nor folder is left out.
QList<QDBusObjectPath> pathsOfFolderItems(const VLFolder &folder)
{
    QList<QDBusObjectPath> paths;
    for (const std::shared_ptr<VLFolderItem> &child : folder.items()) {
        if (const auto feed = std::dynamic_pointer_cast<VLFeed>(child))
            paths.append(pathOfFeed(*feed));
        else if (const auto subfolder = std::dynamic_pointer_cast<VLFolder>(child))
            paths.append(pathOfFolder(*subfolder));
    }
    return paths;
}

// The readable properties of each kind, in the order introspection lists them.
struct ScriptProperty
{
    const char *name;
    const char *type;
    bool writable = false;
};

// Introspection and GetAll both work from this list. A name added here also needs a branch in
// scriptPropertyValue(), and a writable feed property one in setFeedProperty(); items take all
// three from their property table.
QList<ScriptProperty> propertiesOfKind(ScriptObject::Kind kind)
{
    switch (kind) {
    case ScriptObject::Application:
        return {{"SelectedFeed", "o"}, {"SelectedItem", "o"}, {"SelectedFolder", "o"}, {"RootFolder", "o"}};
    case ScriptObject::Folder:
        return {{"Items", "ao"}, {"FileURL", "s"}, {"Name", "s"}};
    case ScriptObject::Feed:
        return {{"Items", "ao"},        {"LinkText", "s", true}, {"SourceURLText", "s", true},
                {"LastPublished", "s"}, {"FileURL", "s"},        {"Title", "s"}};
    case ScriptObject::Item: {
        QList<ScriptProperty> properties;
        for (const VLScriptItemProperties::Property &property : VLScriptItemProperties::properties())
            properties.append({property.name, property.type, property.writable});
        return properties;
    }
    case ScriptObject::None:
        break;
    }
    return {};
}

// The methods of each kind: their D-Bus signatures in (arguments separated by spaces) and out.
struct ScriptMethod
{
    // The name is matched again in handleMessage(), so a method listed here does nothing until it
    // has a branch there.
    const char *name;
    // The spaces only separate the arguments for introspection: "o s s a{sv}" is four of them.
    // handleMessage() checks the joined form, "ossa{sv}", written out there, so the two must be
    // changed together.
    const char *in;
    const char *out;
};

QList<ScriptMethod> methodsOfKind(ScriptObject::Kind kind)
{
    switch (kind) {
    case ScriptObject::Application:
        return {{"PostItem", "a{ss}", ""},
                {"Publish", "ao", "ab"},
                {"AddNewItem", "o s s a{sv}", "o"},
                {"MakeItem", "o a{sv}", "o"}};
    case ScriptObject::Feed:
        return {{"Publish", "", "b"}, {"CreateItem", "s s a{sv}", "o"}, {"Save", "s", ""}};
    default:
        break;
    }
    return {};
}

// D-Bus has no null object path, so "/" tells the script that nothing is selected.
QVariant objectPathOr(const std::optional<QDBusObjectPath> &path)
{
    return QVariant::fromValue(path.value_or(QDBusObjectPath(QStringLiteral("/"))));
}

// The first item selected in the library window's list, when it is one of the feed's own items (a draft
// is not served).
std::optional<QDBusObjectPath> pathOfSelectedItem(VLLibraryController *controller)
{
    // Without a library window there is no list, and an empty selection gives a null item; both
    // end as no path.
    const VLItemsArrayController *list =
        controller ? controller->libraryItemsController()->itemsArrayController() : nullptr;
    const std::shared_ptr<VLFeedItem> item = list ? list->selectedObjects().value(0) : nullptr;
    const std::shared_ptr<VLFeed> feed = item ? item->feed() : nullptr;
    // Compares the pointer found by identifier with the selected item itself. An item that is not
    // in its feed's list would get a path that a later call could not resolve.
    if (!feed || !item->itemAttributes() ||
        feedItemWithRecordIdentifier(*feed, item->itemAttributes()->libraryObjectIdentifier()) != item)
        return std::nullopt;
    return pathOfItem(*feed, *item);
}

// A property's value; none for a name the object does not have.
QVariant scriptPropertyValue(const ScriptObject &object, const QString &name, const VLLibrary &library,
                             VLLibraryController *controller)
{
    // Both are null when there is no library window, so the selection properties then answer "/"
    // while the rest still works.
    VLSidebarController *sidebar = controller ? controller->sidebarController() : nullptr;
    const std::shared_ptr<VLFeed> selectedFeed = sidebar ? sidebar->selectedFeed() : nullptr;
    switch (object.kind) {
    case ScriptObject::Application:
        if (name == QLatin1String("SelectedFeed"))
            return objectPathOr(selectedFeed ? std::optional(pathOfFeed(*selectedFeed)) : std::nullopt);
        if (name == QLatin1String("SelectedItem"))
            return objectPathOr(pathOfSelectedItem(controller));
        if (name == QLatin1String("SelectedFolder")) {
            const std::shared_ptr<VLFolder> folder = sidebar ? sidebar->selectedFolder() : nullptr;
            return objectPathOr(folder ? std::optional(pathOfFolder(*folder)) : std::nullopt);
        }
        if (name == QLatin1String("RootFolder"))
            return QVariant::fromValue(pathOfFolder(*library.rootFolder()));
        break;
    case ScriptObject::Folder:
        if (name == QLatin1String("Items"))
            return QVariant::fromValue(pathsOfFolderItems(*object.folder));
        if (name == QLatin1String("Name"))
            return object.folder->name();
        if (name == QLatin1String("FileURL"))
            return object.folder->absoluteFilename();
        break;
    case ScriptObject::Feed:
        if (name == QLatin1String("Items")) {
            QList<QDBusObjectPath> paths;
            // Reading the items can therefore read the feed's file; a GetAll on a feed does so
            // too.
            loadScriptFeed(*object.feed);
            for (const std::shared_ptr<VLFeedItem> &item : object.feed->items())
                paths.append(pathOfItem(*object.feed, *item));
            return QVariant::fromValue(paths);
        }
        if (name == QLatin1String("Title"))
            return object.feed->title();
        if (name == QLatin1String("LinkText"))
            return VLScriptItemProperties::textOfURL(object.feed->link());
        if (name == QLatin1String("SourceURLText"))
            return VLScriptItemProperties::textOfURL(object.feed->feedAttributes()->sourceURL());
        if (name == QLatin1String("LastPublished"))
            return VLScriptItemProperties::dateText(object.feed->feedAttributes()->lastPublished());
        if (name == QLatin1String("FileURL"))
            return object.feed->absoluteFilename();
        break;
    case ScriptObject::Item:
        // The item's table answers an invalid value for a name it does not have, the same sign the
        // other kinds give by falling through to the end.
        return VLScriptItemProperties::value(*object.item, name);
    case ScriptObject::None:
        break;
    }
    return {};
}

// The feed's settable properties: its link and its published address, through the feed's and its record's
// own setters, which save them. Text that is no address clears the value.
bool setFeedProperty(VLFeed &feed, const QString &name, const QVariant &value)
{
    // The type is checked before conversion, so a number is refused and does not become an empty
    // address that would clear the link.
    if (value.metaType() != QMetaType::fromType<QString>())
        return false;
    const QUrl url = VLScriptItemProperties::urlOfText(value.toString());
    if (name == QLatin1String("LinkText"))
        feed.setLink(url);
    else if (name == QLatin1String("SourceURLText"))
        feed.feedAttributes()->setSourceURL(url);
    else
        return false;
    return true;
}

} // namespace

// The controller is asked for through a function at each call that needs it, since the library
// window can be absent.
VLScriptingService::VLScriptingService(LibraryControllerSource libraryController)
    : m_libraryController(std::move(libraryController))
{
    // Needed before a duration can travel inside a variant; the table's getter puts this struct
    // into one.
    qDBusRegisterMetaType<VLScriptDuration>();
    // A script that changes many items in a row has its feed written once, after the burst.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(SaveDelayMilliseconds);
    m_saveTimer.callOnTimeout([this] { saveChangedFeeds(); });
}

// Unregistering also writes the feeds that are still waiting for the timer, so a late change is
// not lost with the object.
VLScriptingService::~VLScriptingService()
{
    unregister();
}

// The object goes on the bus before the service name, so a client that sees the name appear finds
// the object already there.
bool VLScriptingService::registerOn(QDBusConnection connection)
{
    if (!connection.isConnected()) {
        VLLog::log("Scripting is not available: there is no session bus.");
        return false;
    }
    if (!connection.registerVirtualObject(ApplicationPath, this, QDBusConnection::SubPath)) {
        VLLog::log("Scripting is not available: %@", connection.lastError().message());
        return false;
    }
    if (!connection.registerService(ServiceName)) {
        VLLog::log("Scripting is not available: %@", connection.lastError().message());
        // Takes back the first step, so a failed registration leaves no object on the connection.
        connection.unregisterObject(ApplicationPath, QDBusConnection::UnregisterTree);
        return false;
    }
    // Stored only after both steps succeed; unregister() uses it to know whether there is anything
    // to take down.
    m_connection = connection;
    return true;
}

bool VLScriptingService::setItemProperty(const std::shared_ptr<VLFeedItem> &item, const QString &name,
                                         const QVariant &value, QString *failure)
{
    return VLScriptItemProperties::setValue(item, name, value, failure);
}

// Passed to the feed commands as the setter for a new item's properties. It tries the known
// properties first, then falls back to a custom element.
bool VLScriptingService::setNewItemProperty(const std::shared_ptr<VLFeedItem> &item, const QString &name,
                                            const QVariant &value, QString *failure)
{
    // The failure must come in empty. Success leaves it empty and gives true, a refusal with a
    // reason gives false, and only a name or type the table does not take goes on below.
    if (setItemProperty(item, name, value, failure) || !failure->isEmpty())
        return failure->isEmpty();
    // Any other key is an element of the item's own, when it can be written as one.
    static const QRegularExpression elementName(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9._-]*(:[A-Za-z_][A-Za-z0-9._-]*)?$"));
    // A known name that got here was read-only or had the wrong type, and must not turn into an
    // element of the same name. The pattern allows one prefix: "dc:creator" passes, while "a:b:c"
    // and "1x" do not. The value must be text.
    if (VLScriptItemProperties::hasProperty(name) || value.metaType() != QMetaType::fromType<QString>() || !elementName.match(name).hasMatch())
        return false;
    item->setValueForUndefinedKey(name, value);
    return true;
}

// A running timer is not restarted, so the delay counts from the first change and a steady stream
// of changes cannot put the save off without end.
void VLScriptingService::scheduleSave(const std::shared_ptr<VLFeed> &feed)
{
    m_feedsToSave.insert(feed);
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

void VLScriptingService::saveChangedFeeds()
{
    m_saveTimer.stop();
    // The set is emptied before the first save, so a change that arrives during the loop goes into
    // a new set and is not dropped. A feed whose save fails is logged and not queued again.
    for (const std::shared_ptr<VLFeed> &feed : std::exchange(m_feedsToSave, {})) {
        VLError error;
        if (!feed->saveData(&error))
            VLLog::log("Could not save the feed \"%@\" a script changed: %@", feed->title(), error);
    }
}

void VLScriptingService::unregister()
{
    // Done before the connection is tested, so pending changes are written even when registration
    // had failed.
    saveChangedFeeds();
    if (!m_connection)
        return;
    m_connection->unregisterService(ServiceName);
    m_connection->unregisterObject(ApplicationPath, QDBusConnection::UnregisterTree);
    // Makes a second call harmless: the destructor calls this again after an explicit unregister.
    m_connection.reset();
}

// Empty for a path that names no object. handleMessage() puts the result into a full document,
// which for the inner "feed" and "folder" nodes then has no interface of its own.
QString VLScriptingService::introspect(const QString &path) const
{
    const std::shared_ptr<VLLibrary> library = VLLibraryManager::sharedManager().library();
    const ScriptObject object = library ? scriptObjectAtPath(path, *library) : ScriptObject();
    if (object.kind == ScriptObject::None)
        return {};
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(object.interfaceName());
    for (const ScriptProperty &property : propertiesOfKind(object.kind)) {
        xml += QStringLiteral("<property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                   .arg(QLatin1String(property.name), QLatin1String(property.type),
                        QLatin1String(property.writable ? "readwrite" : "read"));
    }
    for (const ScriptMethod &method : methodsOfKind(object.kind)) {
        xml += QStringLiteral("<method name=\"%1\">").arg(QLatin1String(method.name));
        // A method without arguments has an empty signature; skipping empty parts keeps it from
        // getting one argument with no type.
        const QStringList in = QString::fromLatin1(method.in).split(u' ', Qt::SkipEmptyParts);
        for (const QString &argument : in)
            xml += QStringLiteral("<arg type=\"%1\" direction=\"in\"/>").arg(argument);
        // An empty string here means the method returns nothing, so no out argument is written.
        if (*method.out)
            xml += QStringLiteral("<arg type=\"%1\" direction=\"out\"/>").arg(QLatin1String(method.out));
        xml += QStringLiteral("</method>\n");
    }
    xml += QStringLiteral("</interface>\n");
    return xml;
}

namespace {

QString introspectionDocument(const QString &interfaces, const QString &path, const VLLibrary &library)
{
    QString xml = QStringLiteral(
        "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
        "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n"
        "<interface name=\"org.freedesktop.DBus.Introspectable\"><method name=\"Introspect\">"
        "<arg name=\"xml_data\" type=\"s\" direction=\"out\"/></method></interface>\n"
        "<interface name=\"org.freedesktop.DBus.Properties\">"
        "<method name=\"Get\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"property_name\" type=\"s\" direction=\"in\"/><arg name=\"value\" type=\"v\" "
        "direction=\"out\"/></method>"
        "<method name=\"GetAll\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"properties\" type=\"a{sv}\" direction=\"out\"/></method></interface>\n");
    // Added as they are, since introspect() has already made complete elements of them; empty for
    // the inner nodes.
    xml += interfaces;
    // The application lists the two kinds of child nodes; a feed lists its items' node.
    if (path == VLScriptingService::ApplicationPath)
        xml += QStringLiteral("<node name=\"folder\"/>\n<node name=\"feed\"/>\n");
    else if (path == VLScriptingService::ApplicationPath + QStringLiteral("/feed") && library.rootFolder()) {
        // Lists the feeds of all folders under the one "feed" node, as feed paths do not contain
        // their folder. The names need the underscore form to be valid path elements.
        for (const std::shared_ptr<VLFeed> &feed : library.rootFolder()->allFeeds())
            xml += QStringLiteral("<node name=\"%1\"/>\n").arg(pathElementOfIdentifier(feed->libraryObjectIdentifier()));
    }
    return xml + QStringLiteral("</node>\n");
}

} // namespace

// True means that the message has been dealt with, and false leaves it to Qt. Each method call
// gets a reply or an error here, so only other kinds of message return false.
bool VLScriptingService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Both helpers return true, which lets a branch send its answer and leave the function in one
    // statement.
    const auto reply = [&](const QVariantList &arguments) {
        connection.send(message.createReply(arguments));
        return true;
    };
    const auto fail = [&](const QString &name, const QString &text) {
        connection.send(message.createErrorReply(name, text));
        return true;
    };

    const std::shared_ptr<VLLibrary> library = VLLibraryManager::sharedManager().library();
    // A library object can exist before its contents are loaded, so both are tested. Every later
    // step may then use the library.
    if (!library || !VLLibraryManager::sharedManager().isLibraryLoaded())
        return fail(FailedError, QStringLiteral("No library is loaded."));
    const QString path = message.path();
    const ScriptObject object = scriptObjectAtPath(path, *library);
    if (message.interface() == IntrospectableInterface && message.member() == QLatin1String("Introspect")) {
        // These two nodes lie between the application and its children and name no object, but a
        // tool that walks the tree must be able to introspect them.
        const bool inner = path == ApplicationPath + QStringLiteral("/feed") ||
                           path == ApplicationPath + QStringLiteral("/folder");
        if (object.kind == ScriptObject::None && !inner)
            return fail(UnknownObjectError, QStringLiteral("No object at %1.").arg(path));
        return reply({introspectionDocument(introspect(path), path, *library)});
    }
    if (object.kind == ScriptObject::None)
        return fail(UnknownObjectError, QStringLiteral("No object at %1.").arg(path));

    if (message.interface() == PropertiesInterface) {
        const QVariantList arguments = message.arguments();
        // The signature is checked together with the name, so the arguments read by index further
        // down are sure to be there.
        const bool getAll = message.member() == QLatin1String("GetAll") && message.signature() == QLatin1String("s");
        const bool get = message.member() == QLatin1String("Get") && message.signature() == QLatin1String("ss");
        const bool set = message.member() == QLatin1String("Set") && message.signature() == QLatin1String("ssv");
        if (!get && !getAll && !set)
            return fail(InvalidArgsError, QStringLiteral("No such call of %1.").arg(PropertiesInterface));
        // An empty interface name is accepted and means the object's own.
        if (arguments.at(0).toString() != object.interfaceName() && !arguments.at(0).toString().isEmpty())
            return fail(InvalidArgsError, QStringLiteral("No interface %1 at %2.").arg(arguments.at(0).toString(), path));
        VLLibraryController *controller = m_libraryController();
        const auto value = [&](const QString &name) {
            return scriptPropertyValue(object, name, *library, controller);
        };
        if (set) {
            const QString name = arguments.at(1).toString();
            // The new value arrives wrapped in a D-Bus variant and is unwrapped here, since the
            // type checks further on look at the inner value.
            const QVariant newValue = arguments.at(2).value<QDBusVariant>().variant();
            // Feeds are handled apart from items because their setters save by themselves, so no
            // save is scheduled for them.
            if (object.kind == ScriptObject::Feed) {
                if (!setFeedProperty(*object.feed, name, newValue))
                    return fail(InvalidArgsError, QStringLiteral("%1 cannot be set to that at %2.").arg(name, path));
                VLLog::log("A script set %@ of the feed \"%@\".", name, object.feed->title());
                return reply({});
            }
            QString failure;
            // The application and folders come here as well: their item is null, which the setter
            // answers with false and an empty failure, so the script is told that the property
            // cannot be set.
            if (!setItemProperty(object.item, name, newValue, &failure))
                return fail(failure.isEmpty() ? InvalidArgsError : ScriptExceptionError,
                            failure.isEmpty() ? QStringLiteral("%1 cannot be set to that at %2.").arg(name, path)
                                              : failure);
            VLLog::log("A script set %@ of the item \"%@\" in the feed \"%@\".", name, object.item->title(),
                       object.feed->title());
            // The item setters write no file, so the feed is marked here and written when the
            // timer fires.
            scheduleSave(object.feed);
            return reply({});
        }
        if (get) {
            const QVariant found = value(arguments.at(1).toString());
            // Only an unknown name gives an invalid value. Empty text is still valid, so a podcast
            // property in a feed without the extension is answered and not reported as missing.
            if (!found.isValid())
                return fail(UnknownPropertyError, QStringLiteral("No property %1 at %2.").arg(arguments.at(1).toString(), path));
            // The extra wrapping is required, because Get is declared to return a variant and not
            // the bare type.
            return reply({QVariant::fromValue(QDBusVariant(found))});
        }
        QVariantMap all;
        for (const ScriptProperty &property : propertiesOfKind(object.kind))
            all.insert(QString::fromLatin1(property.name), value(QString::fromLatin1(property.name)));
        return reply({all});
    }

    // D-Bus lets a caller leave the interface out; then the member name alone decides. A name that
    // is given must be the one of the object at this path.
    if (!message.interface().isEmpty() && message.interface() != object.interfaceName())
        return fail(
            UnknownMethodError,
            QStringLiteral("No method %1.%2 at %3.").arg(message.interface(), message.member(), path));
    const QString member = message.member();
    const QString signature = message.signature();
    // Sends the error itself when the signature differs, so the caller must return true at once;
    // going on would answer the message twice. After a match the arguments may be read by index.
    const auto expect = [&](const char *wanted) {
        if (signature == QLatin1String(wanted))
            return true;
        fail(InvalidArgsError, QStringLiteral("%1 takes %2.").arg(member, QLatin1String(wanted)));
        return false;
    };
    const QVariantList arguments = message.arguments();
    if (object.kind == ScriptObject::Application && member == QLatin1String("PostItem")) {
        if (!expect("a{ss}"))
            return true;
        const auto fields = qdbus_cast<QMap<QString, QString>>(arguments.at(0));
        VLLibraryController *controller = m_libraryController();
        QHash<QString, QString> posted;
        // Copied into a hash because that is the form in which the controller takes a posted item.
        for (auto field = fields.begin(); field != fields.end(); ++field)
            posted.insert(field.key(), field.value());
        VLLog::log("A script posts an item.");
        // Covers both a missing library window and a controller that does not take the item; the
        // script gets the same message for the two.
        if (!controller || !controller->addWeblogItem(posted))
            return fail(NotHandledError,
                        QStringLiteral("Cannot add the item because no feed is currently selected. (-1708)"));
        return reply({});
    }
    if (member == QLatin1String("Publish")) {
        if (object.kind == ScriptObject::Feed) {
            if (!expect(""))
                return true;
            QString failure;
            if (!VLScriptFeedCommands::publishFeed(object.feed, &failure))
                return fail(FailedError, failure);
            return reply({true});
        }
        if (object.kind == ScriptObject::Application) {
            if (!expect("ao"))
                return true;
            QList<bool> queued;
            // Answers one flag per path, in the order given, and a failure does not stop the rest.
            // If the second of three paths names an item and both feeds can be queued, the answer
            // is true, false, true. The reasons for failures are not returned.
            for (const QDBusObjectPath &feedPath : qdbus_cast<QList<QDBusObjectPath>>(arguments.at(0))) {
                const ScriptObject target = scriptObjectAtPath(feedPath.path(), *library);
                QString failure;
                // The kind is tested first, so the publish command is called only with a feed that
                // was found.
                queued.append(target.kind == ScriptObject::Feed &&
                              VLScriptFeedCommands::publishFeed(target.feed, &failure));
            }
            return reply({QVariant::fromValue(queued)});
        }
    }
    // The shared end of the three ways to add an item. The caller has found and loaded the feed;
    // the command decides what else happens, such as writing the feed file.
    const auto newItem = [&](const std::shared_ptr<VLFeed> &feed, const QString &title,
                             const QString &enclosure, const QVariantMap &properties,
                             VLScriptFeedCommands::NewItemCommand command) {
        QString failure;
        const std::shared_ptr<VLFeedItem> item = VLScriptFeedCommands::addNewItem(
            feed, title, enclosure, properties, command, &VLScriptingService::setNewItemProperty, &failure);
        // A failure can come together with an item, when the item was added but the file could not
        // be written. The script gets the error then, and the item stays in the feed.
        if (!item || !failure.isEmpty())
            return fail(FailedError, failure);
        return reply({QVariant::fromValue(pathOfItem(*feed, *item))});
    };
    if (object.kind == ScriptObject::Feed && member == QLatin1String("CreateItem")) {
        if (!expect("ssa{sv}"))
            return true;
        // Done before adding, so the new item joins the items read from the file.
        loadScriptFeed(*object.feed);
        return newItem(object.feed, arguments.at(0).toString(), arguments.at(1).toString(),
                       qdbus_cast<QVariantMap>(arguments.at(2)),
                       VLScriptFeedCommands::NewItemCommand::Create);
    }
    if (object.kind == ScriptObject::Application && member == QLatin1String("AddNewItem")) {
        if (!expect("ossa{sv}"))
            return true;
        const ScriptObject target =
            scriptObjectAtPath(arguments.at(0).value<QDBusObjectPath>().path(), *library);
        // Here the path must name the feed itself; an item path is refused, unlike in MakeItem.
        if (target.kind != ScriptObject::Feed)
            return fail(FailedError, QStringLiteral("No feed specified."));
        loadScriptFeed(*target.feed);
        return newItem(target.feed, arguments.at(1).toString(), arguments.at(2).toString(),
                       qdbus_cast<QVariantMap>(arguments.at(3)),
                       VLScriptFeedCommands::NewItemCommand::AddNewItem);
    }
    if (object.kind == ScriptObject::Application && member == QLatin1String("MakeItem")) {
        if (!expect("oa{sv}"))
            return true;
        // A copy that is taken apart below: Feed, Title and EnclosureUploadFile have their own use
        // and are removed, so that they are not applied a second time as properties.
        QVariantMap properties = qdbus_cast<QVariantMap>(arguments.at(1));
        // The feed the location lies in (a feed, or an item of one); a "Feed" property wins over it.
        QString feedPath = arguments.at(0).value<QDBusObjectPath>().path();
        if (properties.contains(QStringLiteral("Feed"))) {
            const QVariant named = properties.take(QStringLiteral("Feed"));
            // A wrong type is an error and does not fall back to the location, as the script did
            // name a feed.
            if (named.metaType() != QMetaType::fromType<QDBusObjectPath>())
                return fail(InvalidArgsError, QStringLiteral("Feed is an object path."));
            feedPath = named.value<QDBusObjectPath>().path();
        }
        const ScriptObject target = scriptObjectAtPath(feedPath, *library);
        // Asks for the feed and not for the kind, so the path of an item is accepted and stands
        // for the feed it lies in.
        if (!target.feed)
            return fail(FailedError, QStringLiteral("No feed specified."));
        VLError loadError;
        // Loads directly, not through loadScriptFeed(), because a failure has to end the call and
        // reach the script with its reason.
        if (!target.feed->isLoaded() && !target.feed->loadData(&loadError))
            return fail(FailedError,
                        QStringLiteral("Unable to load feed: %1").arg(loadError.localizedDescription()));
        const QVariant title = properties.take(QStringLiteral("Title"));
        // Taking a missing key gives an invalid value, whose type is not text, so this one test
        // covers a title that is missing, of the wrong type or empty.
        if (title.metaType() != QMetaType::fromType<QString>() || title.toString().isEmpty())
            return fail(FailedError, QStringLiteral("No title specified."));
        const QVariant enclosure = properties.take(QStringLiteral("EnclosureUploadFile"));
        // The file is optional: a missing key is invalid, passes this test and becomes an empty
        // path, which means no enclosure. A value of another type is refused.
        if (enclosure.isValid() && enclosure.metaType() != QMetaType::fromType<QString>())
            return fail(InvalidArgsError, QStringLiteral("EnclosureUploadFile is a path."));
        return newItem(target.feed, title.toString(), enclosure.toString(), properties,
                       VLScriptFeedCommands::NewItemCommand::Make);
    }
    if (object.kind == ScriptObject::Feed && member == QLatin1String("Save")) {
        if (!expect("s"))
            return true;
        // Comes before the write so that the feed's items are in memory when its XML is made.
        loadScriptFeed(*object.feed);
        QString failure;
        // An empty path argument selects the feed's own file, so a script can save in place
        // without knowing where the file is.
        if (!VLScriptFeedCommands::saveFeed(*object.feed, arguments.at(0).toString(), &failure))
            return fail(FailedError, failure);
        return reply({});
    }
    // Reached by unknown names and by known ones on the wrong kind of object, such as Publish on a
    // folder.
    return fail(UnknownMethodError, QStringLiteral("No method %1.%2 at %3.")
                                        .arg(message.interface(), message.member(), path));
}
