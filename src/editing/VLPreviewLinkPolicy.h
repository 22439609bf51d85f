#pragma once

#include <QUrl>

#include <functional>

// What the previews do with a navigation, and the one way a link from a preview reaches the desktop. Every
// preview (item pages, release notes, the store page), the link field and the enclosure's Open command
// decide here.
namespace VLPreviewLinkPolicy {

enum class NavigationType { Link, Typed, FormSubmitted, BackForward, Reload, Redirect, Other };

enum class Decision {
    Allow,         // the preview loads it
    Cancel,        // nothing happens
    CancelAndOpen, // the preview stays; the address goes to the desktop
};

struct Navigation
{
    QUrl url;
    NavigationType type = NavigationType::Other;
    bool isMainFrame = true;
    // The page's own address; a link to a fragment of it scrolls the page.
    QUrl currentURL;
    // A load the program started itself (a page of ours, or the release notes it requested).
    bool isOwnLoad = false;
};

Decision decide(const Navigation &navigation);

// True for the schemes the desktop may be given: http, https and mailto.
bool isOpenableLink(const QUrl &url);

// Hands an openable address to the desktop (QDesktopServices by default); false when the address is not
// openable or the desktop refused it.
bool openLink(const QUrl &url);
// Hands the user's own local file (an enclosure's) to the desktop's default application.
bool openLocalFile(const QUrl &fileURL);
// Tests put a recorder here; an empty function restores the desktop.
void setOpener(std::function<bool(const QUrl &)> opener);

} // namespace VLPreviewLinkPolicy
