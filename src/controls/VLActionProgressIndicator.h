#pragma once

#include <QByteArray>
#include <QPointer>
#include <QProgressBar>

// A progress indicator that can be clicked: a press inside it sends its action to its target, then the
// indicator handles the press as any progress bar does. Without a target the action goes to the first that
// answers it among the focus widget (or the active window) and its ancestors (VLControlAction).
class VLActionProgressIndicator : public QProgressBar
{
    Q_OBJECT

public:
    explicit VLActionProgressIndicator(QWidget *parent = nullptr);

    // Held weakly: a target that goes away reads as none.
    QObject *target() const { return m_target; }
    void setTarget(QObject *target) { m_target = target; }

    // The name of a slot or invokable method of the target taking nothing or the sender (QObject *);
    // empty for none.
    QByteArray action() const { return m_action; }
    void setAction(const QByteArray &action) { m_action = action; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<QObject> m_target;
    QByteArray m_action;
};
