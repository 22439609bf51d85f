#include "VLItemEditPaneFactory.h"

namespace VLItemEditPaneFactory {

QObject *makePane(VLItemEditorMenuRules::Pane, VLItemEditController &)
{
    // No extension pane is built yet: the editor's commands for them stay disabled.
    return nullptr;
}

} // namespace VLItemEditPaneFactory
