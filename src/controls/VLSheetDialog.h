#pragma once

#include <QDialog>

#include <functional>

// The base of the library window's small sheets: a dialog attached window-modally to a window that hands
// its response (1 done, 0 cancelled) to a handler once when it ends.
class VLSheetDialog : public QDialog
{
    Q_OBJECT

public:
    using CompletionHandler = std::function<void(int response)>;

    explicit VLSheetDialog(QWidget *parent = nullptr);

    // The window the sheet is attached to while it shows; none otherwise.
    QWidget *parentWindow() const { return m_parentWindow; }

protected:
    // Attaches the sheet to the window and opens it; the handler, which may be empty, gets the response.
    void beginSheet(QWidget *parentWindow, CompletionHandler handler);
    // Closes the sheet and hands the response to the handler.
    void endSheet(int response);
    // Escape and the window's close button cancel.
    void reject() override;

private:
    CompletionHandler m_handler;
    QWidget *m_parentWindow = nullptr;
    QWidget *m_ownerBeforeSheet = nullptr;
};
