#pragma once

#include "platform/VLAlert.h"
#include "servers/ui/VLServerBrowserController.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QFormLayout;
class QWidget;
class VLServer;
class VLServerDisplay;

// The base of every record editor of the Servers window and the new-server sheet: it shows one record in
// a view of its own, checks it before the record may be used (commitEditing), and runs the choosers that
// fill its fields. Alerts and choosers attach to the editor's window, or run application-modal when that
// window is itself modal. Fields write to the record when their editing ends; commitEditing ends it.
class VLServerObjectController : public QObject
{
    Q_OBJECT

public:
    explicit VLServerObjectController(QObject *parent = nullptr);
    ~VLServerObjectController() override;

    // Whether a record still as new passes commitEditing untouched; YES after construction.
    bool allowEmptyServers() const { return m_allowEmptyServers; }
    void setAllowEmptyServers(bool allow) { m_allowEmptyServers = allow; }
    // The window that shows the editor's view.
    QWidget *window() const { return m_window; }
    void setWindow(QWidget *window) { m_window = window; }

    // The editing view, made on first use.
    QWidget *view();
    // The field that gets the focus when a record is added.
    QLineEdit *nameField();

    // YES when the record may be used; on NO an alert was shown while the window is visible.
    virtual bool commitEditing();

    // Hands every field's text to the record.
    void commitFields();

    // Lets the user pick the record's site folder on its server (after validating it).
    virtual void choosePath();
    VLServerBrowserController *serverBrowser() const { return m_serverBrowser; }

    // Whether the window is itself modal: choosers and alerts then run application-modal.
    bool windowIsModal() const;
    // Shows the alert application-modal when the window is modal, else on the window.
    void showAlert(const VLAlert &alert) const;

protected:
    // The record shown, for the empty test; none without one.
    virtual const VLServerDisplay *displayedRecord() const = 0;
    // The server record edited, for the site folder chooser; none for other records.
    virtual std::shared_ptr<VLServer> editedServer() const { return nullptr; }
    // The first refusal of the record's fields, or none; for a server record, its kind's checks.
    virtual std::optional<VLAlert> alertForCommitting() const;
    // Builds the view's fields into the form (through the add... helpers) and other widgets.
    virtual void buildView(QWidget *view, QFormLayout *form) = 0;

    // A text field that shows read() and hands its text to write() when its editing ends (or at
    // commitEditing). Fields are filled again by reloadFields().
    QLineEdit *addTextField(QFormLayout *form, const QString &label, std::function<QString()> read,
                            std::function<void(const QString &)> write);
    // The same for a web address: shown readable, typed text made an address ("http://" when it has no
    // scheme).
    QLineEdit *addURLField(QFormLayout *form, const QString &label, std::function<QUrl()> read,
                           std::function<void(const QUrl &)> write);
    // The site folder field with its Choose button, which runs choosePath().
    QLineEdit *addPathField(QFormLayout *form, const std::function<std::shared_ptr<VLServer>()> &server);
    // Fills every field from the record; call after the record changed.
    void reloadFields();
    // Keeps the field showing the edited server's password when the record finds it in the secret store.
    void refillFieldWhenPasswordIsRetrieved(QLineEdit *field);
    // A text from an alert table of this editor.
    static VLAlert alertWithTexts(const QString &message, const QString &informative);

private:
    void bindField(QLineEdit *field, std::function<QString()> read, std::function<void(const QString &)> write);

    struct FieldBinding
    {
        QPointer<QLineEdit> field;
        std::function<QString()> read;
        std::function<void(const QString &)> write;
    };

    bool m_allowEmptyServers = true;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_view;
    QLineEdit *m_nameField = nullptr;
    QList<FieldBinding> m_bindings;
    QPointer<VLServerBrowserController> m_serverBrowser;
    quint64 m_passwordObserver = 0;
};
