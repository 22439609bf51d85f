/*
 * Builds and runs the sheet that sends one feed to its servers. showSheetForFeed loads the feed
 * into m_settings and then either publishes straight away or opens the dialog on step 0 (setup) or
 * step 1 (confirm). Each control writes the user's input into m_settings, whose change handler
 * runs showSettings to copy the values back into the widgets, so the settings object and not the
 * widgets holds the state. next() validates the current step before it moves on or calls
 * publish(), which prepares the files, gathers missing passwords and queues a job. A sheet that
 * was shown finishes through endSheet, which closes the dialog and hands the return code to the
 * completion handler once.
 */
#include "VLPublishPanel.h"

#include "VLPublishFileUploadsController.h"
#include "VLRecordsSortedByName.h"

#include "controls/VLImageAndTextCell.h"
#include "controls/VLPublishDisclosureView.h"
#include "controls/VLTableView.h"
#include "model/VLFeed.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLCurrentEvent.h"
#include "platform/VLHelp.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishManager.h"
#include "servers/VLServer.h"
#include "servers/ui/VLServerController.h"
#include "servers/ui/VLServerEditPanel.h"
#include "servers/ui/VLServerPasswordPanel.h"
#include "weblogs/VLWeblog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The items of the server and weblog pop-ups that run a command instead of choosing a record carry it here.
constexpr int PublishPopupCommandRole = Qt::UserRole + 1;
// Values start at 1 because an item that stands for a record has nothing under the command role,
// and toInt() of that missing value is 0. Zero therefore means "a record was chosen".
enum PublishPopupCommand { NewRecordCommand = 1, EditRecordsCommand = 2 };

