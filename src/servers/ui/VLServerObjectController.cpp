/*
 * Runs the form in which a record is edited. view builds the form once and bindField ties its
 * fields to the record by a read and a write function; reloadFields then carries values from the
 * record to the fields, and commitFields carries typed text back. commitEditing commits before it
 * validates, and choosePath goes through commitEditing before it lets the user browse for a
 * folder.
 */
#include "VLServerObjectController.h"

#include "platform/VLNotificationCenter.h"
#include "servers/VLServer.h"
#include "servers/VLServerDisplay.h"
#include "servers/VLServerValidation.h"
#include "servers/ui/VLServerBrowserController.h"

#include "controls/VLStringToURLTransformer.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLineEdit>
#include <QWidget>

VLServerObjectController::VLServerObjectController(QObject *parent) : QObject(parent) {}

VLServerObjectController::~VLServerObjectController()
{
    // The view is owned by whoever shows it once shown; a view never shown is ours.
    if (m_view && !m_view->parent())
        delete m_view.data();
    // Created without a parent in choosePath, so it is deleted here.
    delete m_serverBrowser;
    // The observer's handler captures this, so it must not outlive the controller.
    if (m_passwordObserver)
        VLNotificationCenter::defaultCenter().removeObserver(m_passwordObserver);
}

// Fills the field once the edited server's password arrives. The server is looked up at that
// moment and compared by address, so a password for another record is ignored. The field is
// guarded because it can be destroyed before the controller. One observer is remembered for
// removal, so call this once per controller.
void VLServerObjectController::refillFieldWhenPasswordIsRetrieved(QLineEdit *field)
{
    QPointer<QLineEdit> guardedField(field);
    m_passwordObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLServerPasswordRetrievedNotification, nullptr, [this, guardedField](const VLNotification &notification) {
            const std::shared_ptr<VLServer> server = editedServer();
            if (guardedField && server && notification.object == static_cast<const void *>(server.get()))
                guardedField->setText(server->password());
        });
}

QWidget *VLServerObjectController::view()
{
    if (!m_view) {
        m_view = new QWidget;
        auto *form = new QFormLayout(m_view);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        // buildView binds the fields, so it has to run before reloadFields can fill them.
        buildView(m_view, form);
        reloadFields();
    }
    return m_view;
}

QLineEdit *VLServerObjectController::nameField()
{
    // The name field is not known until the form has been built.
    view();
    return m_nameField;
}

QLineEdit *VLServerObjectController::addTextField(QFormLayout *form, const QString &label,
                                                  std::function<QString()> read,
                                                  std::function<void(const QString &)> write)
{
    auto *field = new QLineEdit(form->parentWidget());
    form->addRow(label, field);
    bindField(field, std::move(read), std::move(write));
    return field;
}

void VLServerObjectController::bindField(QLineEdit *field, std::function<QString()> read,
                                         std::function<void(const QString &)> write)
{
    // The first field bound counts as the name field, so a form must bind its name before the
    // others.
    if (!m_nameField)
        m_nameField = field;
    // write is copied here because the connection below moves it away; moving it here already
    // would leave the connection an empty function.
    m_bindings.append({field, std::move(read), write});
    // Fires on Return or loss of focus and leaves the modified flag set, so commitFields may write
    // the same text a second time.
    connect(field, &QLineEdit::editingFinished, this, [field, write = std::move(write)] { write(field->text()); });
}

QLineEdit *VLServerObjectController::addURLField(QFormLayout *form, const QString &label, std::function<QUrl()> read,
                                                 std::function<void(const QUrl &)> write)
{
    return addTextField(
        form, label, [read = std::move(read)] { return VLStringToURLTransformer::transformedValue(read()).toString(); },
        [write = std::move(write)](const QString &text) {
            write(VLStringToURLTransformer::reverseTransformedValue(text).toUrl());
        });
}

QLineEdit *VLServerObjectController::addPathField(QFormLayout *form,
                                                  const std::function<std::shared_ptr<VLServer>()> &server)
{
    auto *field = new QLineEdit(form->parentWidget());
    // The server is asked for at each read and write rather than kept, so the field follows a
    // change of record. The function must return a record whenever that happens.
    bindField(
        field, [server] { return server()->path(); }, [server](const QString &path) { server()->setPath(path); });
    auto *choose = new QPushButton(tr("Choose..."), form->parentWidget());
    connect(choose, &QPushButton::clicked, this, &VLServerObjectController::choosePath);
    auto *line = new QHBoxLayout;
    line->addWidget(field, 1);
    line->addWidget(choose);
    form->addRow(tr("Site Folder:"), line);
    return field;
}

