#pragma once

#include "platform/VLNotificationCenter.h"

#include <QList>
#include <QObject>

class VLActivityView;
class QWidget;
struct VLNotification;

// The activity window: the publish, weblog and sharing jobs in progress, one row each, collected from the
// first job on while the window stays hidden. Adding a sharing job shows the window without activating it;
// publish and weblog jobs only add rows. Unless the user opened it, the window hides when its last row goes.
// Main thread only.
class VLActivityPanelController : public QObject
{
    Q_OBJECT

public:
    static const QString FrameAutosaveName; // "ActivityPanel"

    // Made on first use, with its window loaded and hidden.
    static VLActivityPanelController &sharedActivityController();
    ~VLActivityPanelController() override;

    QWidget *window() const { return m_window; }
    VLActivityView *activityView() const { return m_activityView; }
    bool panelShownManually() const { return m_panelShownManually; }

public slots:
    // The user's request: brings the window to the front and keeps it up until the user closes it.
    void showPanel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit VLActivityPanelController(QWidget *window);

    void observe(const QString &name, void (VLActivityPanelController::*handler)(const VLNotification &));
    void orderOutWhenEmpty();
    void saveFrame() const;

    void publishManagerDidAddJob(const VLNotification &notification);
    void publishManagerDidRemoveJob(const VLNotification &notification);
    void publishJobDidEnd(const VLNotification &notification);
    void weblogManagerDidAddJob(const VLNotification &notification);
    void weblogManagerDidRemoveJob(const VLNotification &notification);
    void sharingManagerDidAddJob(const VLNotification &notification);
    void sharingManagerDidRemoveJob(const VLNotification &notification);

    QWidget *m_window;
    VLActivityView *m_activityView;
    bool m_panelShownManually = false;
    QList<VLNotificationCenter::Token> m_observers;
};
