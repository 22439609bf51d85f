#pragma once

#include "platform/VLAlert.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class VLTemplate;

// The fields of the save-template panel bound to the template being named, and the check of the name
// before the panel may close.
class VLSaveTemplateController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Why the name cannot be saved: empty, or exactly (letter case counted) the name of another of the
    // templates; the saved template itself does not count. None when it can.
    static std::optional<VLAlert> nameRefusal(const QString &name, const VLTemplate *saved,
                                              const QList<std::shared_ptr<VLTemplate>> &templates);

    const std::shared_ptr<VLTemplate> &content() const { return m_content; }
    // Shows the template's name and description in the fields.
    void setContent(const std::shared_ptr<VLTemplate> &content);
    void setFields(QLineEdit *nameField, QPlainTextEdit *descriptionField);

    // Takes the fields into the template, then checks the name against the open library's templates; a
    // refusal is told in an alert and answers false.
    bool commitEditing();

private:
    std::shared_ptr<VLTemplate> m_content;
    QPointer<QLineEdit> m_nameField;
    QPointer<QPlainTextEdit> m_descriptionField;
};
