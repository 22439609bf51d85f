/*
 * Decides what a preview does with a navigation from its type, frame and address, and hands
 * addresses to the desktop or to the opener set in its place. decide() only returns the verdict
 * and opens nothing; openLink() tests the address again itself. Both opening functions share one
 * process-wide opener.
 */
#include "VLPreviewLinkPolicy.h"

#include <QDesktopServices>

namespace VLPreviewLinkPolicy {

namespace {

std::function<bool(const QUrl &)> &currentOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

bool isFragmentOfPage(const QUrl &url, const QUrl &page)
{
    // The addresses must be equal apart from their fragments, so a different query makes it an
    // ordinary link, and so does an empty fragment.
    return url.hasFragment() && !url.fragment().isEmpty() && page.isValid() &&
           url.adjusted(QUrl::RemoveFragment) == page.adjusted(QUrl::RemoveFragment);
}

} // namespace

Decision decide(const Navigation &navigation)
{
    switch (navigation.type) {
    case NavigationType::Other:
    case NavigationType::Typed:
        return navigation.isOwnLoad ? Decision::Allow : Decision::Cancel;
    case NavigationType::Link:
        if (navigation.isMainFrame && isFragmentOfPage(navigation.url, navigation.currentURL))
            return Decision::Allow;
        return isOpenableLink(navigation.url) ? Decision::CancelAndOpen : Decision::Cancel;
    case NavigationType::FormSubmitted:
    case NavigationType::BackForward:
    case NavigationType::Reload:
    case NavigationType::Redirect:
        return Decision::Cancel;
    }
    return Decision::Cancel;
}

bool isOpenableLink(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host, so its path, the recipient, is tested instead.
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool openLink(const QUrl &url)
{
    if (!isOpenableLink(url))
        return false;
    if (const auto &opener = currentOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

bool openLocalFile(const QUrl &fileURL)
{
    // The file scheme would fail isOpenableLink(), so local files have this test of their own.
    if (!fileURL.isLocalFile() || fileURL.toLocalFile().isEmpty())
        return false;
    if (const auto &opener = currentOpener())
        return opener(fileURL);
    return QDesktopServices::openUrl(fileURL);
}

void setOpener(std::function<bool(const QUrl &)> opener)
{
    currentOpener() = std::move(opener);
}

} // namespace VLPreviewLinkPolicy
