#pragma once

#include "VLPrefsViewController.h"

#include "controls/VLTableViewDelegate.h"
#include "platform/VLNotificationCenter.h"

#include <QList>

#include <memory>

class QMenu;
class QPushButton;
class QModelIndex;
class QStandardItemModel;
class VLActionButton;
class VLEditTemplatePanel;
class VLLibrary;
class VLSaveTemplatePanel;
class VLTableView;
class VLTemplate;
class VLTemplatesPrefsArrayController;

// The Templates pane: the library's item templates listed by name; adding, editing, copying and removing
// them, and putting one, the built-in ones or all back as the program brings them.
class VLItemTemplatePrefsController : public VLPrefsViewController, private VLTableViewDelegate
{
    Q_OBJECT

public:
    explicit VLItemTemplatePrefsController(QWidget *prefsWindow);
    ~VLItemTemplatePrefsController() override;

    QString nibName() const override { return identifier(); }
    QString identifier() const override { return QStringLiteral("ItemTemplatePrefs"); }
    QString prefsTitle() const override { return tr("Templates"); }
    QString helpAnchor() const override { return QStringLiteral("template_prefs"); }

    // The templates in list order: by name, ignoring letter case.
    static QList<std::shared_ptr<VLTemplate>> sortedTemplates(QList<std::shared_ptr<VLTemplate>> templates);

    std::shared_ptr<VLLibrary> library() const;
    VLTemplatesPrefsArrayController *templatesController() const { return m_templatesController; }
    VLTableView *templatesTable() const { return m_templatesTable; }
    QStandardItemModel *templatesModel() const { return m_templatesModel; }
    VLActionButton *actionButton() const { return m_actionButton; }
    QMenu *actionMenu() const { return m_actionMenu; }
    // Made on first use and kept.
    VLEditTemplatePanel *editTemplatePanel();
    VLSaveTemplatePanel *saveTemplatePanel();

    std::shared_ptr<VLTemplate> selectedTemplate() const;
    void selectTemplate(const std::shared_ptr<VLTemplate> &itemTemplate);
    bool canEditTemplate() const;
    bool canResetTemplate() const;

    void addTemplate();
    void editTemplate();
    void saveAsCopy();
    // Asks, then resets the selected template.
    void revertStandardTemplate();
    // Asks whether to reset all templates or the built-in ones only.
    void revertAllToInitialValues();
    void showTemplatesHelp();

    // Clears the template from the feeds that use it, without undo, removes it and says so.
    void removeTemplate(const std::shared_ptr<VLTemplate> &itemTemplate);
    void revertTemplate(VLTemplate &itemTemplate);
    void revertStandardTemplates();
    void revertAll();

    void rowDoubleClicked(const QModelIndex &index);
    void tableViewDeleteSelection();
    bool endShowPrefs() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Delete in the templates table removes the selected template.
    bool tableViewDeleteSelection(VLTableView *) override
    {
        tableViewDeleteSelection();
        return true;
    }
    void reloadTemplates();
    void selectionDidChange();
    void validateActionMenu();
    void validateButtons();
    void showEditSheetForTemplate(const std::shared_ptr<VLTemplate> &itemTemplate);
    void removeTemplateFromFeeds(const std::shared_ptr<VLTemplate> &itemTemplate);
    void postTemplateDidChange(VLTemplate &itemTemplate);

    VLTemplatesPrefsArrayController *m_templatesController;
    VLTableView *m_templatesTable;
    QStandardItemModel *m_templatesModel;
    VLActionButton *m_actionButton;
    QMenu *m_actionMenu;
    QPushButton *m_editButton;
    QPushButton *m_removeButton;
    QAction *m_revertTemplateAction = nullptr;
    VLEditTemplatePanel *m_editTemplatePanel = nullptr;
    VLSaveTemplatePanel *m_saveTemplatePanel = nullptr;
    QList<VLNotificationCenter::Token> m_observers;
    // While several templates go at once, the list is reloaded once at the end.
    bool m_holdingReload = false;
};
