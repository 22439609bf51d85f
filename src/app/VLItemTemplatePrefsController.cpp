/*
 * Lists the library's item templates by name and lets the user add, edit, copy, remove and reset
 * them. The sorted list is held twice, as content of m_templatesController and as rows of
 * m_templatesModel, and a row number must mean the same template in both. reloadTemplates()
 * rebuilds the two together, and the selected index is passed from the table to the controller,
 * which the actions then ask. Edits and resets end in a notification or a call to the library, and
 * observers of added and changed templates reload the list. Removal reloads it directly.
 */
#include "VLItemTemplatePrefsController.h"

#include "controls/VLActionButton.h"
#include "controls/VLTableView.h"
#include "controls/VLTemplateImage.h"
#include "editors/VLEditTemplatePanel.h"
#include "editors/VLSaveTemplatePanel.h"
#include "editors/VLTemplatePrefsTableCell.h"
#include "editors/VLTemplatesPrefsArrayController.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "platform/VLAlert.h"
#include "platform/VLHelp.h"
#include "platform/VLUndoManager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The size is in logical pixels; the device pixel ratio is passed along so that the icon stays
// sharp on a dense screen.
QIcon smallIcon(const VLTemplate &itemTemplate)
{
    const int side = VLTemplatePrefsTableCell::IconSize;
    return QIcon(
        VLTemplateImage::pixmap(itemTemplate.smallIconImage(), QSizeF(side, side), qApp->devicePixelRatio()));
}

} // namespace

