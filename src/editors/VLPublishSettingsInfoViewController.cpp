/*
 * Fills the publishing pane from the selected feed's attributes and writes the user's changes
 * back. Values come in through updateFields, which runs when the selection changes, after undo or
 * redo, and when a server, weblog or derived value changes. They go out through the controls'
 * handlers and commitEditing. m_updating marks a refresh in progress, so that filling a control is
 * not taken for an edit. A folder is picked in a remote browser or in a local panel bound to the
 * site folder, and both end in setPath.
 */
#include "VLPublishSettingsInfoViewController.h"

#include "VLPostPublishingScriptChoices.h"
#include "controls/VLWillPopUpComboBox.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLUndoManager.h"
#include "publishing/ui/VLResetUploadFilesAccessoryViewController.h"
#include "servers/VLServer.h"
#include "servers/ui/VLServerBrowserController.h"
#include "servers/ui/VLServerController.h"
#include "servers/ui/VLServerEditPanel.h"
#include "weblogs/VLWeblog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The records sorted by name, ignoring case.
template <typename Record>
QList<std::shared_ptr<Record>> publishRecordsSortedByName(QList<std::shared_ptr<Record>> records)
{
    // The list was passed by value, so the library's own order is untouched. Records whose names
    // differ only in case keep their relative order.
    std::stable_sort(records.begin(), records.end(), [](const auto &a, const auto &b) {
        return QString::compare(a->name(), b->name(), Qt::CaseInsensitive) < 0;
    });
    return records;
}

// Fills the popup with a first entry for none and the records, and selects the chosen one (the first entry
// when it is none or no longer listed).
template <typename Record>
void fillPublishRecordPopup(QComboBox *popup, const QString &noneTitle,
                            const QList<std::shared_ptr<Record>> &records, const std::shared_ptr<Record> &chosen)
{
    popup->clear();
    popup->addItem(noneTitle);
    int selected = 0;
    for (const auto &record : publishRecordsSortedByName(records)) {
        // The count before adding is the index the record is about to get: with "beta" chosen from
        // "beta" and "Alpha", the popup reads none, Alpha, beta and selected becomes 2.
        if (record == chosen)
            selected = popup->count();
        // The entry carries the record's address only as a key; publishRecordAtIndex compares it
        // and never dereferences it.
        popup->addItem(record->name(), QVariant::fromValue(quintptr(record.get())));
    }
    popup->setCurrentIndex(selected);
}

// Finds the record by the address stored in the entry, so the order of the given list need not
// match the popup's. The first entry has no data, which reads as 0 and matches no record, so it
// yields null, as does a record that has left the list since the popup was filled.
template <typename Record>
std::shared_ptr<Record> publishRecordAtIndex(const QComboBox *popup, int index,
                                             const QList<std::shared_ptr<Record>> &records)
{
    const quintptr address = popup->itemData(index).value<quintptr>();
    for (const auto &record : records)
        if (quintptr(record.get()) == address)
            return record;
    return nullptr;
}

} // namespace

// The sections come first because they create the controls that updateFields writes to. The
// observers' callbacks capture this, so the destructor must remove every token collected here.
VLPublishSettingsInfoViewController::VLPublishSettingsInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent), m_library(VLLibraryManager::sharedManager().library())
{
    addSection(tr("Options"), QStringLiteral("options"), makeOptionsView(), 300);
    addSection(tr("Feed"), QStringLiteral("feed"), makeLocationView(FeedServerTag), 300);
    addSection(tr("Images"), QStringLiteral("images"), makeLocationView(ImagesServerTag), 300);
    addSection(tr("Enclosures"), QStringLiteral("enclosures"), makeLocationView(EnclosuresServerTag), 300);
    addSection(tr("Advanced"), QStringLiteral("advanced"), makeAdvancedView(), 300);
    finishSections(QStringLiteral("publishSettings"));

    auto &center = VLNotificationCenter::defaultCenter();
    const auto refresh = [this](const VLNotification &) { updateFields(); };
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    m_publishObservers << center.addObserver(VLUndoManagerDidUndoChangeNotification, undoManager, refresh)
                       << center.addObserver(VLUndoManagerDidRedoChangeNotification, undoManager, refresh)
                       << center.addObserver(VLFeedServerDidChangeNotification, nullptr, refresh)
                       << center.addObserver(VLFeedWeblogDidChangeNotification, nullptr, refresh);
    updateFields();
}

