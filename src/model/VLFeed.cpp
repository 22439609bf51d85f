#include "VLFeed.h"

#include "model/VLFeedAttributes.h"
#include "model/VLFileManager.h"
#include "model/VLFolder.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLLog.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

const QString VLFeed::FolderItemType = QStringLiteral("VLFeed");
const QString VLFeed::LibraryFolderExtension = QStringLiteral("vlfeed");
const QString VLFeed::FeedAttributesFilename = QStringLiteral("Feed Attributes");

namespace {

// Whether the file at the path can be opened for reading; the reason when it cannot.
bool canReadFileAtPath(const QString &path, VLError *error)
{
    const QString description = QStringLiteral("The feed file \"%1\" couldn't be read.").arg(path);
    if (QFileInfo(path).isDir()) {
        VLError::set(error, VLError::fromErrno(EISDIR, description));
        return false;
    }
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        VLError::set(error, VLError::fromErrno(errno, description));
        return false;
    }
    ::close(descriptor);
    return true;
}

} // namespace

VLFeed::~VLFeed()
{
    if (m_feedAttributes && m_feedAttributes->feed() == this)
        m_feedAttributes->setFeed(nullptr);
}

void VLFeed::init()
{
    VLFolderItem::init();
    setFeedAttributes(VLLibraryObject::create<VLFeedAttributes>());
}

QString VLFeed::name() const
{
    return m_feedAttributes->name().isEmpty() ? m_title : m_feedAttributes->name();
}

void VLFeed::setFeedAttributes(std::shared_ptr<VLFeedAttributes> feedAttributes)
{
    if (m_feedAttributes && m_feedAttributes->feed() == this)
        m_feedAttributes->setFeed(nullptr);
    m_feedAttributes = std::move(feedAttributes);
    if (m_feedAttributes)
        m_feedAttributes->setFeed(this);
}

QString VLFeed::filename() const
{
    return m_feedAttributes->filename();
}

void VLFeed::setFilename(const QString &filename)
{
    m_feedAttributes->setFilename(filename);
}

QString VLFeed::velmorAbsoluteFilename() const
{
    const std::shared_ptr<VLFolder> parent = parentFolder();
    return parent ? parent->absoluteFilename() + u'/' + filename() : QString();
}

QString VLFeed::absoluteFilename() const
{
    const QString path = velmorAbsoluteFilename();
    if (path.isEmpty() || !VLFileManager::isAliasAtURL(QUrl::fromLocalFile(path)))
        return path;
    VLError error;
    const QUrl original = VLFileManager::originalURLForAliasAtURL(QUrl::fromLocalFile(path), &error);
    if (original.isEmpty()) {
        VLLog::log("Error getting original path of %@: %@", path, error);
        return path;
    }
    return original.toLocalFile();
}

bool VLFeed::fileExists() const
{
    const QString path = absoluteFilename();
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool VLFeed::loadData(VLError *error)
{
    const QString path = absoluteFilename();
    VLError readError;
    if (path.isEmpty()) {
        readError = VLError::fromErrno(ENOENT, QStringLiteral("The feed \"%1\" has no file.").arg(m_title));
    } else if (canReadFileAtPath(path, &readError)) {
        return true;
    }
    VLLog::log("Error loading feed at path %@: %@", path, readError);
    VLError::set(error, readError);
    return false;
}

QUrl VLFeed::libraryFileURL() const
{
    if (!VLString::isUUIDString(libraryObjectIdentifier()))
        return {};
    return QUrl::fromLocalFile(VLLibraryManager::sharedManager().feedDataFolderPath() + u'/' +
                               libraryObjectIdentifier() + u'.' + LibraryFolderExtension);
}

bool VLFeed::writeToURL(const QUrl &url, VLError *error)
{
    const QString folder = url.toLocalFile();
    return VLFileManager::createDirectoryAtPath(folder, error) &&
           m_feedAttributes->writeToURL(QUrl::fromLocalFile(folder + u'/' + FeedAttributesFilename), error);
}

bool VLFeed::readFromURL(const QUrl &url, VLError *error)
{
    setIsBeingUpdated(true);
    const QUrl recordURL = QUrl::fromLocalFile(url.toLocalFile() + u'/' + FeedAttributesFilename);
    // A record that cannot be read leaves the one the feed has; only a feed without any fails.
    if (m_feedAttributes)
        m_feedAttributes->readFromURL(recordURL, error);
    else
        setFeedAttributes(VLLibraryObject::initWithFileAtURL<VLFeedAttributes>(recordURL, error));
    if (m_feedAttributes)
        setDateLibraryFileLastChanged(QFileInfo(url.toLocalFile()).lastModified().toUTC());
    setIsBeingUpdated(false);
    return m_feedAttributes != nullptr;
}

QVariantMap VLFeed::propertyListRepresentation() const
{
    QVariantMap dictionary = VLFolderItem::propertyListRepresentation();
    dictionary.insert(FolderItemTypeKey, FolderItemType);
    return dictionary;
}

void VLFeed::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    QVariantMap values = dictionary;
    values.remove(FolderItemTypeKey);
    VLFolderItem::setValuesFromPropertyListRepresentation(values);
}

const VLPropertyKeyTable &VLFeed::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty(IdentifierKey, &VLFolderItem::identifier, &VLFolderItem::setIdentifier),
            vlProperty("title", &VLFeed::title, &VLFeed::setTitle),
            vlProperty("link", &VLFeed::link, &VLFeed::setLink),
            vlProperty("descriptionText", &VLFeed::descriptionText, &VLFeed::setDescriptionText),
            vlProperty("filename", &VLFeed::filename, &VLFeed::setFilename),
        });
    return table;
}
