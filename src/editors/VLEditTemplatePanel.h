#pragma once

#include "controls/VLSheetDialog.h"

#include <memory>

class VLItemTemplateController;
class VLTemplate;

// The sheet of the Templates preferences that edits one library template, or a new one, on a working copy.
// Save refuses a template with errors, without a name, or with the name of another library template, each
// with an alert, and stays open; otherwise the original takes the edits and the sheet ends with 1. Cancel
// ends with 0.
class VLEditTemplatePanel : public VLSheetDialog
{
    Q_OBJECT

public:
    explicit VLEditTemplatePanel(QWidget *parent = nullptr);

    // The template handed in: a library template, or a new one not yet in the library.
    const std::shared_ptr<VLTemplate> &originalTemplate() const { return m_originalTemplate; }
    VLItemTemplateController *templateController() const { return m_templateController; }

    void showEditTemplateSheetForTemplate(const std::shared_ptr<VLTemplate> &itemTemplate, QWidget *window,
                                          CompletionHandler handler);

    void save();
    void cancel();

protected:
    void reject() override;

private:
    void refuse(const QString &message, const QString &informativeText) const;

    std::shared_ptr<VLTemplate> m_originalTemplate;
    VLItemTemplateController *m_templateController;
};
