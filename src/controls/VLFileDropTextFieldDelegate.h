#pragma once

#include "VLAutoCompleteFieldDelegate.h"

#include <optional>

class VLFileDropTextField;

// What a file-drop field asks of its pane. Both questions are optional: the defaults say "not answered".
class VLFileDropTextFieldDelegate : public VLAutoCompleteFieldDelegate
{
public:
    // Whether the dragged files may be dropped; no answer refuses them.
    virtual std::optional<bool> fileDropFieldShouldAcceptFiles(VLFileDropTextField *field, const QStringList &paths)
    {
        Q_UNUSED(field);
        Q_UNUSED(paths);
        return std::nullopt;
    }
    // Takes the dropped files; answers false when it does not take drops at all, so the drop fails.
    virtual bool fileDropFieldDidAcceptFiles(VLFileDropTextField *field, const QStringList &paths)
    {
        Q_UNUSED(field);
        Q_UNUSED(paths);
        return false;
    }
};
