/*
 * Builds the alerts around validating, publishing and submitting a feed, and returns them as
 * values without showing them or acting on the answers. Most functions only fill in texts;
 * endOfferForFeed also decides whether there is anything to ask, and returns no alert otherwise.
 * Wherever two buttons are given, the first goes ahead and the second declines, so callers that go
 * by the button's index depend on that order.
 */
#include "VLLibraryPublishAlerts.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "servers/VLMobileMeServer.h"

#include <QCoreApplication>

namespace {

QString publishAlertText(const char *text)
{
    // The context is part of the key for finding a translation, so changing it would leave these
    // texts untranslated unless the catalogues change too.
    return QCoreApplication::translate("VLLibraryController", text);
}

// Publishing moved the feed only from the hosting service's former domain to its current one: the feed was
// known at that address already, so there is nothing to offer.
bool movedOnlyBetweenMobileMeDomains(const VLFeed &feed, const QUrl &oldURL)
{
    const std::shared_ptr<VLFeedAttributes> attributes = feed.feedAttributes();
    // A feed without attributes or with another kind of server ends up null here, and its address
    // change is then treated as a real move.
    const auto server = attributes ? std::dynamic_pointer_cast<VLMobileMeServer>(attributes->server()) : nullptr;
    if (!server)
        return false;
    QString formerServerURL = server->URL().toString();
    // Rebuilds the server's earlier address from today's. With domains "new" and "old", "new/ann"
    // becomes "old/ann", and an old feed address "old/ann/feed.xml" starts with that, so the move
    // is only one of domain.
    formerServerURL.replace(VLMobileMeServer::currentDomain(), VLMobileMeServer::formerDomain());
    return oldURL.toString().startsWith(formerServerURL);
}

} // namespace

namespace VLLibraryPublishAlerts {

QUrl podcastsConnectURL()
{
    // Read on every call, so a changed setting applies at once; an empty one falls back to the
    // built-in address.
    const QString address = VLUserDefaults::standardUserDefaults().stringForKey(PodcastsConnectURLKey);
    return QUrl(address.isEmpty() ? QStringLiteral("https://podcastsconnect.apple.com/") : address);
}

VLAlert invalidFeedAlert()
{
    VLAlert alert(publishAlertText("This feed is invalid."),
                  publishAlertText("The feed failed to validate. Click \"Show Errors\" to see the problems with "
                                   "this feed."),
                  {publishAlertText("Show Errors"), publishAlertText("Cancel")});
    alert.helpAnchor = QStringLiteral("validate_feed");
    return alert;
}

VLAlert validFeedAlert()
{
    VLAlert alert(publishAlertText("This is a valid feed."),
                  publishAlertText("No errors were found when validating the feed."));
    alert.helpAnchor = QStringLiteral("validate_feed");
    return alert;
}

VLAlert errorAlertForPublishJob(const VLPublishJob &job)
{
    const VLError &error = job.error();
    QString message = error.userInfo().value(VLPublishJobErrorMessage).toString();
    // A missing entry reads as an empty string too, so both cases get the general message, with an
    // empty name between the quotes if the job has no feed.
    if (message.isEmpty())
        message = publishAlertText("Error publishing \"%1\"").arg(job.feed() ? job.feed()->title() : QString());
    const QString description =
        error.isNull() ? publishAlertText("An unknown error occurred.") : error.localizedDescription();
    return VLAlert(message, description, {publishAlertText("Retry"), publishAlertText("Cancel")});
}

std::optional<VLAlert> endOfferForFeed(const VLFeed &feed, const QVariantMap &endUserInfo)
{
    // A missing entry reads as false, so end information without this key makes no offer.
    if (!endUserInfo.value(VLPublishJobFeedURLChange).toBool())
        return std::nullopt;
    if (movedOnlyBetweenMobileMeDomains(feed, endUserInfo.value(VLPublishJobFeedOldURL).toUrl()))
        return std::nullopt;
    VLAlert alert;
    alert.messageText = publishAlertText("\"%1\" has been published.").arg(feed.name());
    // Only podcasts are offered submission; other feeds get a subscription as the first button's
    // action, so the caller must make the same distinction when handling the answer.
    if (feed.useiTunesExtension()) {
        alert.informativeText = publishAlertText("Submit your podcast, or close this and click the Links button in "
                                                 "the toolbar to do more things with your feed.");
        alert.buttonTitles = {publishAlertText("Submit to Apple Podcasts"), publishAlertText("Don't Submit")};
    } else {
        alert.informativeText = publishAlertText("Subscribe to your feed, or close this and click the Links button "
                                                 "in the toolbar to do more things.");
        alert.buttonTitles = {publishAlertText("Subscribe"), publishAlertText("Cancel")};
    }
    // Index 1 is the declining button in both branches; reordering the titles means changing this
    // as well.
    alert.escapeButton = 1;
    return alert;
}

// The text speaks of the copying as still to come, so the clipboard should be left alone until the
// first button is chosen.
VLAlert submitToPodcastsAlert()
{
    return VLAlert(publishAlertText("Submit to Apple Podcasts"),
                   publishAlertText("The URL will be copied to the clipboard and your browser will open Podcast "
                                    "Connect, where you can submit your podcast.\n\nIf your podcast is already "
                                    "listed in Apple Podcasts you do not need to submit it again."),
                   {publishAlertText("Submit"), publishAlertText("Cancel")});
}

// The text says the address has already been copied, but nothing here does so: the caller must
// have done it before showing this.
VLAlert openPodcastsConnectAlert()
{
    return VLAlert(publishAlertText("Submit to Apple Podcasts"),
                   publishAlertText("The RSS feed URL has been copied to the clipboard. Click Open to go to Podcasts "
                                    "Connect, where you can submit your podcast to Apple Podcasts."),
                   {publishAlertText("Open"), publishAlertText("Cancel")});
}

} // namespace VLLibraryPublishAlerts