VLPublishSettingsInfoViewController::~VLPublishSettingsInfoViewController()
{
    for (const auto token : std::as_const(m_publishObservers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    // The token is valid only for the attributes it came from, which m_observedAttributes still
    // names.
    if (m_observedAttributes)
        m_observedAttributes->removeDerivedValueObserver(m_derivedValueToken);
}

QString VLPublishSettingsInfoViewController::displayName() const
{
    return tr("Publishing");
}

QIcon VLPublishSettingsInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("PublishingSettings"));
}

QIcon VLPublishSettingsInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("PublishingSettingsBullet"));
}

// Check boxes report toggled even when set from code, so their handlers test m_updating. The popup
// reports activated only for a choice by the user and needs no such test. Without a selected feed
// nothing is written.
QWidget *VLPublishSettingsInfoViewController::makeOptionsView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    m_serverFilenameField = new QLineEdit(view);
    connect(m_serverFilenameField, &QLineEdit::editingFinished, this, [this] { commitEditing(); });
    form->addRow(tr("File name:"), m_serverFilenameField);
    m_confirmationBox = new QCheckBox(tr("Confirm before publishing"), view);
    connect(m_confirmationBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating && selectedFeed())
            selectedFeed()->feedAttributes()->setShowPublishConfirmation(on);
    });
    form->addRow(m_confirmationBox);
    m_updateSourceURLBox = new QCheckBox(tr("Update the feed's source address when publishing"), view);
    connect(m_updateSourceURLBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating && selectedFeed())
            selectedFeed()->feedAttributes()->setUpdateSourceURLWhenPublishing(on);
    });
    form->addRow(m_updateSourceURLBox);
    m_futureItemsPopup = new QComboBox(view);
    // The entry's index is itself the value stored as the feed's action and read back in
    // updateFields, so the order of these titles must not change on its own.
    m_futureItemsPopup->addItems({tr("Publish all items"), tr("Leave out future items"),
                                  tr("Leave out future items and publish them when due")});
    connect(m_futureItemsPopup, &QComboBox::activated, this, [this](int index) {
        if (selectedFeed())
            selectedFeed()->feedAttributes()->setPublishFutureItemsAction(index);
    });
    form->addRow(tr("Future items:"), m_futureItemsPopup);
    return view;
}

// Builds the server and folder rows for one tag and keeps the controls in that tag's Location. The
// handlers capture the tag and look the Location up again, so one set of methods serves the feed,
// the images and the enclosures.
QWidget *VLPublishSettingsInfoViewController::makeLocationView(int tag)
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    Location &row = location(tag);

    row.serverPopup = new QComboBox(view);
    connect(row.serverPopup, &QComboBox::activated, this, [this, tag](int index) { serverChosen(tag, index); });
    auto *newButton = new QPushButton(tr("New Server…"), view);
    connect(newButton, &QPushButton::clicked, this, [this, tag] { newServer(tag); });
    auto *editButton = new QPushButton(tr("Edit Servers…"), view);
    connect(editButton, &QPushButton::clicked, this, [this, tag] { editServers(tag); });
    auto *serverRow = new QHBoxLayout;
    serverRow->addWidget(row.serverPopup, 1);
    serverRow->addWidget(newButton);
    serverRow->addWidget(editButton);
    form->addRow(tr("Server:"), serverRow);

    row.pathField = new QLineEdit(view);
    // Leaving any one field saves all that were edited, since commitEditing goes through them all.
    connect(row.pathField, &QLineEdit::editingFinished, this, [this] { commitEditing(); });
    auto *chooseButton = new QPushButton(tr("Choose…"), view);
    connect(chooseButton, &QPushButton::clicked, this, [this, tag] {
        if (tag == FeedServerTag)
            chooseServerPath();
        else if (tag == ImagesServerTag)
            chooseImagesPath();
        else
            chooseEnclosuresPath();
    });
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(row.pathField, 1);
    pathRow->addWidget(chooseButton);
    form->addRow(tr("Folder:"), pathRow);
    return view;
}

