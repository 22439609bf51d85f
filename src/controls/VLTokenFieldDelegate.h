#pragma once

#include <QStringList>
#include <QVariant>

class VLTokenField;

// What a token field asks of its pane. Each method has a plain default: no completions, tokens shown and
// made as their text, every object added.
class VLTokenFieldDelegate
{
public:
    virtual ~VLTokenFieldDelegate() = default;
    // The completions offered for the text typed so far.
    virtual QStringList tokenFieldCompletionsForSubstring(VLTokenField *tokenField, const QString &substring)
    {
        Q_UNUSED(tokenField);
        Q_UNUSED(substring);
        return {};
    }
    virtual QString tokenFieldDisplayStringForRepresentedObject(VLTokenField *tokenField, const QVariant &object)
    {
        Q_UNUSED(tokenField);
        return object.toString();
    }
    // The object a typed text stands for; an invalid value adds nothing.
    virtual QVariant tokenFieldRepresentedObjectForEditingString(VLTokenField *tokenField, const QString &text)
    {
        Q_UNUSED(tokenField);
        return text;
    }
    // The objects that are really added at the index.
    virtual QVariantList tokenFieldShouldAddObjects(VLTokenField *tokenField, const QVariantList &objects, int index)
    {
        Q_UNUSED(tokenField);
        Q_UNUSED(index);
        return objects;
    }
};