VLItemTemplatePrefsController::VLItemTemplatePrefsController(QWidget *prefsWindow)
    : VLPrefsViewController(prefsWindow), m_templatesController(new VLTemplatesPrefsArrayController(this)),
      m_templatesTable(new VLTableView), m_templatesModel(new QStandardItemModel(this)),
      m_actionButton(new VLActionButton), m_actionMenu(new QMenu(this)),
      m_editButton(new QPushButton(tr("Edit"))), m_removeButton(new QPushButton(tr("Remove")))
{
    m_templatesController->setWindow(prefsWindow);
    // Gives the array controller this pane's way of removing, so that its remove() also takes the
    // template away from the feeds that use it.
    m_templatesController->setTemplateRemover(
        [this](const std::shared_ptr<VLTemplate> &itemTemplate) { removeTemplate(itemTemplate); });

    m_templatesModel->setHorizontalHeaderLabels({tr("Template")});
    m_templatesTable->setObjectName(QStringLiteral("templatesTable"));
    m_templatesTable->setModel(m_templatesModel);
    m_templatesTable->setItemDelegate(new VLTemplatePrefsTableCell(m_templatesTable));
    m_templatesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_templatesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_templatesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_templatesTable->setTextElideMode(Qt::ElideRight);
    m_templatesTable->setShowGrid(false);
    m_templatesTable->verticalHeader()->hide();
    // Room for the icon with a margin above and below: an icon of 32 with a margin of 4 would make
    // rows of 40.
    m_templatesTable->verticalHeader()->setDefaultSectionSize(VLTemplatePrefsTableCell::IconSize +
                                                              2 * VLTemplatePrefsTableCell::Margin);
    m_templatesTable->horizontalHeader()->setStretchLastSection(true);
    m_templatesTable->setMinimumHeight(220);
    connect(m_templatesTable, &QAbstractItemView::doubleClicked, this,
            &VLItemTemplatePrefsController::rowDoubleClicked);
    m_templatesTable->setDelegate(this);
    // Must come after setModel(), which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(m_templatesTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VLItemTemplatePrefsController::selectionDidChange);

    m_actionMenu->addAction(tr("Add Template"), this, &VLItemTemplatePrefsController::addTemplate);
    QAction *edit =
        m_actionMenu->addAction(tr("Edit Template…"), this, &VLItemTemplatePrefsController::editTemplate);
    edit->setObjectName(QStringLiteral("editTemplate"));
    m_actionMenu->addAction(tr("Save as Copy…"), this, &VLItemTemplatePrefsController::saveAsCopy);
    m_actionMenu->addSeparator();
    m_revertTemplateAction = m_actionMenu->addAction(tr("Reset Template…"), this,
                                                     &VLItemTemplatePrefsController::revertStandardTemplate);
    m_revertTemplateAction->setObjectName(QStringLiteral("revertStandardTemplate"));
    m_actionMenu->addAction(tr("Reset All Templates…"), this,
                            &VLItemTemplatePrefsController::revertAllToInitialValues);
    m_actionMenu->addSeparator();
    m_actionMenu->addAction(tr("Help"), this, &VLItemTemplatePrefsController::showTemplatesHelp);
    // The state of the reset action is worked out each time the menu opens, so a change of
    // selection need not touch it.
    connect(m_actionMenu, &QMenu::aboutToShow, this, &VLItemTemplatePrefsController::validateActionMenu);
    m_actionButton->setObjectName(QStringLiteral("actionButton"));
    m_actionButton->setIcon(QIcon(QStringLiteral(":/images/ActionTemplate.svg")));
    m_actionButton->setMenu(m_actionMenu);

    auto *add = new QPushButton(tr("Add"));
    connect(add, &QPushButton::clicked, this, &VLItemTemplatePrefsController::addTemplate);
    m_editButton->setObjectName(QStringLiteral("editButton"));
    connect(m_editButton, &QPushButton::clicked, this, &VLItemTemplatePrefsController::editTemplate);
    m_removeButton->setObjectName(QStringLiteral("removeButton"));
    connect(m_removeButton, &QPushButton::clicked, this, [this] { tableViewDeleteSelection(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(m_editButton);
    buttons->addWidget(m_removeButton);
    buttons->addWidget(m_actionButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_templatesTable);
    layout->addLayout(buttons);

    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    // Shared by both observers. While m_holdingReload is set, a notification is dropped, not put
    // off, so whoever sets the flag has to reload afterwards.
    const auto reload = [this](const VLNotification &) {
        if (!m_holdingReload)
            reloadTemplates();
    };
    // A null sender stands for any sender, since each template posts changes in its own name.
    m_observers << center.addObserver(VLLibraryDidAddTemplateNotification, nullptr, reload)
                << center.addObserver(VLItemTemplateDidChangeNotification, nullptr, reload);
    reloadTemplates();
}

// The callbacks hold a bare pointer to the pane, so they are removed before it goes.
VLItemTemplatePrefsController::~VLItemTemplatePrefsController()
{
    for (VLNotificationCenter::Token token : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
}

// Sorts its own copy of the list, so the library's order stays. Names that differ only in case
// count as equal and keep their order: "beta", "Alpha", "alpha" becomes "Alpha", "alpha", "beta".
QList<std::shared_ptr<VLTemplate>>
VLItemTemplatePrefsController::sortedTemplates(QList<std::shared_ptr<VLTemplate>> templates)
{
    std::stable_sort(templates.begin(), templates.end(),
                     [](const std::shared_ptr<VLTemplate> &left, const std::shared_ptr<VLTemplate> &right) {
                         return left->name().compare(right->name(), Qt::CaseInsensitive) < 0;
                     });
    return templates;
}

// Asked anew for each use and not kept, as the library can be null; callers check for that.
std::shared_ptr<VLLibrary> VLItemTemplatePrefsController::library() const
{
    return VLLibraryManager::sharedManager().library();
}

// Made at first use and then kept. The pane is its parent and deletes it.
VLEditTemplatePanel *VLItemTemplatePrefsController::editTemplatePanel()
{
    if (!m_editTemplatePanel)
        m_editTemplatePanel = new VLEditTemplatePanel(this);
    return m_editTemplatePanel;
}

VLSaveTemplatePanel *VLItemTemplatePrefsController::saveTemplatePanel()
{
    if (!m_saveTemplatePanel)
        m_saveTemplatePanel = new VLSaveTemplatePanel(this);
    return m_saveTemplatePanel;
}

// The observers hear of added and changed templates only, so the list is rebuilt here in case
// others were removed while the pane was hidden.
void VLItemTemplatePrefsController::showEvent(QShowEvent *event)
{
    reloadTemplates();
    VLPrefsViewController::showEvent(event);
}

// Names and descriptions are shown as plain text: the model's display role never interprets markup.
void VLItemTemplatePrefsController::reloadTemplates()
{
    // Taken before the content is replaced, because afterwards the old index could mean another
    // template. The shared pointer also keeps the template alive meanwhile.
    const std::shared_ptr<VLTemplate> selected = selectedTemplate();
    const std::shared_ptr<VLLibrary> library = this->library();
    const QList<std::shared_ptr<VLTemplate>> templates =
        library ? sortedTemplates(library->templates()) : QList<std::shared_ptr<VLTemplate>>();
    m_templatesController->setContent(templates);
    // The old index belongs to the old content; nothing is selected until selectTemplate() at the
    // end.
    m_templatesController->setSelectionIndex(-1);
    {
        // Removing the rows would otherwise run selectionDidChange() while the table and the
        // controller's content do not match.
        const QSignalBlocker blocker(m_templatesTable->selectionModel());
        m_templatesModel->setRowCount(0);
        for (const std::shared_ptr<VLTemplate> &itemTemplate : templates) {
            const QString description = itemTemplate->descriptionText();
            auto *row = new QStandardItem(smallIcon(*itemTemplate), itemTemplate->name().isEmpty()
                                                                        ? tr("Untitled Template")
                                                                        : itemTemplate->name());
            row->setData(description.isEmpty() ? tr("No Description") : description,
                         VLTemplatePrefsTableCell::DescriptionRole);
            // The real description, not the substitute text: an empty one gives no tooltip.
            row->setToolTip(description);
            m_templatesModel->appendRow(row);
        }
    }
    // Selects by template, not by row: if "Zebra" in row 3 is renamed "Ant" and moves to row 0, it
    // stays selected. A template that is gone leaves nothing selected.
    selectTemplate(selected);
}

std::shared_ptr<VLTemplate> VLItemTemplatePrefsController::selectedTemplate() const
{
    return m_templatesController->selectedObject();
}

// Looks for the same object, not for an equal name or identifier. Null, or a template not in the
// list, clears the selection.
void VLItemTemplatePrefsController::selectTemplate(const std::shared_ptr<VLTemplate> &itemTemplate)
{
    const int row = int(m_templatesController->content().indexOf(itemTemplate));
    if (row < 0) {
        m_templatesTable->clearSelection();
        m_templatesController->setSelectionIndex(-1);
        validateButtons();
        return;
    }
    m_templatesTable->selectRow(row);
    // Set here as well as in selectionDidChange(), since selectRow() emits no signal when the row
    // is already selected.
    m_templatesController->setSelectionIndex(row);
    validateButtons();
}

void VLItemTemplatePrefsController::selectionDidChange()
{
    const QModelIndexList rows = m_templatesTable->selectionModel()->selectedRows();
    // With no row selected the index is -1, which the controller takes as no selection.
    m_templatesController->setSelectionIndex(rows.isEmpty() ? -1 : rows.first().row());
    validateButtons();
}

void VLItemTemplatePrefsController::validateButtons()
{
    m_editButton->setEnabled(canEditTemplate());
    m_removeButton->setEnabled(m_templatesController->canRemove());
}

// False for the default template and when nothing is selected, which disables the Edit button.
bool VLItemTemplatePrefsController::canEditTemplate() const
{
    const std::shared_ptr<VLTemplate> selected = selectedTemplate();
    return selected && !selected->isDefaultTemplate();
}

// Only the default and the standard templates have initial values to go back to, so a custom
// template cannot be reset.
bool VLItemTemplatePrefsController::canResetTemplate() const
{
    const std::shared_ptr<VLTemplate> selected = selectedTemplate();
    return selected &&
           (selected->isDefaultTemplate() || selected->templateType() == VLTemplate::StandardTemplateType);
}

void VLItemTemplatePrefsController::validateActionMenu()
{
    m_revertTemplateAction->setEnabled(canResetTemplate());
}

// The template handed over is not in the library yet; the sheet's completion adds it if the user
// accepts, and cancelling leaves the library as it was.
void VLItemTemplatePrefsController::addTemplate()
{
    showEditSheetForTemplate(VLTemplate::globalCustomTemplate());
}

void VLItemTemplatePrefsController::editTemplate()
{
    if (const std::shared_ptr<VLTemplate> selected = selectedTemplate())
        showEditSheetForTemplate(selected);
}

// Serves both adding and editing. The completion tells them apart by whether the library already
// holds the template: if so, the library is told of the change, otherwise the template is added.
void VLItemTemplatePrefsController::showEditSheetForTemplate(const std::shared_ptr<VLTemplate> &itemTemplate)
{
    VLEditTemplatePanel *panel = editTemplatePanel();
    panel->showEditTemplateSheetForTemplate(itemTemplate, prefsWindow(), [this, panel](int code) {
        // Fetched when the sheet ends, not when it opens, as the library may have changed in
        // between. A code other than 1 means the sheet was not accepted.
        const std::shared_ptr<VLLibrary> library = this->library();
        if (code != 1 || !library)
            return;
        const std::shared_ptr<VLTemplate> &original = panel->originalTemplate();
        if (library->templates().contains(original))
            VLLibraryManager::sharedManager().libraryDataDidChange(original.get());
        else
            library->addTemplate(original);
        // Works only for a template that a reload has already put in the list; otherwise
        // selectTemplate() clears the selection.
        selectTemplate(original);
    });
}

void VLItemTemplatePrefsController::saveAsCopy()
{
    const std::shared_ptr<VLTemplate> selected = selectedTemplate();
    if (!selected)
        return;
    const std::shared_ptr<VLTemplate> copy = selected->copy();
    // A copy of a standard template would otherwise pass for a standard one: it could be reset,
    // and revertAll() would not remove it.
    copy->setTemplateType(VLTemplate::CustomTemplateType);
    VLSaveTemplatePanel *panel = saveTemplatePanel();
    // The template is read back from the panel and not from the copy made above, so what the panel
    // holds at the end is what gets added and selected.
    panel->showPanelForTemplate(copy, prefsWindow(), [this, panel](int code) {
        const std::shared_ptr<VLLibrary> library = this->library();
        if (code != 1 || !library || !panel->selectedTemplate())
            return;
        library->addTemplate(panel->selectedTemplate());
        selectTemplate(panel->selectedTemplate());
    });
}

// Detaches the feeds first, then removes the template, then tells observers which feeds were
// affected. It does not reload the list; the callers do, so that many removals need one reload.
void VLItemTemplatePrefsController::removeTemplateFromFeeds(const std::shared_ptr<VLTemplate> &itemTemplate)
{
    const std::shared_ptr<VLLibrary> library = this->library();
    if (!library)
        return;
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    // Keeps the changes to the feeds off the undo stack: undoing one would give a feed a template
    // that the library no longer holds.
    if (undoManager)
        undoManager->disableUndoRegistration();
    // Collected before the loop, because once a feed's template is null the library can no longer
    // find the feed by it.
    const QList<std::shared_ptr<VLFeed>> feeds = library->feedsUsingTemplate(itemTemplate.get());
    for (const std::shared_ptr<VLFeed> &feed : feeds)
        feed->feedAttributes()->setItemTemplate(nullptr);
    // Has to match the disabling above, or later changes could not be undone.
    if (undoManager)
        undoManager->enableUndoRegistration();
    library->removeTemplate(itemTemplate);
    QVariantList feedAddresses;
    // Bare pointers, valid during the notification because the list "feeds" still holds the
    // objects; an observer must not keep them.
    for (const std::shared_ptr<VLFeed> &feed : feeds)
        feedAddresses.append(QVariant::fromValue(static_cast<void *>(feed.get())));
    VLNotificationCenter::defaultCenter().postNotification(VLItemTemplateDeletedNotification,
                                                           itemTemplate.get(), {{VLFeeds, feedAddresses}});
}

// The default template is never removed. The reload is explicit, since the pane observes no
// notification of removal.
void VLItemTemplatePrefsController::removeTemplate(const std::shared_ptr<VLTemplate> &itemTemplate)
{
    if (!itemTemplate || itemTemplate->isDefaultTemplate())
        return;
    removeTemplateFromFeeds(itemTemplate);
    reloadTemplates();
}

void VLItemTemplatePrefsController::revertStandardTemplate()
{
    // An edit that cannot be committed stops the reset before the question is asked.
    if (!m_templatesController->commitEditing())
        return;
    const std::shared_ptr<VLTemplate> selected = selectedTemplate();
    if (!selected)
        return;
    const VLAlert alert(tr("Are you sure you want to reset this template to its initial values?"),
                        tr("Any changes you may have made will be lost. This cannot be undone."),
                        {tr("Reset"), tr("Cancel")});
    // The pane may be deleted while the sheet is open, hence the QPointer. The template is
    // captured by shared pointer, so the reset applies to the one selected when the question was
    // asked, even if the selection has moved.
    alert.beginSheetModalForWindow(prefsWindow(), [self = QPointer<VLItemTemplatePrefsController>(this),
                                                   selected](const VLAlert::Response &response) {
        if (self && response.button == 0)
            self->revertTemplate(*selected);
    });
}

// The template is the sender, and the pane travels along under VLDelegate, so an observer can tell
// where the change came from. The pane's own observer takes no notice of that and reloads.
void VLItemTemplatePrefsController::postTemplateDidChange(VLTemplate &itemTemplate)
{
    VLNotificationCenter::defaultCenter().postNotification(
        VLItemTemplateDidChangeNotification, &itemTemplate,
        {{VLDelegate, QVariant::fromValue(static_cast<void *>(this))}});
}

void VLItemTemplatePrefsController::revertTemplate(VLTemplate &itemTemplate)
{
    const std::shared_ptr<VLTemplate> standard =
        VLTemplate::standardTemplateWithIdentifier(itemTemplate.identifier());
    // A template whose identifier belongs to no standard template stays unchanged, and no
    // notification is posted.
    if (!standard)
        return;
    // Copies the values into the existing object instead of replacing it, so feeds and the library
    // go on pointing at the same template.
    itemTemplate.setValuesFromTemplate(*standard);
    postTemplateDidChange(itemTemplate);
}

void VLItemTemplatePrefsController::revertAllToInitialValues()
{
    if (!m_templatesController->commitEditing())
        return;
    VLAlert alert(
        tr("Are you sure you want to reset all templates to their initial values?"),
        tr("Choose Reset All to remove all custom templates and reset the standard templates to their "
           "initial values. Choose Reset Standard Templates to reset only the default and standard "
           "templates, leaving custom templates unchanged."),
        {tr("Reset All"), tr("Cancel"), tr("Reset Standard Templates")});
    // Button numbers follow the order of the titles: 0 resets all, 1 cancels, 2 resets the
    // standard templates. Escape has to mean 1, and the answer 1 matches neither branch below.
    alert.escapeButton = 1;
    alert.beginSheetModalForWindow(prefsWindow(), [self = QPointer<VLItemTemplatePrefsController>(this)](
                                                      const VLAlert::Response &response) {
        if (!self)
            return;
        if (response.button == 0)
            self->revertAll();
        else if (response.button == 2)
            self->revertStandardTemplates();
    });
}

// Resets the default template and the standard ones in place. A standard template missing from the
// library is added again, and custom templates are not touched.
void VLItemTemplatePrefsController::revertStandardTemplates()
{
    const std::shared_ptr<VLLibrary> library = this->library();
    if (!library)
        return;
    const std::shared_ptr<VLTemplate> defaultTemplate = library->defaultTemplate();
    defaultTemplate->setValuesFromTemplate(*VLTemplate::defaultTemplate());
    postTemplateDidChange(*defaultTemplate);
    for (const std::shared_ptr<VLTemplate> &standard : VLTemplate::standardTemplates()) {
        // Matched by identifier, so a standard template the user has renamed is still found and
        // gets its first name back with the other values.
        if (const std::shared_ptr<VLTemplate> held =
                library->templateWithIdentifier(standard->identifier())) {
            held->setValuesFromTemplate(*standard);
            postTemplateDidChange(*held);
        } else {
            library->addTemplate(standard);
        }
    }
}

// Custom templates go as a single removal does, so that no feed keeps a template the library no longer
// holds; the list is reloaded once.
void VLItemTemplatePrefsController::revertAll()
{
    revertStandardTemplates();
    const std::shared_ptr<VLLibrary> library = this->library();
    if (!library)
        return;
    // Collected first, because each removal changes the library's own list, which must not happen
    // while it is being walked.
    QList<std::shared_ptr<VLTemplate>> custom;
    for (const std::shared_ptr<VLTemplate> &itemTemplate : library->templates()) {
        if (itemTemplate->templateType() == VLTemplate::CustomTemplateType)
            custom.append(itemTemplate);
    }
    // With five custom templates the loop removes five and the list is rebuilt once, below. The
    // flag must be cleared again, or the pane would ignore later changes.
    m_holdingReload = true;
    for (const std::shared_ptr<VLTemplate> &itemTemplate : std::as_const(custom))
        removeTemplateFromFeeds(itemTemplate);
    m_holdingReload = false;
    reloadTemplates();
}

void VLItemTemplatePrefsController::showTemplatesHelp()
{
    VLHelp::openHelpAnchor(helpAnchor());
}

// The row is checked against the controller's content because the index is used there. Setting it
// first makes editTemplate() open the template that was clicked.
void VLItemTemplatePrefsController::rowDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= m_templatesController->content().size())
        return;
    m_templatesController->setSelectionIndex(index.row());
    editTemplate();
}

// The Remove button comes here too. The check matters when the call comes from the table, where no
// disabled button stands in the way.
void VLItemTemplatePrefsController::tableViewDeleteSelection()
{
    if (m_templatesController->canRemove())
        m_templatesController->remove();
}

// False when an edit in progress could not be committed.
bool VLItemTemplatePrefsController::endShowPrefs()
{
    return m_templatesController->commitEditing();
}
