/*
 * Gives panes their shared help and reset buttons; a reset waits for the answer to a sheet and
 * then calls revertToInitialValues, which subclasses supply.
 */
#include "VLPrefsViewController.h"

#include "platform/VLAlert.h"
#include "platform/VLHelp.h"

#include <QHBoxLayout>
#include <QPushButton>

VLPrefsViewController::VLPrefsViewController(QWidget *prefsWindow) : m_prefsWindow(prefsWindow) {}

void VLPrefsViewController::revert()
{
    const VLAlert alert(tr("Are you sure you want to reset these preferences to their original values?"),
                        tr("This cannot be undone."), {tr("Reset"), tr("Cancel")});
    // The answer can come after the pane is gone, hence the guarded pointer. Button 0 is Reset,
    // the first title in the list.
    alert.beginSheetModalForWindow(
        m_prefsWindow, [self = QPointer<VLPrefsViewController>(this)](const VLAlert::Response &response) {
            if (self && response.button == 0)
                self->revertToInitialValues();
        });
}

void VLPrefsViewController::showHelp()
{
    VLHelp::openHelpAnchor(helpAnchor());
}

QHBoxLayout *VLPrefsViewController::makeButtonRow()
{
    auto *row = new QHBoxLayout;
    auto *help = new QPushButton(tr("Help"));
    help->setObjectName(QStringLiteral("help"));
    help->setIcon(QIcon::fromTheme(QStringLiteral("help-contents")));
    connect(help, &QPushButton::clicked, this, &VLPrefsViewController::showHelp);
    auto *reset = new QPushButton(tr("Reset to Defaults"));
    reset->setObjectName(QStringLiteral("reset"));
    // Keeps Enter from pressing Reset when the pane sits in a dialog.
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, &VLPrefsViewController::revert);
    row->addWidget(help);
    row->addStretch();
    row->addWidget(reset);
    // The buttons get a parent once the caller puts the row into a widget's layout.
    return row;
}
