#pragma once

#include "controls/VLSheetDialog.h"

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class VLSaveTemplateController;
class VLTemplate;

// The panel that asks for the name (and a description) of a template being saved as a new one. As a sheet
// it ends with 1 after Save and 0 after Cancel; run on its own it is application-modal. Save keeps the
// panel open while the name is empty or taken.
class VLSaveTemplatePanel : public VLSheetDialog
{
    Q_OBJECT

public:
    explicit VLSaveTemplatePanel(QWidget *parent = nullptr);

    const std::shared_ptr<VLTemplate> &selectedTemplate() const { return m_selectedTemplate; }
    VLSaveTemplateController *templateController() const { return m_templateController; }
    QLineEdit *nameField() const { return m_nameField; }
    QPlainTextEdit *descriptionField() const { return m_descriptionField; }
    bool isRunningAsSheet() const { return m_runningAsSheet; }

    void showPanelForTemplate(const std::shared_ptr<VLTemplate> &itemTemplate, QWidget *window,
                              CompletionHandler handler);
    // Answers whether the panel was saved.
    bool showPanelForTemplate(const std::shared_ptr<VLTemplate> &itemTemplate);

    void save();
    void cancel();

protected:
    void reject() override;

private:
    void setSelectedTemplate(const std::shared_ptr<VLTemplate> &itemTemplate);

    std::shared_ptr<VLTemplate> m_selectedTemplate;
    VLSaveTemplateController *m_templateController;
    QLineEdit *m_nameField;
    QPlainTextEdit *m_descriptionField;
    bool m_runningAsSheet = false;
};
