/*
 * Runs one upload at a time as its delegate and mirrors the callbacks in the sheet. A showing goes
 * from opening the sheet through the password prompt and the start of the transfer to the progress
 * callbacks, and each way out passes through endSheet(). Two members carry the state: a flag that
 * is on while a showing is open, and the upload, which exists only once the password step is
 * passed.
 */
#include "VLUploadProgressPanel.h"

#include "servers/ui/VLServerPasswordPanel.h"
#include "model/VLStringFormatting.h"
#include "publishing/VLFileUpload.h"
#include "servers/VLServer.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The bar counts in steps rather than bytes: its int range would overflow for files past 2 GB.
constexpr int ProgressSteps = 1000;
constexpr int SheetWidth = 420;

} // namespace

VLUploadProgressPanel::VLUploadProgressPanel(QWidget *parent)
    : QDialog(parent), m_progress(new QProgressBar(this)), m_messageLabel(new QLabel(this)),
      m_informativeLabel(new QLabel(this)), m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    QFont bold = m_messageLabel->font();
    bold.setBold(true);
    m_messageLabel->setFont(bold);
    m_messageLabel->setWordWrap(true);
    m_informativeLabel->setWordWrap(true);
    // The message names the file being uploaded: never read it as markup.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_informativeLabel->setTextFormat(Qt::PlainText);
    m_progress->setTextVisible(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &VLUploadProgressPanel::cancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_messageLabel);
    layout->addWidget(m_progress);
    layout->addWidget(m_informativeLabel);
    layout->addLayout(buttons);
    // With the width fixed, long file names wrap and the sheet grows in height instead.
    setFixedWidth(SheetWidth);
}

VLUploadProgressPanel::~VLUploadProgressPanel() = default;

void VLUploadProgressPanel::showSheetForFileUpload(std::shared_ptr<VLFileUpload> fileUpload,
                                                   QWidget *parentWindow, CompletionHandler completionHandler)
{
    m_parentWindow = parentWindow;
    m_fileUpload = std::move(fileUpload);
    setMessageText(tr("Preparing to upload..."));
    setInformativeText(QString());
    // An empty range makes the bar a busy indicator until showProgress() sets a real one.
    m_progress->setRange(0, 0);

    // The flags are passed along because setParent() without them would turn the dialog into a
    // plain child widget. It also hides the widget, so it has to come before open().
    if (parentWidget() != parentWindow)
        setParent(parentWindow, windowFlags());
    // Handler and flag are set before anything below can fail, since endSheet() needs both.
    m_completionHandler = std::move(completionHandler);
    m_isShowingSheet = true;
    // Returns at once, so the password prompt and the start run with the sheet already up.
    open();

    const std::shared_ptr<VLServer> server = m_fileUpload->actualServer();
    if (server && VLOneOffUpload::needsPasswordForServer(*server) &&
        !serverPasswordPanel().showPanelWithServer(server)) {
        endSheet(0);
        return;
    }

    // Stored before start(), because the progress callbacks read m_upload through showProgress().
    m_upload = VLOneOffUpload::uploadWithFileUpload(m_fileUpload, *this);
    VLError error;
    if (!m_upload->start(&error)) {
        // Dropped before the alert runs its event loop, so a cancel arriving meanwhile finds no
        // upload.
        m_upload.reset();
        VLOneOffUpload::alertForRefusedStart(error, server ? server->name() : QString()).runModal();
        endSheet(0);
    }
}

void VLUploadProgressPanel::cancel()
{
    if (!m_isShowingSheet || !m_upload)
        return;
    setMessageText(tr("Cancelling..."));
    setInformativeText(QString());
    // Only asks for the stop; the sheet is ended later by oneOffUploadDidEnd().
    m_upload->cancel();
}

void VLUploadProgressPanel::reject()
{
    cancel();
}

void VLUploadProgressPanel::setMessageText(const QString &text)
{
    m_messageText = text;
    m_messageLabel->setText(text);
}

void VLUploadProgressPanel::setInformativeText(const QString &text)
{
    m_informativeText = text;
    m_informativeLabel->setText(text);
}

void VLUploadProgressPanel::showProgress()
{
    const qint64 total = m_upload->totalBytes();
    const qint64 done = std::clamp<qint64>(m_upload->bytesCompleted(), 0, total);
    m_progress->setRange(0, ProgressSteps);
    // Multiplied before dividing, in 64 bits: 1,500,000 of 6,000,000 bytes gives step 250 of 1000,
    // where dividing first would give 0. A total of zero leaves the bar empty.
    m_progress->setValue(total > 0 ? int(done * ProgressSteps / total) : 0);
    setInformativeText(VLString::stringForBytesCompleted(done, total));
}

VLServerPasswordPanel &VLUploadProgressPanel::serverPasswordPanel()
{
    // Made at the first prompt and reused; as its parent, this panel deletes it.
    if (!m_serverPasswordPanel)
        m_serverPasswordPanel = new VLServerPasswordPanel(this);
    return *m_serverPasswordPanel;
}

void VLUploadProgressPanel::endSheet(int returnCode)
{
    if (!m_isShowingSheet)
        return;
    // Cleared before the handler runs, so the handler can open a new showing and a second end of
    // this one is ignored.
    m_isShowingSheet = false;
    // Safe from the upload's own callback: the delivery running it holds it until it returns.
    m_upload.reset();
    // Out first, so that a handler that shows the sheet again is not ordered out with the old one.
    done(returnCode);
    // The member is emptied before the call, so a handler that shows the sheet again can store its
    // own there without destroying the one still running.
    if (const CompletionHandler handler = std::exchange(m_completionHandler, {}))
        handler(returnCode);
}

void VLUploadProgressPanel::oneOffUploadWillStartUploadingFile(VLOneOffUpload &upload)
{
    setMessageText(tr("Uploading \"%1\"...").arg(upload.fileUpload()->displayName()));
    showProgress();
}

void VLUploadProgressPanel::oneOffUploadDidProcessData(VLOneOffUpload &)
{
    showProgress();
}

void VLUploadProgressPanel::oneOffUploadDidEnd(VLOneOffUpload &upload, VLOneOffUpload::Outcome outcome)
{
    switch (outcome) {
    case VLOneOffUpload::Outcome::Uploaded:
        endSheet(1);
        break;
    case VLOneOffUpload::Outcome::Failed:
        // The alert comes before endSheet(), so the sheet stays up behind it and the handler hears
        // of the failure only after the user has dismissed it.
        VLOneOffUpload::alertForFailure(upload.error(), upload.fileUpload()->displayName()).runModal();
        endSheet(0);
        break;
    case VLOneOffUpload::Outcome::Cancelled:
        // No alert here, since the code 0 is all the handler gets for a cancel.
        endSheet(0);
        break;
    }
}
