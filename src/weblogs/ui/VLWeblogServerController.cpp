/*
 * Edits the connection settings of a weblog directly in its record: addresses, software, blog ID
 * and the account. The software decides which account page is shown, user name and password or a
 * Blogger sign-in with a list of blogs. Changes go into the record first, and the controls are
 * then set again from it. Auto-detection and the blog list answer later, so their callbacks check
 * that the controller still exists before touching it. The record can be set before the view is
 * built, so the update methods return early while there are no widgets.
 */
#include "VLWeblogServerController.h"

#include "VLGoogleSignIn.h"
#include "VLWeblogServerRules.h"

#include "platform/VLNotificationCenter.h"
#include "servers/VLServer.h"
#include "weblogs/VLBloggerAuthorization.h"
#include "weblogs/VLBloggerBlog.h"
#include "weblogs/VLBloggerBlogList.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogConnection.h"
#include "weblogs/VLWeblogPopupToWeblogSoftwareTransformer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace {

// The software pop-up, by position; position 5 is the separator.
constexpr qint64 SoftwareSeparatorPosition = 5;
// Counts the separator too: positions 0 to 8 with 5 taken leave eight software choices.
constexpr qint64 SoftwarePositions = 9;

} // namespace

// The shared holder of this pointer lives as long as the controller. Callbacks keep a weak
// reference to it, and a failed lock tells them that the controller is gone.
VLWeblogServerController::VLWeblogServerController(QObject *parent)
    : VLServerObjectController(parent), m_lifetime(std::make_shared<VLWeblogServerController *>(this))
{
}

VLWeblogServerController::~VLWeblogServerController()
{
    // The observer's callback captures this controller, so it must not stay registered. It is set
    // in buildView, so there is none if the view was not built.
    if (m_passwordObserver)
        VLNotificationCenter::defaultCenter().removeObserver(m_passwordObserver);
}

void VLWeblogServerController::setWeblog(const std::shared_ptr<VLWeblog> &weblog)
{
    m_weblog = weblog;
    reloadFields();
    updateControls();
    updateAuthView();
}

const VLServerDisplay *VLWeblogServerController::displayedRecord() const
{
    return m_weblog.get();
}

std::optional<VLAlert> VLWeblogServerController::alertForCommitting() const
{
    // Without a record there is nothing to check, and leaving the page is not held up.
    const auto failure = m_weblog ? VLWeblogServerRules::firstFailure(*m_weblog) : std::nullopt;
    if (!failure)
        return std::nullopt;
    return alertWithTexts(failure->messageText, failure->informativeText);
}