QLabel *makePreviewLabel()
{
    auto *label = new QLabel;
    // Addresses are made of server records that may come from elsewhere: never markup.
    label->setTextFormat(Qt::PlainText);
    // Lets the user select the address with the mouse and copy it, though it cannot be edited.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// QLineEdit::setText moves the cursor to the end and drops the selection. A keystroke goes to the
// settings and comes back through showSettings, so without the comparison the cursor would jump to
// the end while the user types in the middle of a path.
void setFieldText(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

// The order of construction matters: the uploads controller comes before the views because the
// confirm table takes it as its model, and the change handler is installed last because
// showSettings touches widgets from both views and from the button rows.
VLPublishPanel::VLPublishPanel(QWidget *parent) : QDialog(parent), m_folderChooser(this)
{
    setWindowTitle(tr("Publish"));
    setWindowModality(Qt::WindowModal);
    m_uploadsController = new VLPublishFileUploadsController(m_settings, this);

    m_viewArea = new QWidget;
    auto *viewLayout = new QVBoxLayout(m_viewArea);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    // Both views live in the same layout and showView swaps which one is hidden. The confirm view
    // has to start hidden, since currentView() decides by its visibility alone.
    m_setupView = makeSetupView();
    m_confirmView = makeConfirmView();
    viewLayout->addWidget(m_setupView);
    viewLayout->addWidget(m_confirmView);
    m_confirmView->hide();

    // The two rows are kept in a stack apart from the views, so the confirm view can appear with
    // either row: the quick-publish one when the sheet opens on it, the setup one when the user
    // came from step 0.
    m_buttonsBox = new QStackedWidget;
    m_setupButtonsView = makeButtonsRow(false);
    m_publishButtonsView = makeButtonsRow(true);
    m_buttonsBox->addWidget(m_setupButtonsView);
    m_buttonsBox->addWidget(m_publishButtonsView);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_viewArea);
    layout->addWidget(m_buttonsBox);

    m_settings.setChangeHandler([this] { showSettings(); });
    // A server the library drops clears the roles that used it, whatever step the sheet is on.
    m_observers.append(VLNotificationCenter::defaultCenter().addObserver(
        VLLibraryWillRemoveServerNotification, nullptr, [this](const VLNotification &notification) {
            // The settings let go of the server first, so that the refill that follows reads the
            // roles as they are after the removal. The notification's object serves here to tell
            // which server is meant.
            m_settings.serverWillBeRemoved(static_cast<const VLServer *>(notification.object));
            fillServerPopups();
        }));
}

// The observer's closure captures this, and the notification center outlives the panel, so a token
// left behind would call into a destroyed object.
VLPublishPanel::~VLPublishPanel()
{
    for (const VLNotificationCenter::Token token : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
}

// Builds step 0: the feed's own server, folder and file name, one collapsible section each for
// images and enclosures, the weblog and the confirmation box. The widgets stay empty here;
// showSettings and the fill methods give them their contents once a feed is open.
QWidget *VLPublishPanel::makeSetupView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *feedForm = new QFormLayout;
    m_serverPopup = makeServerPopup(FolderRole::Feed);
    feedForm->addRow(tr("Server:"), m_serverPopup);
    feedForm->addRow(tr("Folder:"), makeFolderRow(FolderRole::Feed, &m_serverPathField));
    m_serverFilenameField = new QLineEdit;
    // textEdited fires for the user's typing but not for setText, so when showSettings fills the
    // field nothing is written back to the settings.
    connect(m_serverFilenameField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_settings.setServerFilename(text); });
    feedForm->addRow(tr("File name:"), m_serverFilenameField);
    m_feedURLPreviewLabel = makePreviewLabel();
    feedForm->addRow(tr("Address:"), m_feedURLPreviewLabel);
    layout->addLayout(feedForm);

    m_imagesDisclosureView = new VLPublishDisclosureView(tr("Images"));
    m_imagesDisclosureView->setDetailView(makeSectionDetail(FolderRole::Images));
    m_enclosuresDisclosureView = new VLPublishDisclosureView(tr("Enclosures"));
    m_enclosuresDisclosureView->setDetailView(makeSectionDetail(FolderRole::Enclosures));
    layout->addWidget(m_imagesDisclosureView);
    layout->addWidget(m_enclosuresDisclosureView);

    auto *weblogForm = new QFormLayout;
    m_weblogPopup = new QComboBox;
    // activated is emitted when the user picks an item, even the one already shown, and not when
    // code changes the index. Refilling the pop-up at the end of this closure therefore cannot
    // call it again.
    connect(m_weblogPopup, &QComboBox::activated, this, [this](int index) {
        const int command = m_weblogPopup->itemData(index, PublishPopupCommandRole).toInt();
        VLServerController &servers = VLServerController::sharedController();
        if (command == NewRecordCommand) {
            // The window is opened with no server to edit before the weblog is added to it.
            servers.showWindowToEditServer(nullptr);
            servers.addWeblog();
        } else if (command == EditRecordsCommand) {
            servers.showWindowToEditServer(m_settings.weblog());
        } else {
            // The item holds just the address of the weblog. It is compared with the library's
            // present weblogs and not dereferenced, so an address that has gone stale finds no
            // match. "No Weblog" carries a null address, matches nothing either, and so sets the
            // weblog to null.
            const auto *weblog = static_cast<const VLWeblog *>(m_weblogPopup->itemData(index).value<const void *>());
            std::shared_ptr<VLWeblog> chosen;
            if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library()) {
                for (const std::shared_ptr<VLWeblog> &candidate : library->weblogs())
                    if (candidate.get() == weblog)
                        chosen = candidate;
            }
            m_settings.setWeblog(chosen);
        }
        // After a command the pop-up would go on showing "New Weblog…" or "Edit Weblogs…" as if it
        // were the choice; the refill puts the real one back.
        fillWeblogPopup();
    });
    weblogForm->addRow(tr("Weblog:"), m_weblogPopup);
    layout->addLayout(weblogForm);
    m_showPublishConfirmationBox = new QCheckBox(tr("Ask before publishing"));
    // Unlike textEdited, toggled also fires when showSettings calls setChecked. It then passes on
    // the value the settings already hold, and m_showingSettings stops showSettings from being
    // entered again.
    connect(m_showPublishConfirmationBox, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setShowPublishConfirmation(on); });
    layout->addWidget(m_showPublishConfirmationBox);
    return view;
}

