#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class VLBloggerBlog;
class VLWeblog;

// The decisions of the weblog page of the Servers window, apart from its widgets.
namespace VLWeblogServerRules {

struct Failure
{
    QString messageText;
    QString informativeText;
};
// The first check of the record that fails, in the page's order; none when the record may be left.
std::optional<Failure> firstFailure(const VLWeblog &weblog);

enum class AccountView { UserNameAndPassword, BloggerSignIn };
AccountView accountViewForSoftware(qint64 software);

// One item of the Blogger blogs pop-up.
struct BlogMenuItem
{
    enum Kind { Blog, Separator, Refresh, NoBlogSelected };
    Kind kind;
    QString title;
    QString toolTip;
    // The blog's position in the list, for Blog items.
    qsizetype blogIndex = -1;
};
struct BlogMenu
{
    QList<BlogMenuItem> items;
    qsizetype selectedItem = -1;
    // The blog whose address is the site's (the last that matches), -1 when none.
    qsizetype selectedBlog = -1;
};
// The blogs in order, a separator and "Refresh"; the blog whose address is the site address (either with
// or without its trailing "/") is selected, otherwise a last item "No Blog Selected" is.
BlogMenu blogMenu(const QList<std::shared_ptr<VLBloggerBlog>> &blogs, const QUrl &siteURL);

// Takes a detected weblog's software, endpoint and blog ID (also when empty) into the record through its
// undoable setters, and its name only while the record's is empty or the default name.
void takeDetectedSettings(VLWeblog &record, const VLWeblog &detected);

// A warning for an endpoint the password should not go to without a second look: on another host than the
// blog's site, or plain http to a host that is not this computer. Empty when there is nothing to say.
QString endpointWarning(const QUrl &siteURL, const QUrl &endpointURL);

} // namespace VLWeblogServerRules