QWidget *VLPublishSettingsInfoViewController::makeAdvancedView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);

    m_weblogPopup = new QComboBox(view);
    connect(m_weblogPopup, &QComboBox::activated, this, &VLPublishSettingsInfoViewController::weblogChosen);
    auto *newWeblogButton = new QPushButton(tr("New Weblog…"), view);
    connect(newWeblogButton, &QPushButton::clicked, this, &VLPublishSettingsInfoViewController::newWeblog);
    auto *weblogRow = new QHBoxLayout;
    weblogRow->addWidget(m_weblogPopup, 1);
    weblogRow->addWidget(newWeblogButton);
    form->addRow(tr("Weblog:"), weblogRow);

    // Lists the folder afresh each time it opens, so that a script just put there shows.
    auto *scriptsPopup = new VLWillPopUpComboBox(view);
    scriptsPopup->willPopUp = [this] { updateScriptsPopUp(); };
    m_scriptsPopup = scriptsPopup;
    // The last entry is a command, not a script. With three scripts the popup holds No Script at
    // 0, the scripts at 1 to 3, a separator at 4 and the folder command at 5, which is count() -
    // 1.
    connect(m_scriptsPopup, &QComboBox::activated, this, [this](int index) {
        if (index == m_scriptsPopup->count() - 1)
            openScriptsFolder();
        else
            choosePostPublishingScript(index);
    });
    form->addRow(tr("After publishing, run:"), m_scriptsPopup);

    m_orderTagBox = new QCheckBox(tr("Include the item order in the feed"), view);
    connect(m_orderTagBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating && selectedFeed())
            selectedFeed()->feedAttributes()->setIncludeOrderTag(on);
    });
    form->addRow(m_orderTagBox);

    auto *uploadAgainButton = new QPushButton(tr("Upload All Files Again…"), view);
    connect(uploadAgainButton, &QPushButton::clicked, this,
            &VLPublishSettingsInfoViewController::uploadAllFilesAgain);
    auto *removeButton = new QPushButton(tr("Remove All Uploads…"), view);
    connect(removeButton, &QPushButton::clicked, this, &VLPublishSettingsInfoViewController::removeAllUploads);
    auto *uploadsRow = new QHBoxLayout;
    uploadsRow->addWidget(uploadAgainButton);
    uploadsRow->addWidget(removeButton);
    uploadsRow->addStretch();
    form->addRow(uploadsRow);
    return view;
}

// Any tag other than the feed's and the images' gives the enclosures' Location.
VLPublishSettingsInfoViewController::Location &VLPublishSettingsInfoViewController::location(int tag)
{
    return tag == FeedServerTag ? m_feedLocation : tag == ImagesServerTag ? m_imagesLocation : m_enclosuresLocation;
}

const VLPublishSettingsInfoViewController::Location &VLPublishSettingsInfoViewController::location(int tag) const
{
    // The cast only lets both overloads share one choice; the result is handed out as const again.
    return const_cast<VLPublishSettingsInfoViewController *>(this)->location(tag);
}

QComboBox *VLPublishSettingsInfoViewController::serverPopup(int tag) const
{
    return location(tag).serverPopup;
}

QLineEdit *VLPublishSettingsInfoViewController::pathField(int tag) const
{
    return location(tag).pathField;
}

void VLPublishSettingsInfoViewController::selectedFeedDidChange()
{
    const auto &library = VLLibraryManager::sharedManager().library();
    // When no library is open the last one is kept, so the popups still have records to list.
    if (library)
        m_library = library;
    // Must come before m_observedAttributes is replaced, since the token belongs to the old feed's
    // attributes.
    if (m_observedAttributes)
        m_observedAttributes->removeDerivedValueObserver(m_derivedValueToken);
    m_observedAttributes = selectedFeed() ? selectedFeed()->feedAttributes() : nullptr;
    // The locations' previews change with every folder and server: the fields follow changes made
    // elsewhere (a script, another window).
    if (m_observedAttributes)
        m_derivedValueToken = m_observedAttributes->addDerivedValueObserver([this](const QString &) {
            if (!m_updating)
                updateFields();
        });
    updateFields();
}

