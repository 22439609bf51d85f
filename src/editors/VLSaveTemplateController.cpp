/*
 * Moves a template's name and description between the object and two input widgets, and decides
 * whether the name may be kept. Template and fields can be set in either order, because both
 * setters end by filling whatever fields exist. Committing writes into the template first and
 * checks afterwards, so a refused name is already in the object when the alert appears.
 */
#include "VLSaveTemplateController.h"

#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"

#include <QLineEdit>
#include <QPlainTextEdit>

std::optional<VLAlert>
VLSaveTemplateController::nameRefusal(const QString &name, const VLTemplate *saved,
                                      const QList<std::shared_ptr<VLTemplate>> &templates)
{
    if (name.isEmpty())
        return VLAlert(tr("The template has no name."), tr("Enter a name for the template and try again."));
    for (const std::shared_ptr<VLTemplate> &other : templates) {
        // Compared by pointer, so a template already in the list may keep its own name.
        if (other.get() != saved && other->name() == name)
            return VLAlert(tr("A template already exists with the name \"%1\".").arg(name),
                           tr("Enter another name for this template and try again."));
    }
    return std::nullopt;
}

void VLSaveTemplateController::setContent(const std::shared_ptr<VLTemplate> &content)
{
    m_content = content;
    if (m_nameField)
        m_nameField->setText(content ? content->name() : QString());
    if (m_descriptionField)
        m_descriptionField->setPlainText(content ? content->descriptionText() : QString());
}

void VLSaveTemplateController::setFields(QLineEdit *nameField, QPlainTextEdit *descriptionField)
{
    m_nameField = nameField;
    m_descriptionField = descriptionField;
    setContent(m_content);
}

bool VLSaveTemplateController::commitEditing()
{
    // With nothing to name the commit fails, and the caller keeps its panel open.
    if (!m_content)
        return false;
    if (m_nameField)
        m_content->setName(m_nameField->text());
    if (m_descriptionField)
        m_content->setDescriptionText(m_descriptionField->toPlainText());
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    // Without an open library the list is empty, so an empty name is the one thing refused.
    const std::optional<VLAlert> refusal =
        nameRefusal(m_content->name(), m_content.get(),
                    library ? library->templates() : QList<std::shared_ptr<VLTemplate>>{});
    if (!refusal)
        return true;
    refusal->runModal();
    return false;
}