// Builds the body of the images or the enclosures section; both look alike and differ in which
// members receive the widgets. The role must be Images or Enclosures: anything other than Images
// is treated as enclosures.
QWidget *VLPublishPanel::makeSectionDetail(FolderRole role)
{
    const bool images = role == FolderRole::Images;
    auto *detail = new QWidget;
    auto *form = new QFormLayout(detail);
    auto *useFeedSettings = new QCheckBox(tr("Use the feed's server and folder"));
    connect(useFeedSettings, &QCheckBox::toggled, this, [this, images](bool on) {
        if (images)
            m_settings.setImagesUseFeedSettings(on);
        else
            m_settings.setEnclosuresUseFeedSettings(on);
    });
    form->addRow(useFeedSettings);
    QComboBox *popup = makeServerPopup(role);
    form->addRow(tr("Server:"), popup);
    form->addRow(tr("Folder:"), makeFolderRow(role, images ? &m_imagesPathField : &m_enclosuresPathField));
    QLabel *preview = makePreviewLabel();
    form->addRow(tr("Address:"), preview);
    (images ? m_imagesUseFeedSettingsBox : m_enclosuresUseFeedSettingsBox) = useFeedSettings;
    (images ? m_imagesServerPopup : m_enclosuresServerPopup) = popup;
    (images ? m_imagesPreviewLabel : m_enclosuresPreviewLabel) = preview;
    // Gives the form its wanted size before the caller passes it to the disclosure view.
    detail->adjustSize();
    return detail;
}

// Returns an empty pop-up that remembers its role in the closure. fillServerPopups supplies the
// items, and serverPopupActivated finds the pop-up again from the role.
QComboBox *VLPublishPanel::makeServerPopup(FolderRole role)
{
    auto *popup = new QComboBox;
    popup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(popup, &QComboBox::activated, this, [this, role](int index) { serverPopupActivated(role, index); });
    return popup;
}

// Makes the path field with its Choose button and stores the field through the out parameter,
// which must point to a member since showSettings later writes to the field. Typing and choosing
// both end in setFolderOfRole.
QWidget *VLPublishPanel::makeFolderRow(FolderRole role, QLineEdit **field)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    *field = new QLineEdit;
    connect(*field, &QLineEdit::textEdited, this, [this, role](const QString &text) { setFolderOfRole(role, text); });
    auto *choose = new QPushButton(tr("Choose…"));
    connect(choose, &QPushButton::clicked, this, [this, role] { chooseFolder(role); });
    layout->addWidget(*field, 1);
    layout->addWidget(choose);
    return row;
}

bool VLPublishPanel::tableViewSpaceKeyPressed(VLTableView *table, bool)
{
    // The row is that of the current index, which the table keeps even though selection is
    // switched off. With no current index, row() is -1 and the controller receives that.
    m_uploadsController->tableViewSpaceKeyPressed(table->currentIndex().row());
    return true;
}

// Builds step 1: the table of files over m_uploadsController. The rows appear when showConfirmView
// updates the uploads and reloads the controller.
QWidget *VLPublishPanel::makeConfirmView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *label = new QLabel(tr("These files will be uploaded:"));
    m_uploadsTable = new VLTableView;
    // The model must be set before the header is configured, because a resize mode can be given
    // only to a column that already exists.
    m_uploadsTable->setModel(m_uploadsController);
    // Rows are not highlighted, but the current index still moves with the keyboard and the mouse,
    // which is what the Space key acts on.
    m_uploadsTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_uploadsTable->setShowGrid(false);
    m_uploadsTable->verticalHeader()->hide();
    m_uploadsTable->horizontalHeader()->setSectionResizeMode(VLPublishFileUploadsController::SelectedColumn,
                                                             QHeaderView::ResizeToContents);
    m_uploadsTable->horizontalHeader()->setStretchLastSection(true);
    auto *filenameCell = new VLImageAndTextCell(m_uploadsTable);
    filenameCell->setVerticallyCentreText(true);
    filenameCell->setVerticalBorder(0);
    QFont filenameFont = QApplication::font();
    filenameFont.setPixelSize(12);
    filenameCell->setFont(filenameFont);
    filenameCell->setWraps(false);
    filenameCell->setLineBreakMode(Qt::ElideRight);
    filenameCell->setEditable(false);
    filenameCell->setShowImageSquare(true);
    // The view does not take ownership of a column's delegate, so the cell is constructed with the
    // table as its argument.
    m_uploadsTable->setItemDelegateForColumn(VLPublishFileUploadsController::FilenameColumn, filenameCell);
    m_uploadsTable->setDelegate(this);
    layout->addWidget(label);
    layout->addWidget(m_uploadsTable);
    return view;
}

