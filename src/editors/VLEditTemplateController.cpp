/*
 * Lets the user edit the template of an item's feed, pick another from a popup, revert, or save a
 * copy to the library. m_originalTemplate is where editing started and what Revert returns to;
 * m_selectedTemplate is the present choice shown in the popup. showTemplateForItem() sets both,
 * and edits and popup choices move only the second. The feed changes only in commitEditing(),
 * which then makes both equal again and posts a notification.
 */
#include "VLEditTemplateController.h"

#include "VLItemTemplateController.h"
#include "VLSaveTemplatePanel.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "controls/VLWillPopUpComboBox.h"
#include "platform/VLAlert.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

VLEditTemplateController::VLEditTemplateController(QObject *parent)
    : QObject(parent), m_templateController(new VLItemTemplateController(this))
{
    m_templateController->setDelegate(this);
    m_templateController->setCreateCustomTemplates(true);

    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("EditTemplateView"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_templateController->view(), 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 8);
    auto *templatesPopup = new VLWillPopUpComboBox(m_view);
    templatesPopup->setObjectName(QStringLiteral("templatesPopup"));
    // The list is filled again each time it is about to open, so templates added to the library or
    // removed since then are right.
    templatesPopup->willPopUp = [this] { updateTemplatesPopup(); };
    // activated is sent for the user's choices only, so rebuilding the list in code does not
    // choose a template.
    connect(templatesPopup, &QComboBox::activated, this, &VLEditTemplateController::templatesPopupActivated);
    m_templatesPopup = templatesPopup;
    buttons->addWidget(m_templatesPopup);
    buttons->addStretch(1);
    auto *revertButton = new QPushButton(tr("Revert"), m_view);
    revertButton->setObjectName(QStringLiteral("revertButton"));
    connect(revertButton, &QPushButton::clicked, this, &VLEditTemplateController::revert);
    buttons->addWidget(revertButton);
    auto *saveAsButton = new QPushButton(tr("Save As..."), m_view);
    saveAsButton->setObjectName(QStringLiteral("saveAsButton"));
    connect(saveAsButton, &QPushButton::clicked, this, &VLEditTemplateController::saveAs);
    buttons->addWidget(saveAsButton);
    layout->addLayout(buttons);

    // The callback uses this object directly, so the destructor has to remove the observer.
    m_deletedObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLItemTemplateDeletedNotification, nullptr,
        [this](const VLNotification &n) { itemTemplateDeleted(n); });
}

VLEditTemplateController::~VLEditTemplateController()
{
    VLNotificationCenter::defaultCenter().removeObserver(m_deletedObserver);
    // The editing view's widget belongs to it.
    if (m_templateController->view())
        m_templateController->view()->setParent(nullptr);
    // Deletes the buttons and the popup along with it; the editing view was taken out above so
    // that it is not deleted here as well.
    delete m_view;
    delete m_saveTemplatePanel;
}

// The feed's own template comes first, then the library's default one; null when there is neither.
std::shared_ptr<VLTemplate> VLEditTemplateController::feedTemplateOrDefault() const
{
    const std::shared_ptr<VLFeed> feed = m_item ? m_item->feed() : nullptr;
    if (feed && feed->feedAttributes()->itemTemplate())
        return feed->feedAttributes()->itemTemplate();
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    return library ? library->defaultTemplate() : nullptr;
}

bool VLEditTemplateController::hasUnsavedChanges() const
{
    // With one of the two missing there is nothing to compare: it counts as a change if just one
    // is null. Otherwise values are compared, so a change that was typed and undone again is no
    // change.
    if (!m_selectedTemplate || !m_originalTemplate)
        return m_selectedTemplate != m_originalTemplate;
    return !m_selectedTemplate->isEqualToTemplate(*m_originalTemplate);
}

void VLEditTemplateController::showTemplateForItem(const std::shared_ptr<VLFeedItem> &item)
{
    m_item = item;
    // Looks up the feed through m_item, which therefore has to be set first.
    m_originalTemplate = feedTemplateOrDefault();
    m_templateController->setItem(item);
    m_templateController->setItemTemplate(m_originalTemplate);
    setSelectedTemplate(m_originalTemplate);
}

void VLEditTemplateController::setSelectedTemplate(const std::shared_ptr<VLTemplate> &selectedTemplate)
{
    m_selectedTemplate = selectedTemplate;
    updateTemplatesPopup();
}

