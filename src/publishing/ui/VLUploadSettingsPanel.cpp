/*
 * Lets the user edit a copy of an upload record in a dialog and leaves storing the result to the
 * caller. Both ways of showing it go through beginEditing, which makes the copy and fills the
 * fields. Typed text goes straight into the copy, while a chosen file, folder or server changes
 * the copy first and then has showFileUpload refill every field from it. Save, Remove and Cancel
 * all finish in end, which closes the dialog before it calls the sheet's handler. Save and Remove
 * return the same code, so a null fileUpload() is what tells a removal apart.
 */
#include "VLUploadSettingsPanel.h"

#include "VLRecordsSortedByName.h"

#include "controls/VLOpenPanel.h"
#include "controls/VLTimeDateFormatTransformer.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "publishing/VLFileUpload.h"
#include "servers/VLServer.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VLUploadSettingsPanel::VLUploadSettingsPanel(QWidget *parent)
    : QDialog(parent), m_library(VLLibraryManager::sharedManager().library()), m_folderChooser(this)
{
    setWindowTitle(tr("Upload Settings"));

    auto *form = new QFormLayout;
    auto *fileRow = new QHBoxLayout;
    m_localFileLabel = new QLabel;
    // File names come from records that may have been synced from elsewhere: never markup.
    m_localFileLabel->setTextFormat(Qt::PlainText);
    m_localFileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *chooseFile = new QPushButton(tr("Choose…"));
    connect(chooseFile, &QPushButton::clicked, this, &VLUploadSettingsPanel::chooseLocalFile);
    fileRow->addWidget(m_localFileLabel, 1);
    fileRow->addWidget(chooseFile);
    form->addRow(tr("File:"), fileRow);

    m_serverPopup = new QComboBox;
    m_serverPopup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Qt emits activated only for a choice made by the user, so refilling the pop-up never lands
    // here. The address stored in the item is compared but never dereferenced: if that server has
    // left the library since the pop-up was filled, no candidate matches and the choice counts as
    // None.
    connect(m_serverPopup, &QComboBox::activated, this, [this](int index) {
        const auto *chosen = static_cast<const VLServer *>(m_serverPopup->itemData(index).value<const void *>());
        std::shared_ptr<VLServer> server;
        if (const std::shared_ptr<VLLibrary> library = m_library.lock()) {
            for (const std::shared_ptr<VLServer> &candidate : library->servers())
                if (candidate.get() == chosen)
                    server = candidate;
        }
        setServer(server);
    });
    form->addRow(tr("Server:"), m_serverPopup);

    auto *folderRow = new QHBoxLayout;
    m_serverPathField = new QLineEdit;
    // textEdited fires for typing but not for setText, so showFileUpload can write the field
    // without the text being sent back into the copy.
    connect(m_serverPathField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_fileUpload)
            m_fileUpload->setServerPath(text);
    });
    auto *chooseFolder = new QPushButton(tr("Choose…"));
    connect(chooseFolder, &QPushButton::clicked, this, &VLUploadSettingsPanel::chooseServerPath);
    folderRow->addWidget(m_serverPathField, 1);
    folderRow->addWidget(chooseFolder);
    form->addRow(tr("Folder:"), folderRow);

    m_serverFilenameField = new QLineEdit;
    connect(m_serverFilenameField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_fileUpload)
            m_fileUpload->setServerFilename(text);
    });
    form->addRow(tr("File name:"), m_serverFilenameField);

    m_lastUploadedField = new QLabel;
    form->addRow(tr("Last uploaded:"), m_lastUploadedField);

    auto *buttons = new QHBoxLayout;
    m_helpButton = new QPushButton(tr("Help"));
    m_helpButton->hide();
    m_removeButton = new QPushButton(tr("Remove…"));
    connect(m_removeButton, &QPushButton::clicked, this, &VLUploadSettingsPanel::remove);
    auto *cancelButton = new QPushButton(tr("Cancel"));
    connect(cancelButton, &QPushButton::clicked, this, &VLUploadSettingsPanel::cancel);
    m_saveButton = new QPushButton(tr("Save"));
    // Return pressed in a text field triggers this button, and so saveChanges.
    m_saveButton->setDefault(true);
    connect(m_saveButton, &QPushButton::clicked, this, &VLUploadSettingsPanel::saveChanges);
    buttons->addWidget(m_helpButton);
    buttons->addWidget(m_removeButton);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(m_saveButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(480, sizeHint().height());
}

