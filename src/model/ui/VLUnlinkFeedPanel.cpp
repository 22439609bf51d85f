/*
 * Asks how a linked feed's file should come into the library and passes the answer to
 * VLFeedUnlinker. The choices live in two fields, not in the controls: a click calls a setter, the
 * setter stores the value, and updateControls() copies the fields back to the controls. They are
 * kept between showings, so the sheet opens with the last choice. Success, Cancel and Escape all
 * end in endSheet().
 */
#include "VLUnlinkFeedPanel.h"

#include "model/VLFeed.h"
#include "model/VLFeedUnlinker.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

VLUnlinkFeedPanel &VLUnlinkFeedPanel::sharedPanel()
{
    // The sheet hangs on a window while it shows, and goes with that window: made again when needed.
    static QPointer<VLUnlinkFeedPanel> panel;
    if (!panel)
        panel = new VLUnlinkFeedPanel;
    return *panel;
}

VLUnlinkFeedPanel::VLUnlinkFeedPanel()
    : m_copyButton(new QRadioButton(tr("Copy the file into the library and leave the original where it is"), this)),
      m_moveButton(new QRadioButton(tr("Move the file into the library"), this)),
      m_createAliasCheckBox(new QCheckBox(tr("Leave a link at the old place"), this)),
      m_unlinkButton(new QPushButton(tr("Unlink"), this)), m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Unlink Feed"));
    setWindowModality(Qt::WindowModal);
    auto *prompt = new QLabel(tr("The feed's file lies outside the library. How should it come into the library?"),
                              this);
    prompt->setWordWrap(true);
    m_unlinkButton->setDefault(true);
    // Push buttons in a dialog are auto-default, so a focused Cancel would take over the Return
    // key. With this off, Unlink stays the default.
    m_cancelButton->setAutoDefault(false);
    // One click toggles both radio buttons, one on and one off. Only the one switched on may set
    // the action.
    connect(m_copyButton, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            setUnlinkFeedAction(VLFeedUnlinker::CopyFile);
    });
    connect(m_moveButton, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            setUnlinkFeedAction(VLFeedUnlinker::MoveFile);
    });
    connect(m_createAliasCheckBox, &QCheckBox::toggled, this, &VLUnlinkFeedPanel::setCreateAlias);
    connect(m_unlinkButton, &QPushButton::clicked, this, &VLUnlinkFeedPanel::unlinkFeed);
    connect(m_cancelButton, &QPushButton::clicked, this, &VLUnlinkFeedPanel::cancel);

    auto *aliasRow = new QHBoxLayout;
    aliasRow->addSpacing(24);
    aliasRow->addWidget(m_createAliasCheckBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_unlinkButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_copyButton);
    layout->addWidget(m_moveButton);
    layout->addLayout(aliasRow);
    layout->addLayout(buttons);
    // Shows the initial fields: copy is selected, and the link box is ticked but disabled.
    updateControls();
}

// Any number is accepted and handed on unchanged; each one other than CopyFile shows as a move.
void VLUnlinkFeedPanel::setUnlinkFeedAction(qint64 action)
{
    m_unlinkFeedAction = action;
    updateControls();
}

void VLUnlinkFeedPanel::setCreateAlias(bool createAlias)
{
    m_createAlias = createAlias;
    updateControls();
}

void VLUnlinkFeedPanel::showSheetToUnlinkFeed(const std::shared_ptr<VLFeed> &feed, QWidget *window,
                                              CompletionHandler completionHandler)
{
    m_feed = feed;
    m_parentWindow = window;
    m_completionHandler = std::move(completionHandler);
    // Reparenting is skipped when the window is already the parent. Without a window the panel
    // keeps the parent it had.
    if (window && parentWidget() != window)
        setParent(window, Qt::Sheet | Qt::Dialog);
    open();
}

void VLUnlinkFeedPanel::unlinkFeed()
{
    // On failure the sheet stays open with its feed and handler untouched, so the user can try
    // again or cancel.
    if (VLFeedUnlinker(m_feed).unlinkFeed(m_unlinkFeedAction, m_createAlias))
        endSheet(1);
}

void VLUnlinkFeedPanel::cancel()
{
    endSheet(0);
}

// QDialog calls this for Escape and for closing the window. Sending it through cancel() makes sure
// the handler is called and the feed released there too.
void VLUnlinkFeedPanel::reject()
{
    cancel();
}

void VLUnlinkFeedPanel::endSheet(int returnCode)
{
    done(returnCode);
    // Released before the handler runs, because the handler may show the sheet again, and a later
    // reset would drop the new feed. For the same reason the handler is taken out of its field
    // before it is called.
    m_feed.reset();
    if (CompletionHandler handler = std::exchange(m_completionHandler, nullptr))
        handler(returnCode);
}

void VLUnlinkFeedPanel::updateControls()
{
    // setChecked() emits toggled, which would lead back through the setters into this method. Both
    // radio buttons are blocked because checking one also unchecks the other.
    const QSignalBlocker copyBlocker(m_copyButton);
    const QSignalBlocker moveBlocker(m_moveButton);
    const QSignalBlocker aliasBlocker(m_createAliasCheckBox);
    m_copyButton->setChecked(m_unlinkFeedAction == VLFeedUnlinker::CopyFile);
    m_moveButton->setChecked(m_unlinkFeedAction != VLFeedUnlinker::CopyFile);
    m_createAliasCheckBox->setChecked(m_createAlias);
    // The link at the old place is made only after a move.
    m_createAliasCheckBox->setEnabled(m_unlinkFeedAction != VLFeedUnlinker::CopyFile);
}
