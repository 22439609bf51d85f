// Rewriting every item's enclosure URL after the feed's redirect settings changed, and putting the former
// URLs back.

#include "VLFeed.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLURLRedirects.h"
#include "publishing/VLEnclosureUpload.h"

namespace {

// The URL of an enclosure not uploaded from here under the feed's redirect settings: the PodTrac prefix
// when it is on (it wins over the feed's redirect), else the feed's redirect, else the URL without a
// PodTrac prefix. None when the composed text makes no URL.
QUrl redirectedEnclosureURL(const QUrl &url, const VLFeedAttributes &settings)
{
    if (settings.enablePodTrac())
        return VLURLRedirects::URLWithPodTracRedirect(url);
    const QUrl &redirectURL = settings.enclosuresRedirectURL();
    if (!settings.redirectEnclosureURLs() || redirectURL.isEmpty())
        return VLURLRedirects::URLWithoutPodTracRedirect(url);
    // Rewriting again must not put the prefix in front a second time.
    if (url.toString(QUrl::FullyEncoded).startsWith(redirectURL.toString(QUrl::FullyEncoded)))
        return url;
    return VLURLRedirects::URLWithRedirectURL(url, redirectURL, settings.includeSchemeInRedirectedURLs());
}

} // namespace

void VLFeed::rewriteEnclosureURLs(const std::function<QUrl(const QUrl &)> &rewrite)
{
    for (const auto &item : std::as_const(m_items)) {
        if (const std::shared_ptr<VLEnclosureUpload> &upload = item->itemAttributes()->enclosureUpload())
            upload->updateEnclosureURL();
        else if (VLItemEnclosure &enclosure = *item->enclosure(); !enclosure.url().isEmpty()) {
            // A rewrite never loses the address it could not redirect.
            if (const QUrl rewritten = rewrite(enclosure.url()); !rewritten.isEmpty())
                enclosure.setURL(rewritten);
        }
    }
    saveFeedFile();
}

void VLFeed::updateEnclosureURLs()
{
    const VLFeedAttributes &settings = *m_feedAttributes;
    rewriteEnclosureURLs([&settings](const QUrl &url) { return redirectedEnclosureURL(url, settings); });
}

void VLFeed::updateEnclosureURLsToRemoveRedirect(const QUrl &redirectURL)
{
    rewriteEnclosureURLs(
        [&redirectURL](const QUrl &url) { return VLURLRedirects::URLWithoutRedirectURL(url, redirectURL); });
}

QList<VLFeed::EnclosureURL> VLFeed::enclosureURLs() const
{
    QList<EnclosureURL> urls;
    urls.reserve(m_items.size());
    for (const auto &item : m_items)
        urls.append({item, item->guid(), item->enclosure()->url()});
    return urls;
}

void VLFeed::restoreEnclosureURLs(const QList<EnclosureURL> &urls)
{
    registerUndo([current = enclosureURLs()](VLFeed &feed) { feed.restoreEnclosureURLs(current); }, nullptr);
    for (const EnclosureURL &entry : urls) {
        // An item the editor has saved since is another object with the same GUID.
        std::shared_ptr<VLFeedItem> item = entry.item.lock();
        if (!item || !containsItem(item.get()))
            item = entry.guid.isEmpty() ? nullptr : itemWithGUID(entry.guid);
        if (item && item->enclosure()->url() != entry.url)
            item->enclosure()->setURL(entry.url);
    }
    saveFeedFile();
}
