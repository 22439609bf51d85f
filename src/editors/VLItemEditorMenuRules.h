#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Which of the item editor's commands may run, what the GUID command is called, and which extension pane
// a command is handed to; worked out from the editor's state without a window.
namespace VLItemEditorMenuRules {

// The panes of the item editor, one per extension the feed uses; the enclosure pane is always there.
enum class Pane { Enclosure, ITunes, Sparkle, DublinCore, Media, WordPress };

struct State
{
    bool itemEdited = false;
    // The feed uses the podcast extension and its pane shows the summary instead of the description.
    bool podcastSummaryShown = false;
    bool guidEditable = false;
    // The item as saved in the feed has been published.
    bool originalPublished = false;
    bool enclosureHasURL = false;
    bool hasEnclosureUpload = false;
    bool usesITunes = false;
    bool usesSparkle = false;
    bool usesMedia = false;
};

struct Validation
{
    bool enabled = true;
    // The command's new title; empty to keep it.
    QString title;
};

// By the command's action (a slot's name); the first rule that names the action decides. paneAllows asks
// an existing pane whether it can run the command (false for a pane that is not there); it is asked only
// when the feed uses the pane's extension.
Validation validateAction(const QByteArray &action, const State &state,
                          const std::function<bool(Pane)> &paneAllows);

// "Make Uneditable", "Make Editable…" or "Make Editable".
QString guidCommandTitle(bool guidEditable, bool originalPublished);

struct Forwarding
{
    Pane pane;
    QByteArray paneAction;
};
// The pane and its action for one of the editor's forwarded commands; none for any other action.
std::optional<Forwarding> forwardingForAction(const QByteArray &action);

} // namespace VLItemEditorMenuRules
