#pragma once

#include <QByteArray>
#include <QMenuBar>
#include <QPointer>

class QMainWindow;
class VLItemEditController;
class VLLibraryController;
class VLUndoManager;

// The program's menu bar. The library window carries it, and every other top-level main window (the item
// editors among them) gets its menus before its own when it is first shown. A command goes to the active
// window's controller when it answers it, else to the library window's items (the list shown, then the
// pane) and the library window itself; Undo and Redo act on the active item editor's changes while one is
// in front. Commands that nobody answers are disabled when their menu opens.
class VLMainMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    explicit VLMainMenuBar(VLLibraryController *libraryController, QWidget *parent = nullptr);

    // The library location commands; the library window puts its own File commands before them.
    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *editMenu() const { return m_editMenu; }
    QMenu *itemsMenu() const { return m_itemsMenu; }
    QMenu *shareMenu() const { return m_shareMenu; }
    QMenu *editorMenu() const { return m_editorMenu; }
    // "Preferences…": whoever shows the preferences connects to it.
    QAction *preferencesAction() const { return m_preferencesAction; }
    // Who answers the application's own commands (the File menu's library commands among them) when no
    // window does.
    void setApplicationController(QObject *controller) { m_applicationController = controller; }
    // The object a command goes to now; null when nothing answers it.
    QObject *targetForAction(const QByteArray &action) const;
    // Whether the command can run now: its target's can-predicate, enabled when it has none.
    bool validateAction(const QByteArray &action) const;
    // The text format the Editor menu checks.
    quint64 activeEditorTextFormat() const;
    // The item editor whose window is active; null when another window is.
    VLItemEditController *activeItemEditor() const;
    // Puts this bar's menus before the window's own, once per window.
    void shareWithWindow(QMainWindow *window) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // For Undo and Redo while an item editor is in front: that editor's undo manager; else null.
    VLUndoManager *activeEditorUndoManager(const QByteArray &action) const;
    QAction *addCommand(QMenu *menu, const QString &title, const QByteArray &action,
                        const QKeySequence &shortcut = QKeySequence());
    void validateMenu(QMenu *menu) const;
    void buildApplicationMenu();
    void buildFileMenu();
    void buildHelpMenu();
    void buildEditMenu();
    void buildItemsMenu();
    void buildEditorMenu();

    QPointer<VLLibraryController> m_libraryController;
    QPointer<QObject> m_applicationController;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_itemsMenu = nullptr;
    QMenu *m_shareMenu = nullptr;
    QMenu *m_editorMenu = nullptr;
    QAction *m_preferencesAction = nullptr;
};
