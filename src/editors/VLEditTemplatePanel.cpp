/*
 * Edits a template through an embedded template controller and writes the result back only once a
 * save has passed its checks. showEditTemplateSheetForTemplate comes first, since it records the
 * original that save compares against and copies into. save then runs its checks in order, and a
 * failed one returns before the original is touched, leaving the edits in the controller for
 * another try.
 */
#include "VLEditTemplatePanel.h"

#include "VLItemTemplateController.h"

#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "platform/VLAlert.h"
#include "platform/VLNotificationCenter.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

VLEditTemplatePanel::VLEditTemplatePanel(QWidget *parent)
    : VLSheetDialog(parent), m_templateController(new VLItemTemplateController(this))
{
    setWindowTitle(tr("Edit Template"));
    m_templateController->setCreateCustomTemplates(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_templateController->view());
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *saveButton = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    saveButton->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &VLEditTemplatePanel::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &VLEditTemplatePanel::cancel);
    layout->addWidget(buttons);
}

void VLEditTemplatePanel::showEditTemplateSheetForTemplate(const std::shared_ptr<VLTemplate> &itemTemplate,
                                                           QWidget *window, CompletionHandler handler)
{
    m_originalTemplate = itemTemplate;
    m_templateController->setItemTemplate(itemTemplate);
    // Set before the sheet is shown, because Qt ignores a change of modality on a visible window.
    setWindowModality(Qt::WindowModal);
    beginSheet(window, std::move(handler));
}

void VLEditTemplatePanel::refuse(const QString &message, const QString &informativeText) const
{
    VLAlert(message, informativeText, {tr("OK")}).runModal();
}

void VLEditTemplatePanel::save()
{
    if (!m_originalTemplate)
        return;
    // Has to succeed before the name is read below from the controller's template.
    if (!m_templateController->commitEditing()) {
        refuse(tr("The template cannot be saved because it has errors."),
               tr("To review the errors, click the warning triangle shown next to the fields."));
        return;
    }
    const std::shared_ptr<VLTemplate> &working = m_templateController->itemTemplate();
    if (working->name().isEmpty()) {
        refuse(tr("The template has no name."), tr("Enter a name for the template and try again."));
        return;
    }
    // With no library open the check for a duplicate name is skipped. The original is left out by
    // pointer, so a template that keeps its name does not clash with itself. Names are compared
    // exactly: "News" and "news" may coexist.
    if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library()) {
        for (const std::shared_ptr<VLTemplate> &other : library->templates()) {
            if (other != m_originalTemplate && other->name() == working->name()) {
                refuse(tr("A template already exists with the name \"%1\".").arg(working->name()),
                       tr("Enter another name for this template and try again."));
                return;
            }
        }
    }
    // Copies into the existing object, so whoever shares the original sees the edits, and does so
    // before observers are notified.
    m_originalTemplate->setValuesFromTemplate(*working);
    VLNotificationCenter::defaultCenter().postNotification(
        VLItemTemplateDidChangeNotification, m_originalTemplate.get(),
        {{VLEditor, QVariant::fromValue(static_cast<void *>(m_templateController))}});
    endSheet(1);
}

void VLEditTemplatePanel::cancel()
{
    endSheet(0);
}

// Qt dialogs call this for Escape, which therefore ends the sheet the same way as the Cancel
// button.
void VLEditTemplatePanel::reject()
{
    cancel();
}
