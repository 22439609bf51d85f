#pragma once

#include "VLTemplateObjectControllerDelegate.h"
#include "model/VLTemplate.h"
#include "model/VLValidationErrors.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QWidget;
class VLTemplateObjectController;
class VLTemplateViewControllerDelegate;

// One pane of the template editing view: the view settings (which item-editor rows show) and the default
// values of one extension. The pane edits the template it is given, a working copy owned by the editing
// view, and reports every change and every validation to its delegate.
//
// The view is a plain form: one check box per row switch of the pane's view settings, one field per default
// value key. A field left empty removes its default. The controls report their edits to the pane's object
// controller, which passes them back to the pane.
class VLTemplateViewController : public QObject, public VLTemplateObjectControllerDelegate
{
    Q_OBJECT

public:
    // The kind of value a default-value field writes.
    enum class ValueKind { Text, Integer, Flag };
    struct DefaultValueField
    {
        VLTemplate::Dictionary dictionary;
        QString key;
        QString title;
        ValueKind kind = ValueKind::Text;
    };

    explicit VLTemplateViewController(QObject *parent = nullptr);
    ~VLTemplateViewController() override;

    VLTemplateViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLTemplateViewControllerDelegate *delegate) { m_delegate = delegate; }

    VLTemplate *currentTemplate() const { return m_currentTemplate.lock().get(); }
    // Stores the template (not owned) and shows its values when the view is loaded.
    virtual void setCurrentTemplate(const std::shared_ptr<VLTemplate> &currentTemplate);

    // Made on first use.
    QWidget *view();
    bool isViewLoaded() const { return m_view != nullptr; }

    virtual QString displayName() const = 0;
    // The name of the pane's image.
    virtual QString iconImageName() const = 0;
    QIcon iconImage() const;
    // The template's switch of the pane's extension; empty for a pane of no switchable extension.
    virtual QString useExtensionKeyPath() const { return {}; }
    // The pane's class name, by which the editing view filters its list.
    virtual QString identifier() const = 0;

    // The pane's errors for the current template; none by default.
    virtual VLValidationErrors templateValidationErrors() const { return {}; }
    const VLValidationErrors &templateErrors() const { return m_templateErrors; }
    // Takes a pending field edit into the template; false when a field cannot take its text.
    virtual bool commitEditing();
    // Empties the errors; a failed commit answers false without a word to the delegate; then the errors are
    // the pane's validation errors and the delegate hears whether there were any.
    bool validateTemplate();

    VLTemplateObjectController *objectController() const { return m_objectController; }
    // The object controller's report: passed on to the delegate.
    void templateObjectControllerDidChangeTemplate(VLTemplateObjectController &) override;
    // Runs validateTemplate.
    void templateObjectControllerValidateTemplate(VLTemplateObjectController &) override;

protected:
    // The view-settings dictionary whose entries get a check box, and the fields of the default values.
    virtual VLTemplate::Dictionary viewSettingsDictionary() const = 0;
    virtual std::vector<DefaultValueField> defaultValueFields() const = 0;

private:
    void loadView();
    void showTemplateValues();
    void viewSettingToggled(const QString &key, bool on);
    void defaultValueEdited(const DefaultValueField &field);

    VLTemplateViewControllerDelegate *m_delegate = nullptr;
    VLTemplateObjectController *m_objectController;
    std::weak_ptr<VLTemplate> m_currentTemplate;
    VLValidationErrors m_templateErrors;
    QPointer<QWidget> m_view;
    QFormLayout *m_viewSettingsForm = nullptr;
    QHash<QString, QCheckBox *> m_viewSettingBoxes;
    QHash<QString, QLineEdit *> m_valueFields;
    QHash<QString, QCheckBox *> m_flagFields;
    bool m_showingValues = false;
};
