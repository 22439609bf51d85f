/*
 * Turns a weblog record, a list of Blogger blogs or a pair of addresses into what the weblog page
 * needs: the failure to report, the account view, the pop-up's items or a warning. The functions
 * keep no state between calls, and only takeDetectedSettings writes anything, to the record it is
 * given. Messages are marked for translation where they are written and looked up only when one is
 * returned.
 */
#include "VLWeblogServerRules.h"

#include "weblogs/VLBloggerBlog.h"
#include "weblogs/VLWeblog.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace {

QString translatedRule(const char *text)
{
    // Qt finds a translation by context and source text together, so this context has to equal the
    // one in the QT_TRANSLATE_NOOP marks; with another, the untranslated text would come back.
    return QCoreApplication::translate("VLWeblogServerController", text);
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

std::optional<VLWeblogServerRules::Failure> VLWeblogServerRules::firstFailure(const VLWeblog &weblog)
{
    const bool blogger = weblog.weblogSoftware() == VLWeblog::BloggerSoftware;
    struct Check
    {
        bool fails;
        const char *message;
        const char *informative;
    };
    // The order of the rows is the order of priority: a Blogger record with a name and address but
    // neither user name nor blog ID reports the missing sign-in first. The two user name rows
    // exclude each other through blogger. The last two depend on the protocol, not the software:
    // the Blogger protocol needs no endpoint and Atom no blog ID.
    const Check checks[] = {
        {weblog.name().isEmpty(), QT_TRANSLATE_NOOP("VLWeblogServerController", "No Name entered."),
         QT_TRANSLATE_NOOP("VLWeblogServerController", "Enter a descriptive name for the blog and try again.")},
        {weblog.siteURL().isEmpty(), QT_TRANSLATE_NOOP("VLWeblogServerController", "Blog URL is empty."),
         QT_TRANSLATE_NOOP("VLWeblogServerController", "Enter the address of the blog and try again.")},
        {weblog.weblogSoftware() == VLWeblog::UnknownSoftware,
         QT_TRANSLATE_NOOP("VLWeblogServerController", "No Blog Software chosen."),
         QT_TRANSLATE_NOOP("VLWeblogServerController", "Choose the software for the blog and try again.")},
        {weblog.userName().isEmpty() && blogger, QT_TRANSLATE_NOOP("VLWeblogServerController", "Not signed into Blogger."),
         QT_TRANSLATE_NOOP("VLWeblogServerController", "Sign in, select the correct blog and try again.")},
        {weblog.userName().isEmpty() && !blogger, QT_TRANSLATE_NOOP("VLWeblogServerController", "No User Name entered."),
         QT_TRANSLATE_NOOP("VLWeblogServerController", "Enter a user name and try again.")},
        {weblog.endpointURL().isEmpty() && weblog.weblogProtocol() != VLWeblog::BloggerProtocol,
         QT_TRANSLATE_NOOP("VLWeblogServerController", "No API URL entered."),
         QT_TRANSLATE_NOOP("VLWeblogServerController", "Enter an API URL and try again or click Auto-Detect.")},
        {weblog.blogID().isEmpty() && weblog.weblogProtocol() != VLWeblog::AtomProtocol,
         QT_TRANSLATE_NOOP("VLWeblogServerController", "No Blog ID entered."),
         QT_TRANSLATE_NOOP("VLWeblogServerController", "Enter a Blog ID and try again or click Auto-Detect.")},
    };
    for (const Check &check : checks) {
        if (check.fails)
            return Failure{translatedRule(check.message), translatedRule(check.informative)};
    }
    return std::nullopt;
}

VLWeblogServerRules::AccountView VLWeblogServerRules::accountViewForSoftware(qint64 software)
{
    // Software that is still unknown gets the user name and password view too.
    return software == VLWeblog::BloggerSoftware ? AccountView::BloggerSignIn : AccountView::UserNameAndPassword;
}

VLWeblogServerRules::BlogMenu VLWeblogServerRules::blogMenu(const QList<std::shared_ptr<VLBloggerBlog>> &blogs,
                                                            const QUrl &siteURL)
{
    QString site = siteURL.toString();
    if (!site.endsWith(u'/'))
        site.append(u'/');
    BlogMenu menu;
    for (qsizetype index = 0; index < blogs.size(); ++index) {
        const QString address = blogs.at(index)->URL().toString();
        menu.items.append({BlogMenuItem::Blog, blogs.at(index)->name(), address, index});
        if (address == site) {
            menu.selectedBlog = index;
            // The item just appended is the last one, so its position is the size less one. The
            // loop goes on after a match, which lets a later blog with the same address replace
            // it.
            menu.selectedItem = menu.items.size() - 1;
        }
    }
    menu.items.append({BlogMenuItem::Separator, QString(), QString()});
    menu.items.append({BlogMenuItem::Refresh, translatedRule(QT_TRANSLATE_NOOP("VLWeblogServerController", "Refresh")),
                       QString()});
    // With two blogs and no match the items are 0 and 1 for the blogs, 2 the separator, 3
    // "Refresh" and 4 this one, which becomes the selected item while selectedBlog stays -1.
    if (menu.selectedBlog < 0) {
        menu.items.append({BlogMenuItem::NoBlogSelected,
                           translatedRule(QT_TRANSLATE_NOOP("VLWeblogServerController", "No Blog Selected")), QString()});
        menu.selectedItem = menu.items.size() - 1;
    }
    return menu;
}

void VLWeblogServerRules::takeDetectedSettings(VLWeblog &record, const VLWeblog &detected)
{
    record.setWeblogSoftware(detected.weblogSoftware());
    // A name the user has typed survives detection; the software, endpoint and blog ID are
    // replaced regardless.
    if (record.name().isEmpty() || record.name() == VLWeblog::defaultServerName())
        record.setName(detected.name());
    record.setEndpointURL(detected.endpointURL());
    record.setBlogID(detected.blogID());
}

QString VLWeblogServerRules::endpointWarning(const QUrl &siteURL, const QUrl &endpointURL)
{
    if (endpointURL.isEmpty())
        return QString();
    if (!siteURL.host().isEmpty() && endpointURL.host().compare(siteURL.host(), Qt::CaseInsensitive) != 0)
        return translatedRule(QT_TRANSLATE_NOOP("VLWeblogServerController",
                                                "The API URL is on another host than the blog: check it before you save."));
    if (endpointURL.scheme() == QLatin1String("http") && !isLoopbackHost(endpointURL.host()))
        return translatedRule(
            QT_TRANSLATE_NOOP("VLWeblogServerController", "The API URL is not encrypted: the password will be sent in the clear."));
    return QString();
}
