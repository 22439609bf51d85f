/*
 * Runs one dialog in two ways: as a sheet that reports through a handler, or as a blocking dialog
 * that returns a bool. Both ways record the mode first, then load the template, then open, and
 * Save and Cancel read that mode to choose how to finish. Save commits through the controller
 * beforehand and leaves the dialog open when that fails.
 */
#include "VLSaveTemplatePanel.h"

#include "VLSaveTemplateController.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

VLSaveTemplatePanel::VLSaveTemplatePanel(QWidget *parent)
    : VLSheetDialog(parent), m_templateController(new VLSaveTemplateController(this)),
      m_nameField(new QLineEdit(this)), m_descriptionField(new QPlainTextEdit(this))
{
    setWindowTitle(tr("Save Template"));
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_descriptionField->setObjectName(QStringLiteral("descriptionField"));
    // Tab moves on to the next control instead of typing a tab character into the description.
    m_descriptionField->setTabChangesFocus(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(tr("Name:"), m_nameField);
    form->addRow(tr("Description:"), m_descriptionField);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *saveButton = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    saveButton->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &VLSaveTemplatePanel::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &VLSaveTemplatePanel::cancel);
    layout->addWidget(buttons);
    // No template is set yet, so the fields start empty; showing the panel fills them.
    m_templateController->setFields(m_nameField, m_descriptionField);
}

void VLSaveTemplatePanel::setSelectedTemplate(const std::shared_ptr<VLTemplate> &itemTemplate)
{
    m_selectedTemplate = itemTemplate;
    m_templateController->setContent(itemTemplate);
    m_nameField->setFocus();
}

void VLSaveTemplatePanel::showPanelForTemplate(const std::shared_ptr<VLTemplate> &itemTemplate,
                                               QWidget *window, CompletionHandler handler)
{
    m_runningAsSheet = true;
    setSelectedTemplate(itemTemplate);
    setWindowModality(Qt::WindowModal);
    beginSheet(window, std::move(handler));
}

bool VLSaveTemplatePanel::showPanelForTemplate(const std::shared_ptr<VLTemplate> &itemTemplate)
{
    m_runningAsSheet = false;
    setSelectedTemplate(itemTemplate);
    setWindowModality(Qt::ApplicationModal);
    return exec() == QDialog::Accepted;
}

void VLSaveTemplatePanel::save()
{
    if (!m_templateController->commitEditing())
        return;
    if (m_runningAsSheet)
        endSheet(1);
    else
        accept();
}

void VLSaveTemplatePanel::cancel()
{
    // The base method is called by name because this class's own reject() leads back here and
    // would recurse without end.
    if (m_runningAsSheet)
        endSheet(0);
    else
        QDialog::reject();
}

// Escape arrives here rather than at the Cancel button, and going through cancel() lets a sheet
// still end with 0.
void VLSaveTemplatePanel::reject()
{
    cancel();
}
