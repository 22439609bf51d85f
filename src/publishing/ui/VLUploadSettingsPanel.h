#pragma once

#include "publishing/ui/VLServerFolderChooser.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VLFileUpload;
class VLLibrary;
class VLServer;

// The sheet that edits one upload record: the local file, the server, the folder there and the file name
// there, with the date of the last upload. It edits a copy; the caller reads fileUpload() after Save (none
// after Remove) and puts it in place of its record itself. Shown as a sheet on a window or application-modal.
class VLUploadSettingsPanel : public QDialog
{
    Q_OBJECT

public:
    using CompletionHandler = std::function<void(int returnCode)>;

    explicit VLUploadSettingsPanel(QWidget *parent = nullptr);

    // Window-modal on the parent window. The handler gets 1 after Save and after Remove, 0 after Cancel.
    // fileTypes are the extensions the local-file chooser accepts; any file when empty.
    virtual void showSheetForUpload(const std::shared_ptr<VLFileUpload> &upload, const QStringList &fileTypes,
                                    QWidget *parentWindow, CompletionHandler handler);
    // Application-modal: YES after Save or Remove, NO after Cancel.
    virtual bool showPanelForUpload(const std::shared_ptr<VLFileUpload> &upload, const QStringList &fileTypes);

    std::shared_ptr<VLLibrary> library() const { return m_library.lock(); }
    const std::shared_ptr<VLFileUpload> &originalFileUpload() const { return m_originalFileUpload; }
    const std::shared_ptr<VLFileUpload> &fileUpload() const { return m_fileUpload; }
    const QStringList &fileTypes() const { return m_fileTypes; }
    QWidget *parentWindow() const { return m_parentWindow; }
    bool workingAsSheet() const { return m_workingAsSheet; }

    // Actions.
    virtual void chooseLocalFile();
    void chooseServerPath();
    void remove();
    void saveChanges();
    void cancel();
    // A choice in the server pop-up: none, or one of the library's servers.
    void setServer(const std::shared_ptr<VLServer> &server);

    // For tests and the window's layout.
    QComboBox *serverPopup() const { return m_serverPopup; }
    QLineEdit *serverPathField() const { return m_serverPathField; }
    QLineEdit *serverFilenameField() const { return m_serverFilenameField; }
    QLabel *localFileLabel() const { return m_localFileLabel; }
    QLabel *lastUploadedField() const { return m_lastUploadedField; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *helpButton() const { return m_helpButton; }

    void reject() override;

protected:
    // The record being edited is replaced, as by a newly chosen file.
    void setFileUpload(std::shared_ptr<VLFileUpload> upload);
    // Starts the local-file chooser with the sheet's message, prompt, types and start folder; the handler
    // gets the chosen path, never an empty one.
    void runLocalFileChooser(std::function<void(const QString &path)> handler);
    // The confirming button's title and whether the sheet offers Remove and help; set by the subclasses.
    void setSaveButtonTitle(const QString &title);
    void setRemoveVisible(bool visible);
    void setHelpVisible(bool visible);
    // Whether the confirming button needs a server; the one-off upload sheet's does.
    void setSaveNeedsServer(bool needsServer);
    // Shows the copy's values in the fields.
    void showFileUpload();

private:
    void beginEditing(const std::shared_ptr<VLFileUpload> &upload, const QStringList &fileTypes);
    void fillServerPopup();
    void end(int returnCode);

    std::weak_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFileUpload> m_originalFileUpload;
    std::shared_ptr<VLFileUpload> m_fileUpload;
    QStringList m_fileTypes;
    QPointer<QWidget> m_parentWindow;
    bool m_workingAsSheet = false;
    bool m_saveNeedsServer = false;
    CompletionHandler m_completionHandler;
    VLServerFolderChooser m_folderChooser;

    QLabel *m_localFileLabel = nullptr;
    QComboBox *m_serverPopup = nullptr;
    QLineEdit *m_serverPathField = nullptr;
    QLineEdit *m_serverFilenameField = nullptr;
    QLabel *m_lastUploadedField = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_helpButton = nullptr;
    QPushButton *m_saveButton = nullptr;
};
