#pragma once

#include "model/VLConflictResolution.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QPushButton;
class QTableWidget;

// The panel that lists a file's current version and the conflict copies a sync tool left of it, newest
// first, each with a keep check box. Keep keeps the ticked versions (a kept copy moves to "Resolved
// Conflicts") and deletes the other copies; the current version is never deleted. It runs application-modal
// before the library loads, or as a window-modal sheet on the library window before a feed loads.
class VLResolveConflictPanel : public QDialog
{
    Q_OBJECT

public:
    // The one panel, made on first use (and anew if a window it was shown on took it down).
    static VLResolveConflictPanel &sharedPanel();

    // Runs the panel application-modal; answers 1 (Keep) or 0 (Cancel).
    int showConflictPanelForURL(const QUrl &url);
    // Shows the panel window-modal on the window; the handler gets 1 or 0, exactly once.
    void showConflictSheetOnWindow(QWidget *window, const QUrl &url, std::function<void(int)> completionHandler);

    const QUrl &originalURL() const;
    QTableWidget *conflictsTable() const { return m_conflictsTable; }
    QPushButton *keepButton() const { return m_keepButton; }

    // The window carrying the sheet; none in modal mode and once the panel has ended.
    QWidget *parentWindow() const { return m_parentWindow; }

    void keepAndContinue();
    void cancel();
    void updateKeepButton();
    // Escape and closing the window cancel.
    void reject() override { cancel(); }

private:
    VLResolveConflictPanel();
    void showVersionsOfURL(const QUrl &url);
    void fillConflictsTable();
    void endWithResult(int result);

    QTableWidget *m_conflictsTable = nullptr;
    QPushButton *m_keepButton = nullptr;
    std::unique_ptr<VLConflictResolution> m_resolution;
    QPointer<QWidget> m_parentWindow;
    std::function<void(int)> m_completionHandler;
};
