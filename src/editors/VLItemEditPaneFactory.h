#pragma once

#include "VLItemEditorMenuRules.h"

class QObject;
class VLItemEditController;

// Makes the item editor's pane for an extension, its rows complete. The editor owns
// what it gets.
namespace VLItemEditPaneFactory {

QObject *makePane(VLItemEditorMenuRules::Pane pane, VLItemEditController &editor);

} // namespace VLItemEditPaneFactory
