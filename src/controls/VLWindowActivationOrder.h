#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The application's windows from front to back, as far as the program can know it: Qt tells no stacking
// order, so a window moves to the front when it is shown or activated and leaves the list when it is hidden
// or destroyed.
class VLWindowActivationOrder : public QObject
{
    Q_OBJECT

public:
    // The one order of the application, watching from its first use on.
    static VLWindowActivationOrder &shared();

    // The shown windows, most recently shown or activated first.
    QList<QWidget *> windows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VLWindowActivationOrder();

    void moveToFront(QWidget *window);
    void remove(QWidget *window);

    QList<QPointer<QWidget>> m_order;
};