// Builds one of the two button rows. Both have Help and Cancel; the quick row adds Settings and
// Publish, the setup row Go Back and Continue. The constructor calls it once with each value, so
// every button member is assigned exactly once.
QWidget *VLPublishPanel::makeButtonsRow(bool quickPublish)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *help = new QPushButton(tr("Help"));
    connect(help, &QPushButton::clicked, this, &VLPublishPanel::showPublishHelp);
    layout->addWidget(help);
    if (quickPublish) {
        m_settingsButton = new QPushButton(tr("Settings…"));
        connect(m_settingsButton, &QPushButton::clicked, this, &VLPublishPanel::editSettings);
        layout->addWidget(m_settingsButton);
    }
    layout->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &VLPublishPanel::cancelSetup);
    layout->addWidget(cancel);
    if (quickPublish) {
        m_quickPublishButton = new QPushButton(tr("Publish"));
        connect(m_quickPublishButton, &QPushButton::clicked, this, &VLPublishPanel::next);
        layout->addWidget(m_quickPublishButton);
        // Leaving here keeps the quick row from creating m_previousButton and m_nextButton, which
        // belong to the setup row.
        return row;
    }
    m_previousButton = new QPushButton(tr("Go Back"));
    connect(m_previousButton, &QPushButton::clicked, this, &VLPublishPanel::previous);
    m_nextButton = new QPushButton(tr("Continue"));
    connect(m_nextButton, &QPushButton::clicked, this, &VLPublishPanel::next);
    layout->addWidget(m_previousButton);
    layout->addWidget(m_nextButton);
    return row;
}

// The setup row stays in place when the user moves on to the confirm step, so the same button
// reads "Continue" on step 0 and "Publish" on step 1. showSettings puts the title on the button.
QString VLPublishPanel::nextButtonTitle() const
{
    return currentStep() == 1 ? tr("Publish") : tr("Continue");
}

QWidget *VLPublishPanel::currentView() const
{
    // isVisibleTo(this) tells whether the view would be seen if the dialog were. isVisible() would
    // be false for both views before the sheet opens, and the first call of showView happens then.
    return m_confirmView->isVisibleTo(this) ? m_confirmView : m_setupView;
}

QWidget *VLPublishPanel::currentButtonsView() const
{
    return m_buttonsBox->currentWidget();
}