void VLUploadSettingsPanel::showSheetForUpload(const std::shared_ptr<VLFileUpload> &upload,
                                               const QStringList &fileTypes, QWidget *parentWindow,
                                               CompletionHandler handler)
{
    m_parentWindow = parentWindow;
    m_workingAsSheet = true;
    beginEditing(upload, fileTypes);
    m_completionHandler = std::move(handler);
    // setParent without flags would turn the dialog into a plain child widget inside the window;
    // passing the current flags keeps it a window of its own.
    if (parentWidget() != parentWindow)
        setParent(parentWindow, windowFlags());
    setWindowModality(Qt::WindowModal);
    // open returns at once, so the outcome reaches the caller only through the handler.
    open();
}

bool VLUploadSettingsPanel::showPanelForUpload(const std::shared_ptr<VLFileUpload> &upload,
                                               const QStringList &fileTypes)
{
    m_parentWindow = nullptr;
    m_workingAsSheet = false;
    beginEditing(upload, fileTypes);
    // Drops a handler left from an earlier sheet, which end would otherwise call for this showing
    // too.
    m_completionHandler = {};
    setWindowModality(Qt::ApplicationModal);
    // exec runs its own event loop until end passes a code to done, and that code comes back here:
    // 1 for Save or Remove, 0 for Cancel.
    return exec() == 1;
}

void VLUploadSettingsPanel::beginEditing(const std::shared_ptr<VLFileUpload> &upload, const QStringList &fileTypes)
{
    // Nothing done in the sheet may touch the caller's record.
    m_originalFileUpload = upload;
    // A null upload gives a null copy: the fields stay empty and saveChanges refuses to finish.
    m_fileUpload = upload ? upload->copy() : nullptr;
    m_fileTypes = fileTypes;
    showFileUpload();
}

// The original stays as it was, so setServer goes on comparing with the record the dialog was
// opened for.
void VLUploadSettingsPanel::setFileUpload(std::shared_ptr<VLFileUpload> upload)
{
    m_fileUpload = std::move(upload);
    showFileUpload();
}

void VLUploadSettingsPanel::showFileUpload()
{
    fillServerPopup();
    const VLFileUpload *upload = m_fileUpload.get();
    m_localFileLabel->setText(upload ? upload->displayName() : QString());
    m_serverPathField->setText(upload ? upload->serverPath() : QString());
    m_serverFilenameField->setText(upload ? upload->serverFilename() : QString());
    m_lastUploadedField->setText(
        upload ? VLTimeDateFormatTransformer::transformedValue(upload->dateLastUploaded()).toString() : QString());
    // Looks at the server alone: with m_saveNeedsServer set and None chosen the button is
    // disabled. An empty file name is caught later, in saveChanges.
    m_saveButton->setEnabled(!m_saveNeedsServer || (upload && upload->server()));
}

void VLUploadSettingsPanel::fillServerPopup()
{
    // Clearing the pop-up and adding items moves its current index; the blocker keeps those
    // changes from being signalled as they happen.
    const QSignalBlocker blocker(m_serverPopup);
    m_serverPopup->clear();
    // The first item added to an empty pop-up becomes current, so None stays selected when the
    // copy has no server or its server is not in the library.
    m_serverPopup->addItem(tr("None"), QVariant::fromValue(static_cast<const void *>(nullptr)));
    const std::shared_ptr<VLServer> chosen = m_fileUpload ? m_fileUpload->server() : nullptr;
    const std::shared_ptr<VLLibrary> library = m_library.lock();
    if (!library)
        return;
    for (const std::shared_ptr<VLServer> &server : recordsSortedByName(library->servers())) {
        // The address identifies the server, so two servers with the same name remain separate
        // choices.
        m_serverPopup->addItem(server->name(), QVariant::fromValue(static_cast<const void *>(server.get())));
        if (server == chosen)
            m_serverPopup->setCurrentIndex(m_serverPopup->count() - 1);
    }
}