// Rewrites every control from the feed, or blanks it when no feed is selected. Setting a field's
// text also clears its modified mark, so commitEditing does not mistake a refreshed value for
// typing.
void VLPublishSettingsInfoViewController::updateFields()
{
    // The previous value is restored at the end rather than false, so that a refresh nested in
    // another one does not lift the outer guard.
    const bool wasUpdating = std::exchange(m_updating, true);
    const auto attributes = selectedFeed() ? selectedFeed()->feedAttributes() : nullptr;
    for (const int tag : {FeedServerTag, ImagesServerTag, EnclosuresServerTag}) {
        fillServerPopup(tag);
        location(tag).pathField->setText(attributes ? currentPath(tag) : QString());
    }
    fillWeblogPopup();
    m_serverFilenameField->setText(attributes ? attributes->serverFilename() : QString());
    m_confirmationBox->setChecked(attributes && attributes->showPublishConfirmation());
    m_updateSourceURLBox->setChecked(attributes && attributes->updateSourceURLWhenPublishing());
    m_futureItemsPopup->setCurrentIndex(attributes ? attributes->publishFutureItemsAction() : 0);
    m_orderTagBox->setChecked(attributes && attributes->includeOrderTag());
    m_updating = wasUpdating;
    // Raises the guard itself, so it can run after the flag was restored. It reads the scripts
    // folder again at each refresh.
    updateScriptsPopUp();
}

// Shows the server set for this tag itself. For images and enclosures no server of their own is a
// valid choice, which is why their first entry reads "Feed Server" rather than "None".
void VLPublishSettingsInfoViewController::fillServerPopup(int tag)
{
    const auto attributes = selectedFeed() ? selectedFeed()->feedAttributes() : nullptr;
    std::shared_ptr<VLServer> chosen;
    if (attributes)
        chosen = tag == FeedServerTag     ? attributes->server()
                 : tag == ImagesServerTag ? attributes->imagesServer()
                                          : attributes->enclosuresServer();
    const auto servers = m_library ? m_library->servers() : QList<std::shared_ptr<VLServer>>();
    fillPublishRecordPopup(location(tag).serverPopup, tag == FeedServerTag ? tr("None") : tr("Feed Server"),
                           servers, chosen);
}

void VLPublishSettingsInfoViewController::fillWeblogPopup()
{
    const auto attributes = selectedFeed() ? selectedFeed()->feedAttributes() : nullptr;
    const auto weblogs = m_library ? m_library->weblogs() : QList<std::shared_ptr<VLWeblog>>();
    fillPublishRecordPopup(m_weblogPopup, tr("None"), weblogs,
                           attributes ? attributes->weblog() : std::shared_ptr<VLWeblog>());
}

void VLPublishSettingsInfoViewController::serverChosen(int tag, int index)
{
    const auto attributes = selectedFeed() ? selectedFeed()->feedAttributes() : nullptr;
    if (!attributes || !m_library)
        return;
    // The refresh that follows puts the popup back on the stored server when setServer has refused
    // the choice.
    setServer(*attributes, tag, publishRecordAtIndex(location(tag).serverPopup, index, m_library->servers()));
    updateFields();
}

// Stores the server only if the attributes accept it for that use; otherwise nothing changes and
// no message is shown. A refused server cannot slip into another branch, because each one tests
// its own tag. Null stands for the popup's first entry and goes through the same validation.
void VLPublishSettingsInfoViewController::setServer(VLFeedAttributes &attributes, int tag,
                                                    std::shared_ptr<VLServer> server)
{
    if (tag == FeedServerTag && attributes.validateServer(server, nullptr))
        attributes.setServer(server);
    else if (tag == ImagesServerTag && attributes.validateImagesServer(server, nullptr))
        attributes.setImagesServer(server);
    else if (tag == EnclosuresServerTag && attributes.validateEnclosuresServer(server, nullptr))
        attributes.setEnclosuresServer(server);
}

void VLPublishSettingsInfoViewController::weblogChosen(int index)
{
    const auto attributes = selectedFeed() ? selectedFeed()->feedAttributes() : nullptr;
    if (!attributes || !m_library)
        return;
    // The first entry yields null, which leaves the feed without a weblog.
    attributes->setWeblog(publishRecordAtIndex(m_weblogPopup, index, m_library->weblogs()));
    updateFields();
}

