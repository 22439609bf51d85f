#pragma once

#include <QStringList>

class VLAutoCompleteField;

// What a completing field asks of the pane that owns it.
class VLAutoCompleteFieldDelegate
{
public:
    virtual ~VLAutoCompleteFieldDelegate() = default;
    // Asked after each change that leaves the cursor at the end of the text; true starts the wait.
    virtual bool fieldShouldAutoComplete(VLAutoCompleteField *field) = 0;
    // The whole values the field's text may grow into.
    virtual QStringList completionsForField(VLAutoCompleteField *field) = 0;
};
