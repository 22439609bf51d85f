#pragma once

#include <QMainWindow>

#include <functional>

// The library window. Its frame is kept in the user defaults under "LibraryWindow" (also its object
// name, by which the application finds it among its windows).
class VLLibraryController : public QMainWindow
{
    Q_OBJECT

public:
    static const QString FrameAutosaveName; // "LibraryWindow"

    explicit VLLibraryController(QWidget *parent = nullptr);

    // Shows the window, un-minimised, and brings it to the front.
    void showWindow();
    void saveFrame() const;

    // What quitting the program from this window does (Ctrl+Q, or closing it while no other window of
    // the program is open); it may ask the user and stay.
    void setQuitHandler(std::function<void()> handler) { m_quitHandler = std::move(handler); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool isOnlyVisibleWindow() const;

    std::function<void()> m_quitHandler;
};
