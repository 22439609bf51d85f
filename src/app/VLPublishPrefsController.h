#pragma once

#include "VLDefaultsPrefsController.h"

#include <QPointer>

#include <memory>

class QComboBox;
class QListWidget;
class VLLibrary;

// The Publishing pane: what new feeds do when published, the retries of scheduled jobs, generated file
// names, and the library's computers with the one that runs scheduled feeds.
class VLPublishPrefsController : public VLDefaultsPrefsController
{
    Q_OBJECT

public:
    explicit VLPublishPrefsController(QWidget *prefsWindow);

    QString nibName() const override { return identifier(); }
    QString identifier() const override { return QStringLiteral("PublishPrefs"); }
    QString prefsTitle() const override { return tr("Publishing"); }
    QString helpAnchor() const override { return QStringLiteral("publish_prefs"); }
    QList<ResetValue> resetValues() const override;

    // The open library.
    std::shared_ptr<VLLibrary> library() const;
    QListWidget *devicesList() const { return m_devicesList; }
    QComboBox *devicePopUp() const { return m_devicePopUp; }

    // Asks on the window, then keeps this computer alone as the one that runs scheduled feeds.
    void resetDeviceList();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reloadDevices();
    void chooseDevice(int index);

    QListWidget *m_devicesList;
    QComboBox *m_devicePopUp;
};
