#pragma once

#include "platform/VLAlert.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class VLFeed;
class VLPublishJob;

// What the library window says around publishing, and when: the validation answers, the failure of a job,
// and the offer made once a job has published a feed at a new address. Decides only; the window asks.
namespace VLLibraryPublishAlerts {

// The user setting with the address of the podcast directory's submission site, and its built-in value.
inline const QString PodcastsConnectURLKey = QStringLiteral("VLPodcastsConnectURL");
QUrl podcastsConnectURL();

VLAlert invalidFeedAlert();
VLAlert validFeedAlert();
// The job's short message or "Error publishing" the feed, and its error's description; Retry and Cancel.
VLAlert errorAlertForPublishJob(const VLPublishJob &job);

// The offer at the end of a job whose end notification carried this user info; none when publishing left
// the feed's address as it was, or only moved it from the hosting service's former domain to its current one.
std::optional<VLAlert> endOfferForFeed(const VLFeed &feed, const QVariantMap &endUserInfo);
// Asked after the first button of a podcast's offer.
VLAlert submitToPodcastsAlert();
// Asked by the Submit command, once the address is on the clipboard.
VLAlert openPodcastsConnectAlert();

} // namespace VLLibraryPublishAlerts