void VLPublishPanel::showSheetForFeed(const std::shared_ptr<VLFeed> &feed, QWidget *parentWindow,
                                      CompletionHandler handler)
{
    m_parentWindow = parentWindow;
    // openFeed comes first because the fill methods select the server and weblog that the settings
    // hold. Its result says whether the settings want the user to be asked.
    const bool ask = m_settings.openFeed(feed);
    fillServerPopups();
    fillWeblogPopup();

    // The click that led here can overrule that wish: showsSheet weighs it together with the Alt
    // key and whether the event was the release of the left mouse button.
    const VLCurrentEvent::Event event = VLCurrentEvent::currentEvent();
    if (!VLPublishPanelSettings::showsSheet(ask, event.modifiers.testFlag(Qt::AltModifier), event.leftMouseUp)) {
        // showConfirmView normally updates the list of uploads; this path skips that step, so the
        // list must be updated here before publish() prepares the files.
        m_settings.updateFileUploads();
        publish();
        return;
    }

    // A feed that already has a server needs no setup and opens on the confirm step with the quick
    // row. Without one, the sheet opens on setup with images and enclosures both following the
    // feed, so that a single server is enough to begin with.
    if (m_settings.server()) {
        m_settings.evaluateUseFeedSettingsFlags();
        // The row has to be picked here, since showConfirmView leaves the buttons as they are,
        // while showSetupView picks its own.
        showButtons(m_publishButtonsView);
        showConfirmView();
    } else {
        m_settings.setImagesUseFeedSettings(true);
        m_settings.setEnclosuresUseFeedSettings(true);
        showButtons(m_setupButtonsView);
        showSetupView();
    }
    // The panel can be shown on a different window from the one it was made for. The flags are
    // passed along because setParent without them clears the window flags and would turn the
    // dialog into a plain child widget inside the window.
    if (parentWidget() != parentWindow)
        setParent(parentWindow, windowFlags());
    m_completionHandler = std::move(handler);
    // Set before the dialog opens, because endSheet ignores calls while the flag is false and
    // Cancel would then do nothing.
    m_isShowingSheet = true;
    open();
}

// Serves Continue and both Publish buttons; the step decides what happens. A failed check has
// already shown its alert, and the sheet stays on the same step.
void VLPublishPanel::next()
{
    if (currentStep() == 0) {
        if (validateSetupStep())
            showConfirmView();
    } else if (currentStep() == 1) {
        if (validateConfirmStep())
            publish();
    }
}

void VLPublishPanel::previous()
{
    if (currentStep() == 1)
        showSetupView();
}

void VLPublishPanel::cancelSetup()
{
    endSheet(0);
}

// Escape and the close button reach QDialog through reject(). Sending them to cancelSetup makes
// them run the completion handler as Cancel does. There is no recursion, since endSheet closes
// with done() and not with reject().
void VLPublishPanel::reject()
{
    cancelSetup();
}

// Leads from the quick row to step 0. showSetupView also swaps the button row, so from there the
// user continues with Go Back and Continue.
void VLPublishPanel::editSettings()
{
    showSetupView();
}

void VLPublishPanel::showPublishHelp()
{
    VLHelp::openHelpAnchor(currentStep() == 0 ? QStringLiteral("edit_publish_settings") : QStringLiteral("publish_feed"));
}

void VLPublishPanel::showSetupView()
{
    showView(m_setupView);
    m_settings.setCurrentStep(0);
    showButtons(m_setupButtonsView);
}

// Recomputes the uploads from the present settings on each entry, so changes made on step 0 show
// up in the list. The controller reloads after the update and before the view appears; otherwise
// the table would first show the earlier files.
void VLPublishPanel::showConfirmView()
{
    m_settings.updateFileUploads();
    m_uploadsController->reload();
    showView(m_confirmView);
    m_settings.setCurrentStep(1);
}

void VLPublishPanel::showButtons(QWidget *buttonsView)
{
    m_buttonsBox->setCurrentWidget(buttonsView);
}

void VLPublishPanel::showView(QWidget *view)
{
    QWidget *shown = currentView();
    // The second test matters when both views are hidden: currentView() then names the setup view
    // although it is not on show, and it must still be shown.
    if (shown == view && view->isVisibleTo(this))
        return;
    shown->hide();
    view->show();
    // Before the dialog is open there is no frame on the screen to keep in place, so the height is
    // adjusted only for a swap the user can see.
    if (isVisible()) {
        // The window takes the height the new view wants, its top edge staying where it is; the layout must
        // know of the swap first, or the old view's smallest size would still hold the window.
        layout()->activate();
        QRect frame = geometry();
        frame.setHeight(sizeHint().height());
        setGeometry(frame);
    }
}

// Shows the problem, if there is one, in a modal alert and reports whether the step may be left.
// chooseFolder uses the same check before it lets the user browse a server.
bool VLPublishPanel::validateSetupStep()
{
    if (const std::optional<VLAlert> problem = m_settings.setupStepProblem()) {
        problem->runModal();
        return false;
    }
    return true;
}