void VLWeblogServerController::buildView(QWidget *view, QFormLayout *form)
{
    addTextField(
        form, tr("Name:"), [this] { return m_weblog->name(); },
        [this](const QString &name) { m_weblog->setName(name); });

    addURLField(
        form, tr("Blog URL:"), [this] { return m_weblog->siteURL(); },
        [this](const QUrl &address) {
            m_weblog->setSiteURL(address);
            // The warning under the API URL depends on both addresses, so a change to either one
            // has to refresh it.
            updateControls();
        });
    auto *siteLine = new QHBoxLayout;
    m_autoDetectButton = new QPushButton(tr("Auto-Detect"), view);
    connect(m_autoDetectButton, &QPushButton::clicked, this, &VLWeblogServerController::autoDetectSettings);
    m_autoDetectProgressIndicator = new QProgressBar(view);
    m_autoDetectProgressIndicator->setRange(0, 0);
    m_autoDetectProgressIndicator->setMaximumWidth(60);
    m_autoDetectProgressIndicator->setTextVisible(false);
    m_autoDetectProgressIndicator->hide();
    siteLine->addWidget(m_autoDetectButton);
    siteLine->addWidget(m_autoDetectProgressIndicator);
    siteLine->addStretch(1);
    form->addRow(QString(), siteLine);

    m_softwarePopUp = new QComboBox(view);
    for (qint64 position = 0; position < SoftwarePositions; ++position) {
        // The separator takes a real position in the pop-up, so the indexes after it stay equal to
        // the positions the transformer works with.
        if (position == SoftwareSeparatorPosition) {
            m_softwarePopUp->insertSeparator(int(position));
            continue;
        }
        const qint64 software = VLWeblogPopupToWeblogSoftwareTransformer::reverseTransformedValue(position).toLongLong();
        m_softwarePopUp->addItem(software == VLWeblog::UnknownSoftware ? tr("Choose Software") : VLWeblog::softwareName(software));
    }
    form->addRow(tr("Software:"), m_softwarePopUp);
    connect(m_softwarePopUp, &QComboBox::activated, this, [this](int position) {
        if (!m_weblog)
            return;
        // The record is changed before the three refreshes, which read it. The last one may swap
        // the account page, since that depends on the software.
        m_weblog->setWeblogSoftware(VLWeblogPopupToWeblogSoftwareTransformer::reverseTransformedValue(position).toLongLong());
        reloadFields();
        updateControls();
        updateAuthView();
    });

    addURLField(
        form, tr("API URL:"), [this] { return m_weblog->endpointURL(); },
        [this](const QUrl &address) {
            m_weblog->setEndpointURL(address);
            updateControls();
        });
    m_endpointWarning = new QLabel(view);
    m_endpointWarning->setWordWrap(true);
    m_endpointWarning->hide();
    form->addRow(QString(), m_endpointWarning);
    addTextField(
        form, tr("Blog ID:"), [this] { return m_weblog->blogID(); },
        [this](const QString &blogID) { m_weblog->setBlogID(blogID); });

    m_authViewBox = new QStackedWidget(view);
    m_weblogAuthView = new QWidget(m_authViewBox);
    auto *accountForm = new QFormLayout(m_weblogAuthView);
    accountForm->setContentsMargins(0, 0, 0, 0);
    addTextField(
        accountForm, tr("User Name:"), [this] { return m_weblog->userName(); },
        [this](const QString &userName) { m_weblog->setUserName(userName); });
    m_passwordField = addTextField(
        accountForm, tr("Password:"), [this] { return m_weblog->password(); },
        [this](const QString &password) { m_weblog->setPassword(password); });
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_savePasswordSwitch = new QCheckBox(tr("Save password"), m_weblogAuthView);
    accountForm->addRow(QString(), m_savePasswordSwitch);
    // toggled also fires when code sets the check box, so updateControls blocks signals while it
    // does that.
    connect(m_savePasswordSwitch, &QCheckBox::toggled, this, [this](bool save) {
        if (m_weblog)
            m_weblog->setSavePassword(save);
    });
    // The view may be deleted before the controller, so the observer holds the field through a
    // guarded pointer.
    QPointer<QLineEdit> passwordField(m_passwordField);
    // A password can arrive after the fields were filled. The notification's object is compared
    // with the record shown now, so the password of another server does not end up in this field.
    m_passwordObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLServerPasswordRetrievedNotification, nullptr, [this, passwordField](const VLNotification &notification) {
            if (passwordField && m_weblog && notification.object == static_cast<const void *>(m_weblog.get()))
                passwordField->setText(m_weblog->password());
        });

    m_bloggerAuthView = new QWidget(m_authViewBox);
    auto *bloggerForm = new QFormLayout(m_bloggerAuthView);
    bloggerForm->setContentsMargins(0, 0, 0, 0);
    m_bloggerSignInButton = new QPushButton(m_bloggerAuthView);
    bloggerForm->addRow(tr("Account:"), m_bloggerSignInButton);
    // One button serves both ways, and the keychain is asked at the click, so the action follows
    // the present state even if the button's text is older.
    connect(m_bloggerSignInButton, &QPushButton::clicked, this, [this] {
        if (bloggerIsSignedIn())
            bloggerSignOut();
        else
            bloggerSignIn();
    });
    m_bloggerBlogsPopUp = new QComboBox(m_bloggerAuthView);
    bloggerForm->addRow(tr("Blog:"), m_bloggerBlogsPopUp);
    connect(m_bloggerBlogsPopUp, &QComboBox::activated, this, &VLWeblogServerController::chooseBloggerBlog);

    m_authViewBox->addWidget(m_weblogAuthView);
    m_authViewBox->addWidget(m_bloggerAuthView);
    form->addRow(m_authViewBox);
    // A record set before the view existed has not reached these widgets, because both methods
    // returned early then.
    updateControls();
    updateAuthView();
}

