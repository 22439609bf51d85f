/*
 * Builds one form from two kinds of rows. The upper rows are tied to user defaults keys through
 * binding(), so they need no slots here, and resetValues() lists the same keys again. The lower
 * rows show the devices of the current library: reloadDevices() fills them when the pane is shown
 * and after a reset, and chooseDevice() writes a choice straight to the library. Each of these
 * steps asks for the library anew and copes with there being none.
 */
#include "VLPublishPrefsController.h"

#include "VLPrefsDefaultsBinding.h"

#include "model/VLLibrary.h"
#include "model/VLLibraryDevice.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

VLPublishPrefsController::VLPublishPrefsController(QWidget *prefsWindow)
    : VLDefaultsPrefsController(prefsWindow), m_devicesList(new QListWidget), m_devicePopUp(new QComboBox)
{
    form()->addRow(binding()->checkBox(tr("Ask for confirmation when publishing new feeds"),
                                       QStringLiteral("VLShowPublishConfirmation")));
    form()->addRow(tr("Items dated in the future:"),
                   binding()->popUp({tr("Publish All Items"), tr("Hold Future Items"),
                                     tr("Hold and Schedule Future Items")},
                                    QStringLiteral("VLDefaultPublishFutureItemsAction")));
    form()->addRow(binding()->checkBox(tr("Retry scheduled publishing after an error"),
                                       QStringLiteral("VLScheduledPublishRetryAfterError")));
    form()->addRow(tr("Retries:"),
                   binding()->spinBox(QStringLiteral("VLScheduledPublishRetryCount"), 0, 100));
    // The range is one minute to 1440, which is 24 hours; unlike the retry count above, zero is
    // not allowed.
    QSpinBox *minutes = binding()->spinBox(QStringLiteral("VLScheduledPublishRetryMinutesInterval"), 1, 1440);
    minutes->setSuffix(tr(" minutes"));
    form()->addRow(tr("Retry after:"), minutes);
    form()->addRow(binding()->checkBox(tr("Ask before quitting while feeds are scheduled"),
                                       QStringLiteral("VLScheduledPublishAskBeforeQuitting")));
    form()->addRow(tr("Generated file names:"),
                   binding()->popUp({tr("lower-case-with-hyphens"), tr("lower_case_with_underscores"),
                                     tr("CaseKeptWithoutSeparator"), tr("Name Unchanged")},
                                    QStringLiteral("GeneratedFilenameStyle")));

    m_devicesList->setObjectName(QStringLiteral("devices"));
    m_devicesList->setMaximumHeight(90);
    form()->addRow(tr("Computers:"), m_devicesList);
    m_devicePopUp->setObjectName(QStringLiteral("deviceForScheduledFeeds"));
    // activated is emitted for a choice by the user, not for setCurrentIndex(), so reloadDevices()
    // can refill the pop-up without writing a device back to the library.
    connect(m_devicePopUp, &QComboBox::activated, this, &VLPublishPrefsController::chooseDevice);
    form()->addRow(tr("Publish scheduled feeds on:"), m_devicePopUp);
    auto *resetDevices = new QPushButton(tr("Reset Computers…"));
    resetDevices->setObjectName(QStringLiteral("resetDeviceList"));
    connect(resetDevices, &QPushButton::clicked, this, &VLPublishPrefsController::resetDeviceList);
    form()->addRow(QString(), resetDevices);
}

QList<VLDefaultsPrefsController::ResetValue> VLPublishPrefsController::resetValues() const
{
    // These seven keys are the ones bound in the constructor, so a new bound row needs an entry
    // here as well. The computers are not among them, as they belong to the library.
    return {{QStringLiteral("VLShowPublishConfirmation"), true},
            {QStringLiteral("VLDefaultPublishFutureItemsAction"), 0},
            {QStringLiteral("VLScheduledPublishRetryCount"), 3},
            {QStringLiteral("VLScheduledPublishRetryMinutesInterval"), 5},
            {QStringLiteral("VLScheduledPublishAskBeforeQuitting"), true},
            {QStringLiteral("GeneratedFilenameStyle"), 2},
            {QStringLiteral("VLScheduledPublishRetryAfterError"), true}};
}

std::shared_ptr<VLLibrary> VLPublishPrefsController::library() const
{
    return VLLibraryManager::sharedManager().library();
}

void VLPublishPrefsController::resetDeviceList()
{
    const VLAlert alert(
        tr("Are you sure you want to reset the list of computers?"),
        tr("The list of computers will be removed and the current computer set as the default."),
        {tr("Reset"), tr("Cancel")});
    // The answer comes through a callback, and the pane may be gone by then; the QPointer turns
    // null in that case and nothing happens. Button 0 is "Reset", the first title in the list, so
    // "Cancel" (1) leaves the computers alone.
    alert.beginSheetModalForWindow(
        prefsWindow(), [self = QPointer<VLPublishPrefsController>(this)](const VLAlert::Response &response) {
            if (!self || response.button != 0)
                return;
            // The library is looked up when the answer arrives, not when the question is asked, so
            // the one open at that moment is reset.
            if (const std::shared_ptr<VLLibrary> library = self->library())
                library->resetDevices();
            self->reloadDevices();
        });
}

void VLPublishPrefsController::showEvent(QShowEvent *event)
{
    reloadDevices();
    VLDefaultsPrefsController::showEvent(event);
}

void VLPublishPrefsController::reloadDevices()
{
    // Both widgets are emptied before the library is looked up, so without a library they show
    // nothing instead of the computers of an earlier one.
    m_devicesList->clear();
    m_devicePopUp->clear();
    const std::shared_ptr<VLLibrary> library = this->library();
    if (!library)
        return;
    const std::shared_ptr<VLLibraryDevice> &scheduling = library->deviceForScheduledFeeds();
    int selected = -1;
    for (const std::shared_ptr<VLLibraryDevice> &device : library->devices()) {
        // count() is read before the device is added, so it is the row the device is about to get:
        // with two rows present, the third device gets index 2.
        if (scheduling && device->deviceIdentifier() == scheduling->deviceIdentifier())
            selected = m_devicePopUp->count();
        m_devicesList->addItem(device->displayName());
        m_devicePopUp->addItem(device->displayName(), device->deviceIdentifier());
    }
    // Needed even when selected is still -1: adding to an empty combo box makes its first row
    // current, which would show a computer that was never chosen.
    m_devicePopUp->setCurrentIndex(selected);
}

void VLPublishPrefsController::chooseDevice(int index)
{
    const std::shared_ptr<VLLibrary> library = this->library();
    if (!library || index < 0)
        return;
    // The device is found by the identifier stored with the row, not by its position, so the order
    // of the library's list may change after the pop-up was filled.
    library->setDeviceForScheduledFeeds(
        library->deviceWithIdentifier(m_devicePopUp->itemData(index).toString()));
}