bool VLPublishPanel::validateConfirmStep()
{
    if (const std::optional<VLAlert> problem = m_settings.confirmStepProblem()) {
        problem->runModal();
        return false;
    }
    return true;
}

// The common end of the sheet and of publishing at once. Nothing is queued until each server that
// lacks a password has been given one; refusing a single one abandons the whole run, and a sheet
// that is open stays open with its handler still waiting.
void VLPublishPanel::publish()
{
    // Taken before the passwords are asked for; the job below receives exactly this list.
    const QList<VLUploadDictionaryPointer> files = m_settings.prepareJobFiles();
    for (const std::shared_ptr<VLServer> &server : m_settings.serversWithoutPassword()) {
        if (!serverPasswordPanel().showPanelWithServer(server)) {
            // What was written back stays written; the sheet, when showing, is usable again.
            m_settings.setCurrentStep(1);
            return;
        }
    }
    const std::shared_ptr<VLPublishJob> job = VLPublishJob::publishJobWithFeed(m_settings.feed());
    job->setFiles(files);
    VLPublishManager::sharedManager().addJob(job);
    // When the feed was published at once there is no sheet to end and no handler to call.
    if (m_isShowingSheet)
        endSheet(1);
}

void VLPublishPanel::endSheet(int returnCode)
{
    if (!m_isShowingSheet)
        return;
    // Cleared before done(), which hides the dialog and emits signals, so that a second call
    // arriving meanwhile returns at once.
    m_isShowingSheet = false;
    done(returnCode);
    // The handler is moved out of the member before it runs. It may therefore show the sheet again
    // for another feed and store a new handler without that one being lost.
    if (const CompletionHandler handler = std::exchange(m_completionHandler, {}))
        handler(returnCode);
}

// Made on first need and then reused, so a run in which no password is missing never creates it.
VLServerPasswordPanel &VLPublishPanel::serverPasswordPanel()
{
    if (!m_serverPasswordPanel)
        m_serverPasswordPanel = new VLServerPasswordPanel(this);
    return *m_serverPasswordPanel;
}

// --- Folders and servers

std::shared_ptr<VLServer> VLPublishPanel::serverOfRole(FolderRole role) const
{
    // Images and enclosures answer with the default servers, the same ones fillServerPopups
    // selects, so that the folder chooser browses the server the user sees in the pop-up.
    switch (role) {
    case FolderRole::Images:
        return m_settings.defaultImagesServer();
    case FolderRole::Enclosures:
        return m_settings.defaultEnclosuresServer();
    case FolderRole::Feed:
        break;
    }
    return m_settings.server();
}

QString VLPublishPanel::folderOfRole(FolderRole role) const
{
    switch (role) {
    case FolderRole::Images:
        return m_settings.imagesPath();
    case FolderRole::Enclosures:
        return m_settings.enclosuresPath();
    case FolderRole::Feed:
        break;
    }
    return m_settings.serverPath();
}

void VLPublishPanel::setFolderOfRole(FolderRole role, const QString &folder)
{
    switch (role) {
    case FolderRole::Images:
        m_settings.setImagesPath(folder);
        return;
    case FolderRole::Enclosures:
        m_settings.setEnclosuresPath(folder);
        return;
    case FolderRole::Feed:
        m_settings.setServerPath(folder);
        return;
    }
}

void VLPublishPanel::chooseServerPath()
{
    chooseFolder(FolderRole::Feed);
}

void VLPublishPanel::chooseImagesPath()
{
    chooseFolder(FolderRole::Images);
}

void VLPublishPanel::chooseEnclosuresPath()
{
    chooseFolder(FolderRole::Enclosures);
}

