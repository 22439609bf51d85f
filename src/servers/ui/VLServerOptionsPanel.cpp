/*
 * Runs an options dialog for a server record either as a sheet that reports through a handler or
 * as a blocking panel that returns its answer. Both ways reload the values before showing, so
 * edits of a cancelled run are gone. Save, Cancel and Escape all end in finish(), which closes the
 * dialog before it reports.
 */
#include "VLServerOptionsPanel.h"

#include "platform/VLHelp.h"
#include "servers/VLFTPServer.h"

#include <QDialogButtonBox>
#include <QPushButton>

VLServerOptionsPanel::VLServerOptionsPanel(const QString &helpAnchor, QWidget *parent)
    : QDialog(parent), m_helpAnchor(helpAnchor)
{
}

QDialogButtonBox *VLServerOptionsPanel::makeButtonBox()
{
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Help);
    buttons->addButton(QDialogButtonBox::Cancel);
    buttons->addButton(QDialogButtonBox::Save)->setDefault(true);
    // Save goes to saveChanges() rather than QDialog::accept(), so nothing closes as accepted
    // before the values are written.
    connect(buttons, &QDialogButtonBox::accepted, this, &VLServerOptionsPanel::saveChanges);
    connect(buttons, &QDialogButtonBox::rejected, this, &VLServerOptionsPanel::cancel);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &VLServerOptionsPanel::showServerOptionsHelp);
    return buttons;
}

void VLServerOptionsPanel::showOptionsSheetForServer(const std::shared_ptr<VLFTPServer> &server,
                                                     QWidget *parentWindow, std::function<void(int)> completionHandler)
{
    m_runningAsSheet = true;
    m_server = server;
    m_completionHandler = std::move(completionHandler);
    loadValuesFromServer();
    // Window modality blocks the parent window, so the parent must be right before open(). The
    // flags are passed along because setParent() with a parent alone would make the dialog an
    // embedded child.
    if (parentWindow && parentWindow != parentWidget())
        setParent(parentWindow, windowFlags() | Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    open();
}

bool VLServerOptionsPanel::showOptionsPanelForServer(const std::shared_ptr<VLFTPServer> &server)
{
    m_runningAsSheet = false;
    m_server = server;
    // Drops a handler left from a sheet, which finish() would otherwise call.
    m_completionHandler = nullptr;
    loadValuesFromServer();
    setWindowModality(Qt::ApplicationModal);
    return exec() == QDialog::Accepted;
}

void VLServerOptionsPanel::saveChanges()
{
    if (!m_server || !writeValuesToServer())
        return;
    finish(QDialog::Accepted);
}

void VLServerOptionsPanel::cancel()
{
    finish(QDialog::Rejected);
}

void VLServerOptionsPanel::finish(int result)
{
    done(result);
    // The member is emptied before the call, so the handler runs once and may show this panel
    // again with a new handler.
    if (m_completionHandler)
        std::exchange(m_completionHandler, nullptr)(result);
}

void VLServerOptionsPanel::showServerOptionsHelp()
{
    VLHelp::openHelpAnchor(m_helpAnchor);
}
