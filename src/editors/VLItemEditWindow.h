#pragma once

#include <QMainWindow>

class VLItemEditController;

// The item editor's window. Its close button asks the editor first; the editor can also close it without
// any question.
class VLItemEditWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit VLItemEditWindow(VLItemEditController *controller);

    // Closes at once: the editor is not asked.
    void closeWithoutQuestions();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // A horizontal swipe, where the platform delivers them, changes the editor's mode.
    bool event(QEvent *event) override;

private:
    VLItemEditController *m_controller;
    bool m_closingWithoutQuestions = false;
    bool m_closed = false;
};