void VLWeblogServerController::updateControls()
{
    if (!m_softwarePopUp)
        return;
    const bool hasRecord = m_weblog != nullptr;
    for (QWidget *control : std::initializer_list<QWidget *>{m_softwarePopUp, m_autoDetectButton, m_savePasswordSwitch,
                                                            m_bloggerSignInButton, m_bloggerBlogsPopUp})
        control->setEnabled(hasRecord);
    // The loop above switches all these controls on for a record, so the stricter conditions for a
    // running detection or fetch have to come after it.
    m_autoDetectButton->setEnabled(hasRecord && !m_autoDetectInProgress);
    m_autoDetectProgressIndicator->setVisible(m_autoDetectInProgress);
    m_bloggerBlogsPopUp->setEnabled(hasRecord && !m_blogFetchInProgress);
    if (!hasRecord) {
        m_endpointWarning->hide();
        return;
    }
    {
        const QSignalBlocker blocker(m_softwarePopUp);
        m_softwarePopUp->setCurrentIndex(
            int(VLWeblogPopupToWeblogSoftwareTransformer::transformedValue(m_weblog->weblogSoftware()).toLongLong()));
    }
    {
        // Without the blocker, showing the record's value would fire toggled and write it straight
        // back into the record.
        const QSignalBlocker blocker(m_savePasswordSwitch);
        m_savePasswordSwitch->setChecked(m_weblog->savePassword());
    }
    const QString warning = VLWeblogServerRules::endpointWarning(m_weblog->siteURL(), m_weblog->endpointURL());
    m_endpointWarning->setText(warning);
    // An empty text means there is nothing to warn about, and the label then gives up its space.
    m_endpointWarning->setVisible(!warning.isEmpty());
}

// With a window the alert is a sheet on it and this returns without waiting for the answer;
// without one it runs modally.
void VLWeblogServerController::showSheetAlert(const QString &message, const QString &informative) const
{
    const VLAlert alert = alertWithTexts(message, informative);
    if (window())
        alert.beginSheetModalForWindow(window(), [](const VLAlert::Response &) {});
    else
        alert.runModal();
}

// --- Auto-detection

void VLWeblogServerController::autoDetectSettings()
{
    if (!m_weblog)
        return;
    // Brings an address that is still being typed into the record before it is read below.
    commitFields();
    if (m_weblog->siteURL().isEmpty()) {
        showSheetAlert(tr("Blog URL is empty."), tr("Enter the address of the blog and try again."));
        return;
    }
    // Set before updateControls, which reads the flag to disable the button and show the
    // indicator, so a second click cannot start another detection meanwhile.
    m_autoDetectInProgress = true;
    updateControls();
    // The result goes into the record the detection was started for.
    const std::shared_ptr<VLWeblog> record = m_weblog;
    VLWeblogConnection::autoDetectWeblogForURL(
        record->siteURL(), [lifetime = std::weak_ptr<VLWeblogServerController *>(m_lifetime),
                            record](const std::shared_ptr<VLWeblog> &detected, const VLError &error) {
            // Done before the check for the controller: the callback shares ownership of the
            // record, so the detected settings reach it even if the page is gone.
            if (detected)
                VLWeblogServerRules::takeDetectedSettings(*record, *detected);
            const auto alive = lifetime.lock();
            if (!alive)
                return;
            VLWeblogServerController *self = *alive;
            self->m_autoDetectInProgress = false;
            // The page may show another record by now. These refreshes read the current one, so
            // they are right in either case.
            self->reloadFields();
            self->updateControls();
            self->updateAuthView();
            if (!detected)
                self->showSheetAlert(tr("Unable to auto-detect settings."), error.localizedDescription());
        });
}