void VLPublishPanel::chooseFolder(FolderRole role)
{
    if (!validateSetupStep())
        return;
    // The site folder is that of the server whose folder is chosen, which need not be the feed's server.
    const QString chosen = m_folderChooser.chooseFolder(serverOfRole(role), folderOfRole(role));
    // A null string means no folder was chosen and leaves the role alone. An empty string that is
    // not null counts as a choice and is stored.
    if (!chosen.isNull())
        setFolderOfRole(role, chosen);
}

// The closure runs when the editor ends, which may be after this method has returned; it holds a
// reference to the shared panel, not to a local object. Any code other than 1 leaves the role's
// server unchanged. The pop-ups are refilled here because the refill in serverPopupActivated may
// have come before the new server existed.
void VLPublishPanel::newServer(FolderRole role)
{
    VLServerEditPanel &editor = VLServerEditPanel::sharedPanel();
    editor.showServerEditPanelModalForWindow(nullptr, [this, role, &editor](int returnCode) {
        if (returnCode != 1)
            return;
        setServerOfRole(role, editor.server());
        fillServerPopups();
    });
}

void VLPublishPanel::editServers(FolderRole role)
{
    VLServerController::sharedController().showWindowToEditServer(role == FolderRole::Feed ? m_settings.server()
                                                                  : role == FolderRole::Images
                                                                      ? m_settings.imagesServer()
                                                                      : m_settings.enclosuresServer());
}

void VLPublishPanel::setServerOfRole(FolderRole role, const std::shared_ptr<VLServer> &server)
{
    switch (role) {
    case FolderRole::Feed:
        m_settings.setServer(server);
        return;
    case FolderRole::Images:
        m_settings.setImagesServer(server);
        return;
    case FolderRole::Enclosures:
        m_settings.setEnclosuresServer(server);
        return;
    }
}

// Sorts a choice in one of the three server pop-ups into a command or a record. A record item has
// no command value, so command is 0 and the last branch looks up the server by its stored address.
void VLPublishPanel::serverPopupActivated(FolderRole role, int index)
{
    QComboBox *popup = role == FolderRole::Feed ? m_serverPopup
                       : role == FolderRole::Images ? m_imagesServerPopup
                                                    : m_enclosuresServerPopup;
    const int command = popup->itemData(index, PublishPopupCommandRole).toInt();
    if (command == NewRecordCommand)
        newServer(role);
    else if (command == EditRecordsCommand)
        editServers(role);
    else
        setServerOfRole(role, serverWithIdentity(popup->itemData(index).value<const void *>()));
    // A command leaves the choice as it was; the pop-up shows it again.
    fillServerPopups();
}

// Turns an address kept in a pop-up item back into an owning pointer by searching the library. The
// address is compared and not followed, so a server that has since gone gives null, as do a null
// address and an absent library.
std::shared_ptr<VLServer> VLPublishPanel::serverWithIdentity(const void *record)
{
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    if (!library || !record)
        return nullptr;
    for (const std::shared_ptr<VLServer> &candidate : library->servers())
        if (candidate.get() == record)
            return candidate;
    return nullptr;
}

void VLPublishPanel::fillServerPopups()
{
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    const QList<std::shared_ptr<VLServer>> servers =
        library ? recordsSortedByName(library->servers()) : QList<std::shared_ptr<VLServer>>();
    // Pairs each pop-up with the server it must show, so one loop fills all three from the same
    // sorted list.
    const std::pair<QComboBox *, std::shared_ptr<VLServer>> popups[] = {
        {m_serverPopup, m_settings.server()},
        {m_imagesServerPopup, m_settings.defaultImagesServer()},
        {m_enclosuresServerPopup, m_settings.defaultEnclosuresServer()},
    };
    for (const auto &[popup, chosen] : popups) {
        // Clearing, adding and selecting would each announce a changed index; the blocker keeps
        // the refill silent until the end of the pass.
        const QSignalBlocker blocker(popup);
        popup->clear();
        for (const std::shared_ptr<VLServer> &server : servers) {
            popup->addItem(server->name(), QVariant::fromValue(static_cast<const void *>(server.get())));
            if (server == chosen)
                popup->setCurrentIndex(popup->count() - 1);
        }
        // Inserting at count() appends. With servers A and B the items are A at 0, B at 1, the
        // separator at 2, "New Server…" at 3 and "Edit Servers…" at 4.
        popup->insertSeparator(popup->count());
        popup->addItem(tr("New Server…"));
        popup->setItemData(popup->count() - 1, NewRecordCommand, PublishPopupCommandRole);
        popup->addItem(tr("Edit Servers…"));
        popup->setItemData(popup->count() - 1, EditRecordsCommand, PublishPopupCommandRole);
        // A combo box selects the first item added to an empty list by itself. Without this reset,
        // a role with no server would look as if it used the first one.
        if (!chosen)
            popup->setCurrentIndex(-1);
    }
}

