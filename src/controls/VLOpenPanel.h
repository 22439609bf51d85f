#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The window-modal chooser of one existing file (never a folder), shown on a window, or of a new name to save
// under. Tests script it.
namespace VLOpenPanel {

struct Request
{
    // The window the chooser is attached to.
    QWidget *window = nullptr;
    // A save panel: the user names a file or folder that need not exist yet.
    bool forSaving = false;
    // Only image files can be chosen.
    bool imagesOnly = false;
    // The chooser's message and the title of its choosing button; the dialog's own when empty.
    QString message;
    QString prompt;
    // Extensions (without the dot) of the files that can be chosen; any file when empty.
    QStringList fileTypes;
    // The folder the chooser opens in; the dialog's own choice when empty.
    QString startFolder;
    // The name the chooser proposes; none when empty.
    QString fileName;
    // Which entries the chooser shows (folders included); every entry when not set.
    std::function<bool(const QString &path)> shouldEnable;
};

// Hands the chosen file's path to the completion, or an empty path when the user cancelled.
using Completion = std::function<void(const QString &path)>;
void chooseFile(const Request &request, Completion completion);

// Who shows the chooser: a file dialog unless a script is installed. Answers the presenter installed
// before; an empty one restores the file dialog.
using Presenter = std::function<void(const Request &request, Completion completion)>;
Presenter setPresenter(Presenter presenter);

} // namespace VLOpenPanel