// Saves the edited folder fields and the file name. It always returns true: with no feed, or
// during a refresh, there is nothing to save and the caller may go on.
bool VLPublishSettingsInfoViewController::commitEditing()
{
    const auto attributes = selectedFeed() ? selectedFeed()->feedAttributes() : nullptr;
    if (!attributes || m_updating)
        return true;
    // Only what the user typed: a field may still show a value the feed has since left.
    for (const int tag : {FeedServerTag, ImagesServerTag, EnclosuresServerTag}) {
        QLineEdit *field = location(tag).pathField;
        // Both tests are needed: the mark tells typing from a refresh, and the comparison avoids
        // writing a value the feed already has.
        if (field->isModified() && field->text() != currentPath(tag))
            setPath(tag, field->text());
        // With the mark cleared, a later editingFinished for the same text writes nothing.
        field->setModified(false);
    }
    if (m_serverFilenameField->isModified() && m_serverFilenameField->text() != attributes->serverFilename())
        attributes->setServerFilename(m_serverFilenameField->text());
    m_serverFilenameField->setModified(false);
    return true;
}

// The server whose folders are browsed. For images and enclosures it asks for the default server,
// not the one fillServerPopup shows, so it does not depend on a server having been chosen in that
// popup. A feed must be selected.
std::shared_ptr<VLServer> VLPublishSettingsInfoViewController::serverForPath(int tag) const
{
    const auto &attributes = selectedFeed()->feedAttributes();
    return tag == FeedServerTag     ? attributes->server()
           : tag == ImagesServerTag ? attributes->defaultImagesServer()
                                    : attributes->defaultEnclosuresServer();
}

QString VLPublishSettingsInfoViewController::currentPath(int tag) const
{
    const auto &attributes = selectedFeed()->feedAttributes();
    return tag == FeedServerTag     ? attributes->serverPath()
           : tag == ImagesServerTag ? attributes->imagesPath()
                                    : attributes->enclosuresPath();
}

// The end point for typed and chosen folders alike. A feed must be selected, as the attributes are
// used unchecked.
void VLPublishSettingsInfoViewController::setPath(int tag, const QString &path)
{
    const auto &attributes = selectedFeed()->feedAttributes();
    if (tag == FeedServerTag)
        attributes->setServerPath(path);
    else if (tag == ImagesServerTag)
        attributes->setImagesPath(path);
    else
        attributes->setEnclosuresPath(path);
    // The field is written here too, since a folder chosen in a panel was never typed into it;
    // setText leaves it unmodified.
    const bool wasUpdating = std::exchange(m_updating, true);
    location(tag).pathField->setText(path);
    m_updating = wasUpdating;
}

void VLPublishSettingsInfoViewController::newServer(int tag)
{
    if (tag != FeedServerTag && tag != ImagesServerTag && tag != EnclosuresServerTag)
        return;
    VLServerEditPanel::sharedPanel().showServerEditPanelModalForWindow(nullptr, [this, tag](int result) {
        // The feed is looked up when the panel ends, as it may no longer be there. A result other
        // than 1 leaves the feed's server as it was.
        const auto attributes = selectedFeed() ? selectedFeed()->feedAttributes() : nullptr;
        if (result != 1 || !attributes)
            return;
        setServer(*attributes, tag, VLServerEditPanel::sharedPanel().server());
        updateFields();
    });
}

void VLPublishSettingsInfoViewController::editServers(int tag)
{
    std::shared_ptr<VLServer> record;
    // serverForPath needs a selected feed. Without one, or with an unknown tag, the window opens
    // with no record to edit.
    if (selectedFeed() && (tag == FeedServerTag || tag == ImagesServerTag || tag == EnclosuresServerTag))
        record = serverForPath(tag);
    VLServerController::sharedController().showWindowToEditServer(record);
}

void VLPublishSettingsInfoViewController::newWeblog()
{
    auto &controller = VLServerController::sharedController();
    // The window is shown first, then the weblog is added in it. The feed's own weblog is not
    // changed here; that is left to the popup.
    controller.showWindowToEditServer(nullptr);
    controller.addWeblog();
}

void VLPublishSettingsInfoViewController::chooseServerPath()
{
    // Saving first lets the browser or panel open at the folder just typed, because choosePath
    // starts from the stored path.
    if (commitEditing())
        choosePath(FeedServerTag);
}

void VLPublishSettingsInfoViewController::chooseImagesPath()
{
    if (commitEditing())
        choosePath(ImagesServerTag);
}

void VLPublishSettingsInfoViewController::chooseEnclosuresPath()
{
    choosePath(EnclosuresServerTag);
}

// Does nothing without a feed or a server, as there is then no folder tree to show. A file export
// server is a folder on this computer and gets a file dialog; other protocols get the server
// browser.
void VLPublishSettingsInfoViewController::choosePath(int tag)
{
    if (!selectedFeed())
        return;
    const auto server = serverForPath(tag);
    if (!server)
        return;
    if (server->protocol() == VLServerProtocolFileExport)
        chooseLocalPath(tag, server);
    else
        chooseRemotePath(tag, server);
}

