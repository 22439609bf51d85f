#pragma once

#include "VLItemTemplateControllerDelegate.h"
#include "VLTemplatesPopupEntries.h"

#include "platform/VLNotificationCenter.h"

#include <QObject>
#include <QComboBox>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;
class VLFeedItem;
class VLItemTemplateController;
class VLSaveTemplatePanel;
class VLTemplate;

// The item editor's Template mode: the template editing view over the edited item's feed's template. The
// first change makes the working copy the feed's own custom template; leaving the mode (commitEditing)
// gives the result to the feed and announces it.
class VLEditTemplateController : public QObject, public VLItemTemplateControllerDelegate
{
    Q_OBJECT

public:
    explicit VLEditTemplateController(QObject *parent = nullptr);
    ~VLEditTemplateController() override;

    // The item editor's window: alerts and the save-template sheet open on it.
    void setEditWindow(QWidget *editWindow) { m_editWindow = editWindow; }
    QWidget *editWindow() const { return m_editWindow; }
    // The item editor, named in the change notification as VLDelegate; not owned.
    void setDelegate(QObject *delegate) { m_delegate = delegate; }
    QObject *delegate() const { return m_delegate; }

    QWidget *view() const { return m_view; }
    VLItemTemplateController *templateController() const { return m_templateController; }
    VLSaveTemplatePanel *saveTemplatePanel() const { return m_saveTemplatePanel; }

    const std::shared_ptr<VLFeedItem> &item() const { return m_item; }
    const std::shared_ptr<VLTemplate> &selectedTemplate() const { return m_selectedTemplate; }
    const std::shared_ptr<VLTemplate> &originalTemplate() const { return m_originalTemplate; }
    bool hasUnsavedChanges() const;

    // Edits the item's feed's template, or the library's default template when the feed has none.
    void showTemplateForItem(const std::shared_ptr<VLFeedItem> &item);
    // An invalid template is refused with an alert on the window (whose Revert drops the edits); else the
    // feed takes the result and VLItemTemplateDidChangeNotification is posted.
    bool commitEditing();
    // Saves a copy of the template under a name asked in a sheet, as a saved custom template of the library.
    void saveAs();
    // After asking on the window, drops the edits and shows the template Template mode opened with.
    void revert();
    // Shows the template in the editing view; the feed takes it only at commitEditing.
    void chooseSavedTemplate(const std::shared_ptr<VLTemplate> &itemTemplate);
    // Opens the Templates preferences through the handler the application installed.
    void editTemplates();
    // Installs who shows the Templates preferences; answers the one installed before.
    using ShowTemplatePreferencesHandler = std::function<void()>;
    static ShowTemplatePreferencesHandler setShowTemplatePreferencesHandler(ShowTemplatePreferencesHandler handler);

    QComboBox *templatesPopup() const { return m_templatesPopup.data(); }
    const QList<VLTemplatesPopupEntry> &templatesPopupEntries() const { return m_popupEntries; }
    // Lists the templates afresh and selects the selected one.
    void updateTemplatesPopup();

    void itemTemplateControllerDidChangeTemplate(VLItemTemplateController &controller,
                                                 VLTemplate &workingTemplate) override;

private:
    void itemTemplateDeleted(const VLNotification &notification);
    std::shared_ptr<VLTemplate> feedTemplateOrDefault() const;
    void setSelectedTemplate(const std::shared_ptr<VLTemplate> &selectedTemplate);
    void templatesPopupActivated(int index);

    VLItemTemplateController *m_templateController;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_editWindow;
    QPointer<QObject> m_delegate;
    VLSaveTemplatePanel *m_saveTemplatePanel = nullptr;
    // Goes with the view.
    QPointer<QComboBox> m_templatesPopup;
    QList<VLTemplatesPopupEntry> m_popupEntries;
    std::shared_ptr<VLFeedItem> m_item;
    std::shared_ptr<VLTemplate> m_selectedTemplate;
    std::shared_ptr<VLTemplate> m_originalTemplate;
    quint64 m_deletedObserver = 0;
};