// --- Blogger

bool VLWeblogServerController::bloggerIsSignedIn()
{
    // The keychain is the only sign-in state and is asked each time, so there is no flag here to
    // go stale. The question names no weblog, so the answer is the same for all of them.
    return VLBloggerAuthorization::authorizationFromKeychain().has_value();
}

void VLWeblogServerController::updateAuthView()
{
    if (!m_authViewBox)
        return;
    if (!m_weblog || VLWeblogServerRules::accountViewForSoftware(m_weblog->weblogSoftware()) ==
                         VLWeblogServerRules::AccountView::UserNameAndPassword) {
        m_authViewBox->setCurrentWidget(m_weblogAuthView);
        return;
    }
    m_authViewBox->setCurrentWidget(m_bloggerAuthView);
    const auto authorization = VLBloggerAuthorization::authorizationFromKeychain();
    if (authorization) {
        // For Blogger the user name is not typed: it is the e-mail address of the signed-in
        // account, and it is emptied when nobody is signed in.
        m_weblog->setUserName(authorization->email);
        fetchBlogListFromBlogger();
    } else {
        m_weblog->setUserName(QString());
    }
    // Fills the pop-up from the list the record already has, so there is something to choose from
    // before the fetch answers and fills it again.
    updateBloggerBlogsPopUp();
    updateSignInButton();
}

void VLWeblogServerController::updateSignInButton()
{
    if (m_bloggerSignInButton)
        m_bloggerSignInButton->setText(bloggerIsSignedIn() ? tr("Sign Out") : tr("Sign In…"));
}

void VLWeblogServerController::bloggerSignIn()
{
    if (m_signIn)
        return;
    m_signIn = new VLGoogleSignIn(this);
    m_signIn->start(window(), [this](const std::optional<VLBloggerAuthorization> &authorization, const VLError &error) {
        // Deleted later, not now, because this callback is still being called by the object
        // itself.
        m_signIn->deleteLater();
        if (!authorization) {
            const VLAlert alert = alertWithTexts(tr("An error occurred authorizing Blogger."), error.localizedDescription());
            alert.runModal();
        } else if (m_weblog) {
            // The record is looked up when the sign-in ends, so the account goes to the weblog
            // shown then. A failed sign-in changes no record.
            m_weblog->setUserName(authorization->email);
            reloadFields();
            fetchBlogListFromBlogger();
        }
        updateSignInButton();
    });
}

void VLWeblogServerController::bloggerSignOut()
{
    // The keychain entry goes first, because updateSignInButton below asks the keychain which text
    // to show.
    VLBloggerAuthorization::removeFromKeychain();
    if (m_weblog)
        m_weblog->setUserName(QString());
    reloadFields();
    updateSignInButton();
}

// Starts at most one fetch at a time: a call made while one is running only drops the selected
// blog. Without a sign-in nothing is fetched.
void VLWeblogServerController::fetchBlogListFromBlogger()
{
    m_selectedBloggerBlog.reset();
    const auto authorization = VLBloggerAuthorization::authorizationFromKeychain();
    if (!authorization || m_blogFetchInProgress)
        return;
    m_blogFetchInProgress = true;
    updateControls();
    VLBloggerBlogList::fetchBlogsOfSelf(
        *authorization, [lifetime = std::weak_ptr<VLWeblogServerController *>(m_lifetime)](
                            const std::optional<QList<std::shared_ptr<VLBloggerBlog>>> &blogs, const VLError &error) {
            const auto alive = lifetime.lock();
            if (!alive)
                return;
            VLWeblogServerController *self = *alive;
            // Cleared before the result is looked at, so that after an error too the pop-up is
            // enabled again and a new fetch can start.
            self->m_blogFetchInProgress = false;
            self->updateControls();
            // No list means failure, and the record keeps the one it had. An empty list is a valid
            // answer and replaces the old one.
            if (!blogs) {
                const VLAlert alert = alertWithTexts(tr("An error occurred fetching the list of blogs."),
                                                     error.localizedDescription());
                alert.runModal();
                return;
            }
            // The list goes into the record shown when it arrives.
            if (self->m_weblog) {
                self->m_weblog->setBloggerBlogs(*blogs);
                self->updateBloggerBlogsPopUp();
            }
        });
}