void VLEditTemplateController::updateTemplatesPopup()
{
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    m_popupEntries = VLTemplatesPopupEntry::entries(m_selectedTemplate, library ? library->defaultTemplate() : nullptr,
                                                    library ? library->templates()
                                                            : QList<std::shared_ptr<VLTemplate>>());
    if (!m_templatesPopup)
        return;
    m_templatesPopup->clear();
    int selected = -1;
    for (qsizetype index = 0; index < m_popupEntries.size(); ++index) {
        const VLTemplatesPopupEntry &entry = m_popupEntries.at(index);
        if (entry.kind == VLTemplatesPopupEntry::Separator) {
            m_templatesPopup->insertSeparator(m_templatesPopup->count());
            continue;
        }
        // The item carries the index of its entry, by which templatesPopupActivated() finds it
        // again.
        m_templatesPopup->addItem(entry.title, int(index));
        if (!entry.toolTip.isEmpty())
            m_templatesPopup->setItemData(m_templatesPopup->count() - 1, entry.toolTip, Qt::ToolTipRole);
        // Compared by object, not by value, and the first match wins.
        if (selected < 0 && entry.itemTemplate && entry.itemTemplate == m_selectedTemplate)
            selected = m_templatesPopup->count() - 1;
    }
    // A combo box selects its first item by itself when it is filled; this puts the right one in
    // place, or none with -1.
    m_templatesPopup->setCurrentIndex(selected);
}

void VLEditTemplateController::templatesPopupActivated(int index)
{
    if (!m_templatesPopup)
        return;
    const int entryIndex = m_templatesPopup->itemData(index).toInt();
    if (entryIndex < 0 || entryIndex >= m_popupEntries.size())
        return;
    // A copy, because choosing a template rebuilds m_popupEntries, and a reference into the list
    // would be left dangling in the middle of the call.
    const VLTemplatesPopupEntry entry = m_popupEntries.at(entryIndex);
    if (entry.kind == VLTemplatesPopupEntry::SavedTemplate)
        chooseSavedTemplate(entry.itemTemplate);
    else if (entry.kind == VLTemplatesPopupEntry::EditTemplates)
        editTemplates();
}

void VLEditTemplateController::chooseSavedTemplate(const std::shared_ptr<VLTemplate> &itemTemplate)
{
    if (!itemTemplate)
        return;
    // Only the editor takes the template. The feed and m_originalTemplate stay as they are, so
    // Revert can still undo the choice.
    m_templateController->setItemTemplate(itemTemplate);
    setSelectedTemplate(itemTemplate);
}

namespace {

// One handler shared by all controllers, created at its first use.
VLEditTemplateController::ShowTemplatePreferencesHandler &showTemplatePreferencesHandler()
{
    static VLEditTemplateController::ShowTemplatePreferencesHandler handler;
    return handler;
}

} // namespace

VLEditTemplateController::ShowTemplatePreferencesHandler
VLEditTemplateController::setShowTemplatePreferencesHandler(ShowTemplatePreferencesHandler handler)
{
    // Returns the handler that was set before, so a caller can put it back later.
    return std::exchange(showTemplatePreferencesHandler(), std::move(handler));
}

void VLEditTemplateController::editTemplates()
{
    // The popup shows the current template again, not the command.
    updateTemplatesPopup();
    if (showTemplatePreferencesHandler())
        showTemplatePreferencesHandler()();
}

void VLEditTemplateController::revert()
{
    const VLAlert alert(tr("Are you sure you want to revert the changes made to the template?"),
                        tr("This cannot be undone."), {tr("Revert"), tr("Cancel")});
    // The answer may come after this controller is gone, hence the guarded pointer. Button 0 is
    // Revert; any other answer changes nothing.
    alert.beginSheetModalForWindow(m_editWindow, [self = QPointer<VLEditTemplateController>(this)](
                                                     const VLAlert::Response &response) {
        if (!self || response.button != 0)
            return;
        self->m_templateController->setItemTemplate(self->m_originalTemplate);
        self->setSelectedTemplate(self->m_originalTemplate);
    });
}

