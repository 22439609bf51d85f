// The undoable channel setters of VLFeed and the date and time halves of its two dates.

#include "VLFeed.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "feedxml/VLXMLDateExtensions.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedLanguage.h"
#include "model/VLLibraryManager.h"
#include "model/VLSetterEquality.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

#include <QCoreApplication>

namespace {

// Setting none always registers and saves (see VLSetterEquality). A namespace of its own keeps these
// overloads apart from other files' comparisons in a unity build.
namespace ChannelEquality {
using VLSetterEquality::isSameValue;

bool isSameValue(qint64 value, qint64 current)
{
    return value == current;
}

// Shared element objects compare by identity.
template <typename T> bool isSameValue(const std::shared_ptr<T> &value, const std::shared_ptr<T> &current)
{
    return value == current;
}

} // namespace ChannelEquality

// The day of the date with the time of the current value; the date as it is when there is no current value.
QDateTime dateWithDayOf(const QDateTime &date, const QDateTime &current)
{
    if (!date.isValid() || !current.isValid())
        return date;
    return VLXMLDateExtensions::dateWithDateElementFromDate(date, current);
}

// The day of the current value with the time given, or with no time (midnight) when none is given.
QDateTime dateWithTimeOf(const QDateTime &time, const QDateTime &current)
{
    if (!current.isValid())
        return time;
    return time.isValid() ? VLXMLDateExtensions::dateWithDateElementFromDate(current, time)
                          : VLXMLDateExtensions::startOfDay(current);
}

void postNameDidChange(const VLFeed *feed)
{
    VLNotificationCenter::defaultCenter().postNotification(VLFeedNameDidChangeNotification, feed);
}

} // namespace

void VLFeed::registerUndo(std::function<void(VLFeed &)> inverse, const char *actionName)
{
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (!undoManager)
        return;
    undoManager->registerUndo([weakSelf = weak_from_this(), inverse = std::move(inverse)] {
        if (const auto self = weakSelf.lock())
            inverse(static_cast<VLFeed &>(*self));
    });
    if (actionName)
        undoManager->setActionName(QCoreApplication::translate("VLFeed", actionName));
}

template <typename T, typename Setter>
bool VLFeed::changeValue(T VLFeed::*field, Setter setter, const T &value, const char *actionName)
{
    if (ChannelEquality::isSameValue(value, this->*field))
        return false;
    registerUndo([setter, current = this->*field](VLFeed &feed) { (feed.*setter)(current); }, actionName);
    this->*field = value;
    return true;
}

void VLFeed::saveFeedFile()
{
    // The manager writes nothing while the feed is unloaded or its saving is suspended; a failure is its
    // to log and does not undo the change.
    if (m_feedXMLFileManager)
        m_feedXMLFileManager->saveFeed(nullptr);
}

void VLFeed::setTitle(const QString &title)
{
    if (!changeValue(&VLFeed::m_title, &VLFeed::setTitle, title, QT_TRANSLATE_NOOP("VLFeed", "Set Title")))
        return;
    saveFeedFile();
    postNameDidChange(this);
}

void VLFeed::setLink(const QUrl &link)
{
    if (changeValue(&VLFeed::m_link, &VLFeed::setLink, link, QT_TRANSLATE_NOOP("VLFeed", "Set Link")))
        saveFeedFile();
}

void VLFeed::setDescriptionText(const QString &descriptionText)
{
    if (changeValue(&VLFeed::m_descriptionText, &VLFeed::setDescriptionText, descriptionText,
                    QT_TRANSLATE_NOOP("VLFeed", "Set Description")))
        saveFeedFile();
}

void VLFeed::setVersion(const QString &version)
{
    if (changeValue(&VLFeed::m_version, &VLFeed::setVersion, version,
                    QT_TRANSLATE_NOOP("VLFeed", "Set Version")))
        saveFeedFile();
}

void VLFeed::setLanguage(const std::shared_ptr<VLFeedLanguage> &language)
{
    using LanguageSetter = void (VLFeed::*)(const std::shared_ptr<VLFeedLanguage> &);
    if (changeValue(&VLFeed::m_language, static_cast<LanguageSetter>(&VLFeed::setLanguage), language,
                    QT_TRANSLATE_NOOP("VLFeed", "Set Language")))
        saveFeedFile();
}

void VLFeed::setLanguageValue(const QVariant &value)
{
    setLanguage(value.typeId() == QMetaType::QString ? VLFeedLanguage::languageWithCode(value.toString())
                                                     : nullptr);
}

