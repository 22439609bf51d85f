#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace VLTest {

// Acts on the next application-modal or window-modal dialog of the class as soon as it is up, from inside
// its own event loop. A dialog the action leaves open is cancelled after five seconds, so that no test
// waits for ever.
template <typename Dialog> void whenDialogShown(std::function<void(Dialog &)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        Dialog *dialog = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<Dialog *>(widget); candidate && candidate->isVisible())
                dialog = candidate;
        }
        if (auto *modal = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
            dialog = modal;
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        QTimer::singleShot(5000, dialog, [dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        action(*dialog);
    });
    timer->start();
}

} // namespace VLTest