VLServerBrowserController *VLPublishSettingsInfoViewController::serverBrowser()
{
    // Made on first use, then shared by the three locations. It is set up to pick folders only.
    if (!m_serverBrowser) {
        m_serverBrowser = new VLServerBrowserController(this);
        m_serverBrowser->setCanChooseFiles(false);
        m_serverBrowser->setCanChooseFolders(true);
        m_serverBrowser->setCanCreateFolders(true);
    }
    return m_serverBrowser;
}

void VLPublishSettingsInfoViewController::chooseRemotePath(int tag, const std::shared_ptr<VLServer> &server)
{
    VLServerBrowserController *browser = serverBrowser();
    browser->setCanBrowseBelowServerPath(false);
    const auto feed = selectedFeed();
    browser->showBrowserSheetForServer(server, currentPath(tag), window(), [this, tag, feed, browser](int result) {
        // The sheet may end after another feed was selected, and setPath writes to the selected
        // one. The comparison keeps a folder chosen for one feed from landing in another.
        if (result == 1 && feed == selectedFeed())
            setPath(tag, browser->selectedPath());
    });
}

void VLPublishSettingsInfoViewController::chooseLocalPath(int tag, const std::shared_ptr<VLServer> &server)
{
    VLSiteFolderBounds bounds(server->path());
    // Images and enclosures stop here when the site folder is missing. For the feed the panel
    // still opens, and openPanelDidChangeToDirectory then skips its check.
    if (tag != FeedServerTag && !bounds.siteFolderExists()) {
        VLAlert(tr("Cannot browse the server path because the site folder does not exist."),
                tr("The site folder at \"%1\" cannot be found. Choose a site folder and try again.")
                    .arg(server->path()))
            .runModal();
        return;
    }
    auto *panel = new QFileDialog(window(), QString(), bounds.startingFolder(currentPath(tag)));
    // Qt's own dialog is used, and each folder entered in it is reported to the handler connected
    // below.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setLabelText(QFileDialog::Accept, tr("Choose"));
    // The panel deletes itself once closed, so openPanelDidEnd reads its selection and lets go of
    // it.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::directoryEntered, this,
            &VLPublishSettingsInfoViewController::openPanelDidChangeToDirectory);
    connect(panel, &QFileDialog::finished, this, [this, tag](int result) { openPanelDidEnd(tag, result); });
    // Both members are set before the panel opens because its handlers read them. The bounds are
    // moved only now, after startingFolder was taken from them.
    m_openPanelBounds = std::move(bounds);
    m_openPanel = panel;
    panel->open();
}

// Keeps the user within the site folder while browsing: on leaving it, the refusal is shown and
// the panel goes back to the site folder. Without a panel, bounds or an existing site folder there
// is nothing to check against.
void VLPublishSettingsInfoViewController::openPanelDidChangeToDirectory(const QString &path)
{
    if (!m_openPanel || !m_openPanelBounds || !m_openPanelBounds->siteFolderExists() ||
        m_openPanelBounds->contains(path))
        return;
    refuseFolderOutsideSite(m_openPanelBounds->siteFolderPath());
    m_openPanel->setDirectory(m_openPanelBounds->siteFolderPath());
}

void VLPublishSettingsInfoViewController::openPanelDidEnd(int tag, int result)
{
    // Taken out of the member first, so that the pane holds no bounds or panel any more, whichever
    // way this method returns.
    const auto bounds = std::exchange(m_openPanelBounds, std::nullopt);
    const QStringList chosen = m_openPanel ? m_openPanel->selectedFiles() : QStringList();
    m_openPanel = nullptr;
    if (result != QDialog::Accepted || chosen.isEmpty() || !bounds || !selectedFeed())
        return;
    // A typed path skips the directory check: the chosen folder is checked again here.
    const auto relative = bounds->relativePath(chosen.first());
    // No relative path means the folder lies outside the site. The choice is then dropped and the
    // feed keeps its old folder.
    if (!relative) {
        refuseFolderOutsideSite(bounds->siteFolderPath());
        return;
    }
    setPath(tag, *relative);
}

