#pragma once

#include "servers/ui/VLServerObjectController.h"

#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class VLBloggerBlog;
class VLGoogleSignIn;
class VLWeblog;

// The weblog page of the Servers window: the blog's name, home page, software, programming interface, blog
// ID and account. Auto-Detect fills the settings from the home page; for Blogger the account is a Google
// sign-in in the user's browser, with the account's blogs to choose from. Every edit goes through the
// record's undoable setters; the record is checked before the window leaves it.
class VLWeblogServerController : public VLServerObjectController
{
    Q_OBJECT

public:
    explicit VLWeblogServerController(QObject *parent = nullptr);
    ~VLWeblogServerController() override;

    const std::shared_ptr<VLWeblog> &weblog() const { return m_weblog; }
    void setWeblog(const std::shared_ptr<VLWeblog> &weblog);

    bool autoDetectInProgress() const { return m_autoDetectInProgress; }
    bool blogFetchInProgress() const { return m_blogFetchInProgress; }
    const std::shared_ptr<VLBloggerBlog> &selectedBloggerBlog() const { return m_selectedBloggerBlog; }
    // Whether a Blogger authorisation is stored.
    static bool bloggerIsSignedIn();

    void autoDetectSettings();
    void bloggerSignIn();
    void bloggerSignOut();
    // Copies the blog of the pop-up's item into the record; "No Blog Selected" changes nothing.
    void chooseBloggerBlog(int itemIndex);
    void refreshBloggerBlogs();

    QComboBox *softwarePopUp() const { return m_softwarePopUp; }
    QPushButton *autoDetectButton() const { return m_autoDetectButton; }
    QProgressBar *autoDetectProgressIndicator() const { return m_autoDetectProgressIndicator; }
    QLabel *endpointWarningLabel() const { return m_endpointWarning; }
    QStackedWidget *authViewBox() const { return m_authViewBox; }
    QWidget *weblogAuthView() const { return m_weblogAuthView; }
    QWidget *bloggerAuthView() const { return m_bloggerAuthView; }
    QPushButton *bloggerSignInButton() const { return m_bloggerSignInButton; }
    QComboBox *bloggerBlogsPopUp() const { return m_bloggerBlogsPopUp; }
    QLineEdit *passwordField() const { return m_passwordField; }
    QCheckBox *savePasswordSwitch() const { return m_savePasswordSwitch; }

protected:
    const VLServerDisplay *displayedRecord() const override;
    std::optional<VLAlert> alertForCommitting() const override;
    void buildView(QWidget *view, QFormLayout *form) override;

private:
    // The widgets that no field binding fills, from the record.
    void updateControls();
    void updateAuthView();
    void updateSignInButton();
    void fetchBlogListFromBlogger();
    void updateBloggerBlogsPopUp();
    void showSheetAlert(const QString &message, const QString &informative) const;

    std::shared_ptr<VLWeblog> m_weblog;
    bool m_autoDetectInProgress = false;
    bool m_blogFetchInProgress = false;
    std::shared_ptr<VLBloggerBlog> m_selectedBloggerBlog;
    QPointer<VLGoogleSignIn> m_signIn;
    quint64 m_passwordObserver = 0;
    // Answers of blog lists and detections that arrive after the page has gone reach nobody.
    std::shared_ptr<VLWeblogServerController *> m_lifetime;

    QComboBox *m_softwarePopUp = nullptr;
    QPushButton *m_autoDetectButton = nullptr;
    QProgressBar *m_autoDetectProgressIndicator = nullptr;
    QLabel *m_endpointWarning = nullptr;
    QStackedWidget *m_authViewBox = nullptr;
    QWidget *m_weblogAuthView = nullptr;
    QWidget *m_bloggerAuthView = nullptr;
    QPushButton *m_bloggerSignInButton = nullptr;
    QComboBox *m_bloggerBlogsPopUp = nullptr;
    QLineEdit *m_passwordField = nullptr;
    QCheckBox *m_savePasswordSwitch = nullptr;
};