void VLPublishPanel::fillWeblogPopup()
{
    const QSignalBlocker blocker(m_weblogPopup);
    m_weblogPopup->clear();
    // Added first, so the combo box selects it by itself and keeps showing it when no weblog
    // matches the settings. Without a library it is the only item.
    m_weblogPopup->addItem(tr("No Weblog"), QVariant::fromValue(static_cast<const void *>(nullptr)));
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    if (!library)
        return;
    for (const std::shared_ptr<VLWeblog> &weblog : recordsSortedByName(library->weblogs())) {
        m_weblogPopup->addItem(weblog->name(), QVariant::fromValue(static_cast<const void *>(weblog.get())));
        if (weblog == m_settings.weblog())
            m_weblogPopup->setCurrentIndex(m_weblogPopup->count() - 1);
    }
    m_weblogPopup->insertSeparator(m_weblogPopup->count());
    m_weblogPopup->addItem(tr("New Weblog…"));
    m_weblogPopup->setItemData(m_weblogPopup->count() - 1, NewRecordCommand, PublishPopupCommandRole);
    m_weblogPopup->addItem(tr("Edit Weblogs…"));
    m_weblogPopup->setItemData(m_weblogPopup->count() - 1, EditRecordsCommand, PublishPopupCommandRole);
}

// Runs as the settings' change handler. The flag is needed because setChecked below can emit
// toggled, which calls a setter in the settings and may lead back here. Without an open feed there
// is nothing to show.
void VLPublishPanel::showSettings()
{
    if (m_showingSettings || !m_settings.feed())
        return;
    m_showingSettings = true;
    setFieldText(m_serverPathField, m_settings.serverPath());
    setFieldText(m_serverFilenameField, m_settings.serverFilename());
    setFieldText(m_imagesPathField, m_settings.imagesPath());
    setFieldText(m_enclosuresPathField, m_settings.enclosuresPath());
    m_feedURLPreviewLabel->setText(m_settings.feedURLPreview().toString());
    m_imagesPreviewLabel->setText(m_settings.imagesPathURLPreview());
    m_enclosuresPreviewLabel->setText(m_settings.enclosuresPathURLPreview());
    m_imagesUseFeedSettingsBox->setChecked(m_settings.imagesUseFeedSettings());
    m_enclosuresUseFeedSettingsBox->setChecked(m_settings.enclosuresUseFeedSettings());
    // A section that follows the feed has its own server and folder disabled, though they go on
    // showing their values.
    for (QWidget *roleControl : {static_cast<QWidget *>(m_imagesServerPopup), static_cast<QWidget *>(m_imagesPathField)})
        roleControl->setEnabled(!m_settings.imagesUseFeedSettings());
    for (QWidget *roleControl :
         {static_cast<QWidget *>(m_enclosuresServerPopup), static_cast<QWidget *>(m_enclosuresPathField)})
        roleControl->setEnabled(!m_settings.enclosuresUseFeedSettings());
    m_showPublishConfirmationBox->setChecked(m_settings.showPublishConfirmation());
    // Both depend on the step: on step 0 the button reads "Continue" and Go Back is disabled, on
    // step 1 it reads "Publish" and Go Back is enabled.
    m_nextButton->setText(nextButtonTitle());
    m_previousButton->setEnabled(canGoPrevious());
    m_showingSettings = false;
}
