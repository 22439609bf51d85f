#pragma once

#include <QObject>

class VLTemplateObjectControllerDelegate;

// What a template pane's controls report their edits to: a click that changes a value at once, or a text
// field whose editing ended. Either tells the delegate (the pane) that the template changed, then asks it
// to validate the template.
class VLTemplateObjectController : public QObject
{
    Q_OBJECT

public:
    explicit VLTemplateObjectController(QObject *parent = nullptr);

    // Not owned.
    VLTemplateObjectControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLTemplateObjectControllerDelegate *delegate) { m_delegate = delegate; }

    // The action of a pane's check boxes and pop-ups.
    void changeValue();
    // After a pane's text field took its text into the template.
    void objectDidEndEditing();

private:
    void reportChange();

    VLTemplateObjectControllerDelegate *m_delegate = nullptr;
};