void VLServerObjectController::reloadFields()
{
    const bool hasRecord = displayedRecord() != nullptr;
    for (const FieldBinding &binding : std::as_const(m_bindings)) {
        if (!binding.field)
            continue;
        binding.field->setEnabled(hasRecord);
        const QString text = hasRecord ? binding.read() : QString();
        // setText moves the cursor to the end and clears the undo history, so a field that already
        // shows the right text is left alone.
        if (binding.field->text() != text)
            binding.field->setText(text);
    }
}

void VLServerObjectController::commitFields()
{
    if (!displayedRecord())
        return;
    for (const FieldBinding &binding : std::as_const(m_bindings)) {
        // Catches text typed in a field that still has the focus, whose editingFinished has not
        // come yet. Text put there by setText does not count as modified and is not written back.
        if (binding.field && binding.field->isModified()) {
            binding.write(binding.field->text());
            binding.field->setModified(false);
        }
    }
}

VLAlert VLServerObjectController::alertWithTexts(const QString &message, const QString &informative)
{
    return VLAlert{message, informative, {tr("OK")}};
}

bool VLServerObjectController::windowIsModal() const
{
    return m_window && (m_window->isModal() || m_window->windowModality() != Qt::NonModal);
}

void VLServerObjectController::showAlert(const VLAlert &alert) const
{
    // With no window, or a modal one, the alert runs modally; otherwise it is a sheet on the
    // window, and its answer is not needed.
    if (!m_window || windowIsModal())
        alert.runModal();
    else
        alert.beginSheetModalForWindow(m_window, [](const VLAlert::Response &) {});
}

std::optional<VLAlert> VLServerObjectController::alertForCommitting() const
{
    const std::shared_ptr<VLServer> server = editedServer();
    // Reports the first failure found. Without a server there is nothing to validate, and
    // committing succeeds.
    const auto failure = server ? VLServerValidation::firstFailure(*server) : std::nullopt;
    if (!failure)
        return std::nullopt;
    return alertWithTexts(failure->messageText, failure->informativeText);
}

// Returns whether the editor may be left. The fields are written first so that the checks see what
// was just typed; no record, or an empty one while those are allowed, passes without validation.
bool VLServerObjectController::commitEditing()
{
    commitFields();
    const VLServerDisplay *record = displayedRecord();
    if (!record)
        return true;
    if (m_allowEmptyServers && record->isEmpty())
        return true;
    const std::optional<VLAlert> alert = alertForCommitting();
    if (!alert)
        return true;
    // A hidden editor refuses silently.
    if (m_window && m_window->isVisible())
        showAlert(*alert);
    return false;
}

void VLServerObjectController::choosePath()
{
    const std::shared_ptr<VLServer> server = editedServer();
    // Browsing works from the record, so typed text is committed first, and a record that fails
    // validation ends the attempt here.
    if (!server || !commitEditing())
        return;
    if (!m_serverBrowser) {
        m_serverBrowser = new VLServerBrowserController;
        m_serverBrowser->setCanChooseFiles(false);
        m_serverBrowser->setCanChooseFolders(true);
        // The site folder may lie anywhere the login reaches: browsing starts in the home folder.
        m_serverBrowser->setCanBrowseBelowServerPath(true);
    }
    if (windowIsModal()) {
        // setPath changes the record behind the field's back, hence the reload that follows.
        if (m_serverBrowser->showBrowserPanelForServer(server, server->path()))
            server->setPath(m_serverBrowser->selectedPath());
        reloadFields();
        return;
    }
    // The sheet answers later, when the controller may be gone or may show another record. The
    // guarded pointer covers the first case; the captured server makes sure the path goes to the
    // record the browsing began with. A result of 1 means a folder was chosen.
    QPointer<VLServerObjectController> self(this);
    m_serverBrowser->showBrowserSheetForServer(server, server->path(), m_window, [self, server](int result) {
        if (!self || result != 1)
            return;
        server->setPath(self->m_serverBrowser->selectedPath());
        self->reloadFields();
    });
}