// Returns false when the fields have errors, without waiting for the alert's answer, and writes
// nothing to the feed. Choosing Revert there reloads the settings but does not commit again.
// Without a feed or a template nothing is written either, yet the notification is still posted and
// the result is true.
bool VLEditTemplateController::commitEditing()
{
    if (!m_templateController->commitEditing()) {
        const VLAlert alert(tr("The template cannot be saved because it has errors."),
                            tr("To review the errors, click the warning triangle shown next to the fields."),
                            {tr("Edit"), tr("Revert")});
        alert.beginSheetModalForWindow(m_editWindow, [self = QPointer<VLEditTemplateController>(this)](
                                                         const VLAlert::Response &response) {
            if (self && response.button == 1)
                self->m_templateController->loadSettings();
        });
        return false;
    }
    const std::shared_ptr<VLFeed> feed = m_item ? m_item->feed() : nullptr;
    const std::shared_ptr<VLTemplate> &working = m_templateController->itemTemplate();
    if (feed && working) {
        const std::shared_ptr<VLTemplate> feedTemplate = feed->feedAttributes()->itemTemplate();
        // A template that is not of the feed type was not edited, so the feed refers to the
        // library's template instead of getting its own copy. A feed without a template whose user
        // leaves the default one alone is not touched; if the user picks another library template,
        // the feed takes that one.
        if (working->templateType() != VLTemplate::FeedTemplateType) {
            // An unchanged copy: the feed keeps (or takes) the library template it was made from.
            m_selectedTemplate = m_templateController->originalTemplate();
            // A feed without a template of its own already follows the library's default one.
            const bool followsDefault =
                !feedTemplate && m_selectedTemplate && m_selectedTemplate->isDefaultTemplate();
            if (feedTemplate != m_selectedTemplate && !followsDefault)
                feed->feedAttributes()->setItemTemplate(m_selectedTemplate);
        } else if (!feedTemplate || feedTemplate->templateType() != VLTemplate::FeedTemplateType) {
            // The first edit for this feed: it had no template or shared a library one, and now
            // gets the edited one as its own.
            feed->feedAttributes()->setItemTemplate(working);
            m_selectedTemplate = working;
        } else {
            // The feed already has its own template, so the values are copied into it and the
            // object stays the same for whoever holds it.
            feedTemplate->setValuesFromTemplate(*working);
            m_selectedTemplate = feedTemplate;
        }
    }
    // Editing goes on from what the feed now has, never from the object it keeps.
    m_originalTemplate = m_selectedTemplate;
    m_templateController->setItemTemplate(m_selectedTemplate);
    updateTemplatesPopup();
    QVariantMap userInfo{{VLEditor, QVariant::fromValue(static_cast<void *>(this))}};
    // The delegate's entry is left out when there is none, so observers have to check for it.
    if (m_delegate)
        userInfo.insert(VLDelegate, QVariant::fromValue(static_cast<void *>(m_delegate.data())));
    VLNotificationCenter::defaultCenter().postNotification(VLItemTemplateDidChangeNotification,
                                                           m_selectedTemplate.get(), userInfo);
    return true;
}

void VLEditTemplateController::saveAs()
{
    if (!m_selectedTemplate)
        return;
    // Works on a copy, so that the cleared name and description and the custom type do not reach
    // the template being edited.
    std::shared_ptr<VLTemplate> saved = m_selectedTemplate->copy();
    saved->setName(QString());
    saved->setDescriptionText(QString());
    saved->setTemplateType(VLTemplate::CustomTemplateType);
    // Made at the first use, kept for later ones and deleted in the destructor.
    if (!m_saveTemplatePanel)
        m_saveTemplatePanel = new VLSaveTemplatePanel;
    // The callback holds the copy, which keeps it alive while the panel is open. It enters the
    // library only on answer 1; otherwise it is dropped.
    m_saveTemplatePanel->showPanelForTemplate(
        saved, m_editWindow, [self = QPointer<VLEditTemplateController>(this), saved](int response) {
            if (!self || response != 1)
                return;
            if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library())
                library->addTemplate(saved);
            self->setSelectedTemplate(saved);
        });
}

void VLEditTemplateController::itemTemplateControllerDidChangeTemplate(VLItemTemplateController &,
                                                                       VLTemplate &)
{
    // Takes the shared pointer from the controller, since the argument is only a reference. From
    // here on the popup and hasUnsavedChanges() see the edited template.
    setSelectedTemplate(m_templateController->itemTemplate());
}

void VLEditTemplateController::itemTemplateDeleted(const VLNotification &notification)
{
    // Only the deletion of the selected template matters here, recognized by its address; the
    // choice then falls back to the feed's template or the default one.
    if (m_selectedTemplate && notification.object == m_selectedTemplate.get())
        setSelectedTemplate(feedTemplateOrDefault());
}
