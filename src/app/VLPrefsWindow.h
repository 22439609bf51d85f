#pragma once

#include <QMainWindow>

#include <functional>

// The preferences window. Closing it, by its close button or Escape, asks first whether the pane shown may
// be left; it offers no menu that would hide its toolbar.
class VLPrefsWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit VLPrefsWindow(QWidget *parent = nullptr);

    void setShouldCloseHandler(std::function<bool()> handler) { m_shouldClose = std::move(handler); }

    QMenu *createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<bool()> m_shouldClose;
};
