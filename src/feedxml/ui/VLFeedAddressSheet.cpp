/*
 * Builds the address form and runs its life as a window-modal dialog with one completion handler.
 * A derived sheet connects the default button, opens the form with beginSheet(), reads the field
 * through committedAddress() and finishes with endSheet(). Cancel, Escape and the close button all
 * arrive at the derived cancel(), which has to call endSheet() itself or the dialog stays open.
 */
#include "VLFeedAddressSheet.h"

#include "platform/VLCredentialsRequest.h"
#include "platform/VLHelp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

VLFeedAddressSheet::VLFeedAddressSheet(const QString &prompt, const QString &defaultButtonTitle,
                                       const QString &helpAnchor, QWidget *parent)
    : QDialog(parent), m_addressField(new QLineEdit(this)), m_progress(new QProgressBar(this)),
      m_defaultButton(new QPushButton(defaultButtonTitle, this)), m_cancelButton(new QPushButton(tr("Cancel"), this)),
      m_helpButton(new QPushButton(tr("Help"), this))
{
    setWindowModality(Qt::WindowModal);
    m_addressField->setPlaceholderText(QStringLiteral("https://"));
    m_addressField->setMinimumWidth(420);
    // Indeterminate: a range of nothing; shown only while a transfer runs.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setVisible(false);
    m_defaultButton->setDefault(true);
    m_defaultButton->setAutoDefault(true);
    // Push buttons in a QDialog are auto-default unless told otherwise; Return would then press
    // Cancel or Help whenever one of them had the focus.
    m_cancelButton->setAutoDefault(false);
    m_helpButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &VLFeedAddressSheet::cancel);
    connect(m_helpButton, &QPushButton::clicked, this, [helpAnchor] { VLHelp::openHelpAnchor(helpAnchor); });

    auto *label = new QLabel(prompt, this);
    label->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_helpButton);
    buttons->addStretch();
    buttons->addWidget(m_progress);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_defaultButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_addressField);
    layout->addLayout(buttons);
}

bool VLFeedAddressSheet::isProgressRunning() const
{
    // Asks for the bar's own hidden flag, not isVisible(), which would also be false while the
    // dialog itself is not on screen.
    return !m_progress->isHidden();
}

void VLFeedAddressSheet::beginSheet(QWidget *parentWindow, CompletionHandler handler)
{
    m_handler = std::move(handler);
    // A sheet can move between windows. setParent() hides the widget and replaces its window
    // flags, so the flags are given again and open() must come afterwards.
    if (parentWindow && parentWidget() != parentWindow)
        setParent(parentWindow, Qt::Sheet | Qt::Dialog);
    open();
    m_addressField->setFocus();
}

void VLFeedAddressSheet::endSheet(int response)
{
    done(response);
    // The handler is taken out before it is called: a second endSheet() finds nothing to call, and
    // the handler may reopen the sheet with a new one.
    if (CompletionHandler handler = std::exchange(m_handler, nullptr))
        handler(response);
}

QUrl VLFeedAddressSheet::committedAddress() const
{
    const QString text = m_addressField->text().trimmed();
    // Blank text gives an empty QUrl, which callers test with isEmpty(). Tolerant mode repairs
    // small slips, such as encoding a space in a path as %20.
    return text.isEmpty() ? QUrl() : QUrl(text, QUrl::TolerantMode);
}

void VLFeedAddressSheet::showAddress(const QUrl &url)
{
    m_addressField->setText(url.toString());
}

void VLFeedAddressSheet::startProgress()
{
    m_progress->setVisible(true);
}

void VLFeedAddressSheet::stopProgress()
{
    m_progress->setVisible(false);
}

void VLFeedAddressSheet::reject()
{
    cancel();
}

VLURLChallengeAnswer VLFeedAddressSheet::didReceiveChallenge(VLURLSessionTask &,
                                                             const VLURLAuthenticationChallenge &challenge)
{
    return VLCredentialsRequest::answerChallengeAskingUser(
        tr("Enter the user name and password to access this feed:"), challenge);
}