void VLFeed::setCopyright(const QString &copyright)
{
    if (changeValue(&VLFeed::m_copyright, &VLFeed::setCopyright, copyright,
                    QT_TRANSLATE_NOOP("VLFeed", "Set Copyright")))
        saveFeedFile();
}

void VLFeed::setManagingEditor(const QString &managingEditor)
{
    if (changeValue(&VLFeed::m_managingEditor, &VLFeed::setManagingEditor, managingEditor,
                    QT_TRANSLATE_NOOP("VLFeed", "Set Managing Editor")))
        saveFeedFile();
}

void VLFeed::setWebMaster(const QString &webMaster)
{
    if (changeValue(&VLFeed::m_webMaster, &VLFeed::setWebMaster, webMaster,
                    QT_TRANSLATE_NOOP("VLFeed", "Set Webmaster")))
        saveFeedFile();
}

void VLFeed::setDocs(const QString &docs)
{
    // The writer puts its own docs element into the file, so there is nothing to rewrite.
    changeValue(&VLFeed::m_docs, &VLFeed::setDocs, docs, QT_TRANSLATE_NOOP("VLFeed", "Set Docs"));
}

void VLFeed::setPubDate(const QDateTime &pubDate)
{
    if (changeValue(&VLFeed::m_pubDate, &VLFeed::setPubDate, pubDate,
                    QT_TRANSLATE_NOOP("VLFeed", "Set Publication Date")))
        saveFeedFile();
}

void VLFeed::setLastBuildDate(const QDateTime &lastBuildDate)
{
    if (changeValue(&VLFeed::m_lastBuildDate, &VLFeed::setLastBuildDate, lastBuildDate,
                    QT_TRANSLATE_NOOP("VLFeed", "Set Last Build Date")))
        saveFeedFile();
}

void VLFeed::setTtl(qint64 ttl)
{
    if (changeValue(&VLFeed::m_ttl, &VLFeed::setTtl, ttl, QT_TRANSLATE_NOOP("VLFeed", "Set Time To Live")))
        saveFeedFile();
}

void VLFeed::setImage(const std::shared_ptr<VLFeedImage> &image)
{
    const std::shared_ptr<VLFeedImage> previous = m_image;
    // The writer and the editors rely on a feed always having an image, empty when the channel has none.
    if (!changeValue(&VLFeed::m_image, &VLFeed::setImage, image ? image : std::make_shared<VLFeedImage>(),
                     QT_TRANSLATE_NOOP("VLFeed", "Set Image")))
        return;
    if (previous && previous->feed() == this)
        previous->setFeed(nullptr);
    takeImage(m_image);
    saveFeedFile();
}

void VLFeed::setCloud(const std::shared_ptr<VLFeedCloud> &cloud)
{
    const std::shared_ptr<VLFeedCloud> previous = m_cloud;
    if (!changeValue(&VLFeed::m_cloud, &VLFeed::setCloud, cloud ? cloud : std::make_shared<VLFeedCloud>(),
                     QT_TRANSLATE_NOOP("VLFeed", "Set Cloud")))
        return;
    if (previous && previous->feed() == this)
        previous->setFeed(nullptr);
    takeCloud(m_cloud);
    saveFeedFile();
}

void VLFeed::takeImage(const std::shared_ptr<VLFeedImage> &image)
{
    m_image = image;
    m_image->setFeed(this);
}

void VLFeed::takeCloud(const std::shared_ptr<VLFeedCloud> &cloud)
{
    m_cloud = cloud;
    m_cloud->setFeed(this);
}

void VLFeed::setName(const QString &name)
{
    const QString current = m_feedAttributes->name();
    if (ChannelEquality::isSameValue(name, current))
        return;
    registerUndo([current](VLFeed &feed) { feed.setName(current); }, QT_TRANSLATE_NOOP("VLFeed", "Set Name"));
    // A name equal to the title is not stored, so that the name follows later changes of the title.
    m_feedAttributes->setName(ChannelEquality::isSameValue(name, m_title) ? QString() : name);
    saveFeedFile();
    postNameDidChange(this);
}

void VLFeed::setPubDateDate(const QDateTime &date)
{
    setPubDate(dateWithDayOf(date, m_pubDate));
}

void VLFeed::setPubDateTime(const QDateTime &time)
{
    setPubDate(dateWithTimeOf(time, m_pubDate));
}

void VLFeed::setLastBuildDateDate(const QDateTime &date)
{
    setLastBuildDate(dateWithDayOf(date, m_lastBuildDate));
}

void VLFeed::setLastBuildDateTime(const QDateTime &time)
{
    setLastBuildDate(dateWithTimeOf(time, m_lastBuildDate));
}
