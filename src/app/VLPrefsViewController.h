#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;

// One pane of the preferences window: its name, title and toolbar image, whether it may be left now, and a
// reset of its settings that the user confirms first. The panes edit the user defaults at once.
class VLPrefsViewController : public QWidget
{
    Q_OBJECT

public:
    explicit VLPrefsViewController(QWidget *prefsWindow);

    // The pane's layout name and identifier; none in the base.
    virtual QString nibName() const { return {}; }
    virtual QString identifier() const { return {}; }
    // The pane's part of the window title.
    virtual QString prefsTitle() const { return {}; }
    // The help page the pane's help button opens.
    virtual QString helpAnchor() const { return {}; }
    // Whether the pane may be left (or the window closed) now.
    virtual bool endShowPrefs() { return true; }

    QWidget *prefsWindow() const { return m_prefsWindow; }

    // Asks on the window, then resets.
    void revert();
    // Writes the pane's settings back to their original values; nothing in the base.
    virtual void revertToInitialValues() {}
    void showHelp();

protected:
    // A row of the help button, a stretch, and a "Reset to Defaults" button asking through revert().
    QHBoxLayout *makeButtonRow();

private:
    QPointer<QWidget> m_prefsWindow;
};