// A null server stands for None. If the original is on server A with folder "img", choosing B
// shows B's default folder, and going back to A shows "img" again, even if another folder was
// typed in between.
void VLUploadSettingsPanel::setServer(const std::shared_ptr<VLServer> &server)
{
    if (!m_fileUpload)
        return;
    // Only the server is stored: the records' own server setters also move the file and re-address the
    // owner, which must wait until the caller stores the edited record.
    m_fileUpload->VLFileUpload::setServer(server);
    // Back on the record's own server its folder returns; another server starts in the default folder.
    m_fileUpload->setServerPath(server == m_originalFileUpload->server() ? m_originalFileUpload->serverPath()
                                                                         : m_fileUpload->defaultServerPath());
    showFileUpload();
}

void VLUploadSettingsPanel::runLocalFileChooser(std::function<void(const QString &path)> handler)
{
    VLOpenPanel::Request request;
    request.window = this;
    request.message = tr("Choose the file to upload:");
    request.prompt = tr("Choose");
    request.fileTypes = m_fileTypes;
    // A current file "/a/b/c.png" makes the chooser start in "/a/b"; without one the start folder
    // is left unset.
    if (m_fileUpload && !m_fileUpload->localFilename().isEmpty())
        request.startFolder = QFileInfo(m_fileUpload->localFilename()).absolutePath();
    VLOpenPanel::chooseFile(request, [handler = std::move(handler)](const QString &path) {
        if (!path.isEmpty())
            handler(path);
    });
}

void VLUploadSettingsPanel::chooseLocalFile()
{
    runLocalFileChooser([this](const QString &path) {
        if (!m_fileUpload)
            return;
        // Choosing the file also names it on the server after it, made fit for a server.
        m_fileUpload->setLocalFilename(path);
        showFileUpload();
    });
}

void VLUploadSettingsPanel::chooseServerPath()
{
    if (!m_fileUpload)
        return;
    const QString chosen = m_folderChooser.chooseFolder(m_fileUpload->actualServer(), m_fileUpload->serverPath());
    // A null string means that no folder was chosen. An empty but non-null string is a valid
    // answer and is stored as the path.
    if (chosen.isNull())
        return;
    m_fileUpload->setServerPath(chosen);
    showFileUpload();
}

void VLUploadSettingsPanel::remove()
{
    const VLAlert alert(tr("Are you sure you want to remove this file upload?"),
                        tr("The file will no longer be uploaded."), {tr("Remove"), tr("Cancel")});
    // The answer is the index of the button in the list above, so 0 is Remove and anything else
    // leaves the upload alone.
    if (alert.runModal() != 0)
        return;
    // Must happen before end, because the handler reads fileUpload() to learn that the upload is
    // gone.
    m_fileUpload = nullptr;
    end(1);
}

void VLUploadSettingsPanel::saveChanges()
{
    // A failed check leaves the dialog open with the edits intact. On success nothing is written
    // to the original record here.
    if (!m_fileUpload || m_fileUpload->serverFilename().isEmpty()) {
        VLAlert(tr("Server filename is empty."), tr("Enter a name for the file on the server and try again."))
            .runModal();
        return;
    }
    end(1);
}

void VLUploadSettingsPanel::cancel()
{
    end(0);
}

// Qt calls this for Escape and for the window's close button; going through cancel makes sure the
// handler hears of those as well.
void VLUploadSettingsPanel::reject()
{
    cancel();
}

void VLUploadSettingsPanel::end(int returnCode)
{
    done(returnCode);
    // The handler is moved out of the member before it runs, so it is called once at most and may
    // show this panel again with a new handler without that one being wiped.
    if (const CompletionHandler handler = std::exchange(m_completionHandler, {}))
        handler(returnCode);
}

void VLUploadSettingsPanel::setSaveButtonTitle(const QString &title)
{
    m_saveButton->setText(title);
}

void VLUploadSettingsPanel::setRemoveVisible(bool visible)
{
    m_removeButton->setVisible(visible);
}

void VLUploadSettingsPanel::setHelpVisible(bool visible)
{
    m_helpButton->setVisible(visible);
}

void VLUploadSettingsPanel::setSaveNeedsServer(bool needsServer)
{
    m_saveNeedsServer = needsServer;
    // Refreshes the Save button at once; with no record loaded yet this merely shows empty fields.
    showFileUpload();
}