// Only tells the user and waits for the answer. The callers act on it: one moves the panel back,
// the other discards the choice.
void VLPublishSettingsInfoViewController::refuseFolderOutsideSite(const QString &siteFolderPath)
{
    VLAlert(tr("You cannot choose a folder that is not a subfolder of the web site folder."),
            tr("The web site is currently served from %1. You cannot choose a folder that is not a subfolder of "
               "this folder.")
                .arg(siteFolderPath))
        .runModal();
}

// Rebuilds the popup from the folder's present content and the feed's script. It runs on each
// refresh, before the popup opens and after a choice.
void VLPublishSettingsInfoViewController::updateScriptsPopUp()
{
    const bool wasUpdating = std::exchange(m_updating, true);
    const auto attributes = selectedFeed() ? selectedFeed()->feedAttributes() : nullptr;
    const auto listing = VLPostPublishingScriptChoices::listScripts(
        VLLibraryManager::sharedManager().userScriptsFolderURL(),
        attributes ? attributes->postPublishingScriptURL() : QUrl());
    m_scriptsPopup->clear();
    m_scriptsPopup->addItem(tr("No Script"));
    for (const auto &choice : listing.choices)
        m_scriptsPopup->addItem(choice.title, choice.url);
    m_scriptsPopup->insertSeparator(m_scriptsPopup->count());
    m_scriptsPopup->addItem(tr("Open Scripts Folder"));
    // "No Script" takes index 0 and shifts the listing by one: the second script, listing index 1,
    // is entry 2, and a feed without a script, -1, gives entry 0.
    m_scriptsPopup->setCurrentIndex(listing.selectedIndex + 1);
    m_updating = wasUpdating;
}

void VLPublishSettingsInfoViewController::choosePostPublishingScript(int index)
{
    const auto attributes = selectedFeed() ? selectedFeed()->feedAttributes() : nullptr;
    if (!attributes)
        return;
    // "No Script" carries no address, so an empty one is stored and clears the feed's script. A
    // missing script keeps its address, so choosing it again compares equal and writes nothing.
    const QUrl url = m_scriptsPopup->itemData(index).toUrl();
    if (url != attributes->postPublishingScriptURL())
        attributes->setPostPublishingScriptURL(url);
    updateScriptsPopUp();
}

void VLPublishSettingsInfoViewController::openScriptsFolder()
{
    const QUrl folder = VLLibraryManager::sharedManager().userScriptsFolderURL();
    // The folder may not exist yet; mkpath does no harm when it does.
    QDir().mkpath(folder.toLocalFile());
    QDesktopServices::openUrl(folder);
    // Choosing the command made it the popup's current entry, so the refresh selects the feed's
    // script again.
    updateScriptsPopUp();
}

void VLPublishSettingsInfoViewController::uploadAllFilesAgain()
{
    const auto feed = selectedFeed();
    if (!feed)
        return;
    const VLResetUploadFilesAccessoryViewController accessory;
    VLAlert alert(tr("Are you sure you want to upload all files again?"),
                  tr("This will set all image and enclosure uploads to be uploaded again the next time the feed "
                     "is published.\n\nAny missing files will not be flagged unless you disable the option below."),
                  {tr("Upload Files Again"), tr("Cancel")});
    alert.checkboxTitle = accessory.missingFilesButton()->text();
    // Starts checked, so missing files are ignored unless the user clears the box; the final state
    // is passed on as it stands.
    alert.checkboxState = true;
    // The callback holds the feed that was asked about, so a change of selection while the sheet
    // is open does not redirect the reset. Button 0 is the first title in the list.
    alert.beginSheetModalForWindow(window(), [feed](const VLAlert::Response &response) {
        if (response.button == 0)
            feed->resetFileUploadsIgnoringMissingFiles(response.checkboxState);
    });
}

void VLPublishSettingsInfoViewController::removeAllUploads()
{
    const auto feed = selectedFeed();
    if (!feed)
        return;
    VLAlert(tr("Are you sure you want to remove all file uploads associated with this feed?"),
            tr("All the file uploads will be removed, including any not yet published."),
            {tr("Remove"), tr("Cancel")})
        .beginSheetModalForWindow(window(), [feed](const VLAlert::Response &response) {
            // Only the first button, Remove, acts, and it acts on the feed captured when the
            // question was asked.
            if (response.button == 0)
                feed->removeAllFileUploads();
        });
}
