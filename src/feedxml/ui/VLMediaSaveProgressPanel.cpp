/*
 * Shows the progress of a media save and passes the wish to cancel on to the save's delegate.
 * showProgressSheetForFileWithName() resets the sheet and opens it without blocking; the progress
 * setters then store plain figures that showProgress() scales to the bar. Cancelling does not take
 * the sheet down: it stays until close() is called, which also runs the completion handler.
 */
#include "VLMediaSaveProgressPanel.h"

#include "VLMediaSavePanelDelegate.h"
#include "feedxml/VLMediaFileSaveDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// The bar counts in steps: the save's figures are fractions, not whole numbers.
constexpr int MediaSaveProgressSteps = 1000;
constexpr int MediaSaveSheetWidth = 380;

} // namespace

VLMediaSaveProgressPanel::VLMediaSaveProgressPanel(QWidget *owner)
    : QDialog(owner, Qt::Sheet), m_messageLabel(new QLabel(this)), m_saveProgress(new QProgressBar(this)),
      m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    m_messageLabel->setWordWrap(true);
    // The text names a file: never read it as markup.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_saveProgress->setTextVisible(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &VLMediaSaveProgressPanel::cancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_messageLabel);
    layout->addWidget(m_saveProgress);
    layout->addLayout(buttons);
    setFixedWidth(MediaSaveSheetWidth);
    setWindowModality(Qt::WindowModal);
}

VLMediaSaveProgressPanel::~VLMediaSaveProgressPanel() = default;

void VLMediaSaveProgressPanel::showProgressSheetForFileWithName(const QString &name, QWidget *parentWindow,
                                                                VLMediaFileSaveDelegate *saveDelegate,
                                                                CompletionHandler completionHandler)
{
    m_parentWindow = parentWindow;
    setDisplayName(name);
    m_saveDelegate = saveDelegate;
    m_completionHandler = std::move(completionHandler);
    // An earlier close() left the button disabled, and reject() depends on it too.
    m_cancelButton->setEnabled(true);
    showIndeterminate();

    // Modal to the parent's window through the window system, without becoming the parent's child.
    winId();
    // windowHandle() is null until the winId() call above has created the native window. With no
    // parent window the sheet gets no transient parent.
    if (QWindow *window = windowHandle())
        window->setTransientParent(parentWindow ? parentWindow->window()->windowHandle() : nullptr);
    m_isShowingSheet = true;
    open();
}

void VLMediaSaveProgressPanel::setDisplayName(const QString &name)
{
    m_displayName = name;
    m_messageLabel->setText(tr("Saving “%1”…").arg(name));
}

void VLMediaSaveProgressPanel::setProgressMaxValue(double maxValue)
{
    // A new maximum starts a new count, so the value goes back to 0 with it.
    m_maxValue = maxValue;
    m_value = 0;
    showProgress();
}

void VLMediaSaveProgressPanel::setProgressValue(double value)
{
    m_value = value;
    showProgress();
}

void VLMediaSaveProgressPanel::incrementProgressBy(double amount)
{
    // The sum may pass the maximum; showProgress() clamps what is drawn, not the stored value.
    m_value += amount;
    showProgress();
}

void VLMediaSaveProgressPanel::cancel()
{
    showIndeterminate();
    // A cast across to a second interface the same object may implement. It gives null for a null
    // delegate or one without that interface, and the click then goes nowhere.
    if (auto *delegate = dynamic_cast<VLMediaSavePanelDelegate *>(m_saveDelegate))
        delegate->mediaSavePanelCancelButtonWasClicked(*this);
}

void VLMediaSaveProgressPanel::reject()
{
    // Once close() has disabled the button, Escape does nothing either.
    if (m_cancelButton->isEnabled())
        cancel();
}

void VLMediaSaveProgressPanel::close()
{
    // A real range ends the busy animation that a range of 0 to 0 shows.
    m_saveProgress->setRange(0, MediaSaveProgressSteps);
    m_cancelButton->setEnabled(false);
    // A repeated close() ends here, so the handler is not run twice.
    if (!m_isShowingSheet) {
        hide();
        return;
    }
    // The flag is lowered before done() and the handler, so a close() called from either takes the
    // short path above.
    m_isShowingSheet = false;
    done(QDialog::Rejected);
    // The code is Rejected however the save ended, so the handler can't learn success or failure
    // from it.
    if (const CompletionHandler handler = std::exchange(m_completionHandler, {}))
        handler(QDialog::Rejected);
}

void VLMediaSaveProgressPanel::showIndeterminate()
{
    m_saveProgress->setRange(0, 0);
}

void VLMediaSaveProgressPanel::showProgress()
{
    m_saveProgress->setRange(0, MediaSaveProgressSteps);
    // For example, 3 of 4 gives 0.75 and step 750, and 5 of 4 is held at step 1000. A maximum of 0
    // or less shows an empty bar instead of dividing by it.
    const double fraction = m_maxValue > 0 ? std::clamp(m_value / m_maxValue, 0.0, 1.0) : 0.0;
    m_saveProgress->setValue(int(fraction * MediaSaveProgressSteps));
}