void VLWeblogServerController::refreshBloggerBlogs()
{
    fetchBlogListFromBlogger();
}

void VLWeblogServerController::updateBloggerBlogsPopUp()
{
    if (!m_bloggerBlogsPopUp)
        return;
    const QSignalBlocker blocker(m_bloggerBlogsPopUp);
    m_bloggerBlogsPopUp->clear();
    // The selection is dropped along with the items and set again below only if the new menu names
    // a selected blog.
    m_selectedBloggerBlog.reset();
    if (!m_weblog)
        return;
    const QList<std::shared_ptr<VLBloggerBlog>> blogs = m_weblog->bloggerBlogs().value_or(QList<std::shared_ptr<VLBloggerBlog>>());
    const VLWeblogServerRules::BlogMenu menu = VLWeblogServerRules::blogMenu(blogs, m_weblog->siteURL());
    for (const VLWeblogServerRules::BlogMenuItem &item : menu.items) {
        if (item.kind == VLWeblogServerRules::BlogMenuItem::Separator) {
            m_bloggerBlogsPopUp->insertSeparator(m_bloggerBlogsPopUp->count());
            continue;
        }
        // The blog's index in the list travels with the item, since separators and the refresh
        // item take positions too and a position alone does not tell the blog. The kind goes into
        // the next role, where chooseBloggerBlog reads it.
        m_bloggerBlogsPopUp->addItem(item.title, QVariant::fromValue(qint64(item.blogIndex)));
        m_bloggerBlogsPopUp->setItemData(m_bloggerBlogsPopUp->count() - 1, item.kind, Qt::UserRole + 1);
        if (!item.toolTip.isEmpty())
            m_bloggerBlogsPopUp->setItemData(m_bloggerBlogsPopUp->count() - 1, item.toolTip, Qt::ToolTipRole);
    }
    // A negative index stands for no selected blog and must not reach the list.
    if (menu.selectedBlog >= 0)
        m_selectedBloggerBlog = blogs.at(menu.selectedBlog);
    m_bloggerBlogsPopUp->setCurrentIndex(int(menu.selectedItem));
}

// Acts on the item's stored kind, not on its title. Refresh starts a new fetch and leaves the
// record as it is; a blog is copied into the record.
void VLWeblogServerController::chooseBloggerBlog(int itemIndex)
{
    if (!m_weblog || !m_bloggerBlogsPopUp)
        return;
    const int kind = m_bloggerBlogsPopUp->itemData(itemIndex, Qt::UserRole + 1).toInt();
    if (kind == VLWeblogServerRules::BlogMenuItem::Refresh) {
        refreshBloggerBlogs();
        return;
    }
    const qint64 blogIndex = m_bloggerBlogsPopUp->itemData(itemIndex).toLongLong();
    const QList<std::shared_ptr<VLBloggerBlog>> blogs = m_weblog->bloggerBlogs().value_or(QList<std::shared_ptr<VLBloggerBlog>>());
    // The stored index is checked against the record's present list: with three blogs 0 to 2 are
    // taken, while 3 or -1 gives no blog, and the record stays unchanged.
    m_selectedBloggerBlog = kind == VLWeblogServerRules::BlogMenuItem::Blog && blogIndex >= 0 && blogIndex < blogs.size()
                                ? blogs.at(blogIndex)
                                : nullptr;
    if (!m_selectedBloggerBlog)
        return;
    m_weblog->setName(m_selectedBloggerBlog->name());
    m_weblog->setSiteURL(m_selectedBloggerBlog->URL());
    m_weblog->setBlogID(m_selectedBloggerBlog->identifier());
    reloadFields();
    // The new blog address can change the warning about the API URL, which is worked out again
    // here.
    updateControls();
}
