/*
 * Builds the item editor's field controls and keeps them in step with the item, the feed and the
 * validation errors. makeFieldControls finds or creates the controls, fills them and then
 * subscribes to feed, undo and validation signals, which call the small update methods again. The
 * same object is the delegate for completion, file drops and collapsible sections. Completion
 * draws on a shared list of values, drops are passed on to the enclosure pane, and the open or
 * closed state of a section is stored in the feed's attributes.
 */
#include "VLItemEditController.h"

#include "VLEnclosureEditController.h"

#include "VLItemEditWindow.h"

#include "VLExpandableView.h"
#include "VLItemFieldCompletions.h"

#include "controls/VLAutoCompleteField.h"
#include "controls/VLEditorDatePicker.h"
#include "controls/VLErrorButton.h"
#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLTokenField.h"
#include "editing/ui/VLHTMLTextView.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLAddressBook.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

const QString VLItemEditController::AutoCompleteFieldsKey = QStringLiteral("VLAutoCompleteFields");

namespace {

// An error, or a dictionary of errors of a sub-object, that says something.
bool hasErrorEntry(const QVariant &entry)
{
    // A sub-object's errors arrive as a map, which counts as soon as it has one entry; any other
    // value counts when it holds an error that is not null.
    if (entry.typeId() == QMetaType::QVariantMap)
        return !entry.toMap().isEmpty();
    return !entry.value<VLError>().isNull();
}

QString expandedStateKey(const VLExpandableView &section)
{
    // The identifier is part of the stored key, so a section with the identifier abc is kept under
    // "abc isExpanded". Changing an identifier makes the section forget its saved state.
    return QStringLiteral("%1 isExpanded").arg(section.identifier());
}

} // namespace

// --- The controls

QWidget *VLItemEditController::makeCategoriesControl()
{
    auto *control = new QWidget;
    auto *layout = new QHBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    m_categoriesField = new VLTokenField(control);
    m_categoriesField->setDelegate(this);
    // Filled before the signal is connected, so that showing the item's own categories does not
    // commit them back as an edit.
    updateCategoriesField();
    connect(m_categoriesField, &VLTokenField::objectValueChanged, this, [this] { commitCategoriesField(); });
    layout->addWidget(m_categoriesField, 1);
    // A pull-down: the button's title stays "Categories", the menu is made anew each time it opens.
    m_categoriesPopup = new QPushButton(tr("Categories"), control);
    m_categoriesPopup->setMenu(new QMenu(m_categoriesPopup));
    connect(m_categoriesPopup->menu(), &QMenu::aboutToShow, this, [this] { rebuildCategoriesPopup(); });
    layout->addWidget(m_categoriesPopup);
    return control;
}

QWidget *VLItemEditController::makePubDateControl()
{
    // Placed by hand: the check box follows the picker's width, which follows the locale.
    auto *control = new QWidget;
    m_pubDatePicker = new VLEditorDatePicker(control);
    m_dateAutoCheckbox = new QCheckBox(tr("Automatic"), control);
    // Set before the connection for the same reason: the starting state must not call
    // setAutoUpdatePubDate.
    m_dateAutoCheckbox->setChecked(m_autoUpdatePubDate);
    connect(m_dateAutoCheckbox, &QCheckBox::toggled, this, [this](bool on) { setAutoUpdatePubDate(on); });
    // Without a layout the container has no height of its own, so the taller of the two controls
    // sets it.
    control->setMinimumHeight(qMax(m_pubDatePicker->sizeHint().height(), m_dateAutoCheckbox->sizeHint().height()));
    return control;
}

void VLItemEditController::makeFieldControls()
{
    m_fieldCompletions = std::make_unique<VLItemFieldCompletions>(feed());
    m_sourceExpandableView = qobject_cast<VLExpandableView *>(m_itemViews.value(QStringLiteral("source")));
    // The search covers the whole window, so the fields must be in it before this method runs. The
    // link and guid fields are remembered here, which is why the placeholders are set after the
    // loop.
    for (VLAutoCompleteField *field : m_window->findChildren<VLAutoCompleteField *>()) {
        field->setCompletionDelegate(this);
        if (field->autoCompleteKey() == u"link")
            m_linkField = field;
        else if (field->autoCompleteKey() == u"guid")
            m_guidField = field;
    }
    updatePlaceholders();
    updatePubDatePickers();

    // The format pop-up sits above the description, at its right.
    m_formatPopUp = new QComboBox;
    // The row order matters: updateFormatPopUp uses the format's number as the row index. The
    // titles are marked for translation here and translated when the rows are added.
    const std::pair<const char *, int> formats[] = {
        {QT_TR_NOOP("HTML"), HTMLFormatTag}, {QT_TR_NOOP("Text"), TextFormatTag}, {QT_TR_NOOP("Markdown"), MarkdownFormatTag}};
    for (const auto &[title, tag] : formats)
        m_formatPopUp->addItem(tr(title), tag);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // updateFormatPopUp can move the selection without starting a conversion.
    connect(m_formatPopUp, &QComboBox::activated, this,
            [this](int index) { chooseTextFormat(m_formatPopUp->itemData(index).toInt()); });
    auto *formatBar = new QWidget;
    auto *formatLayout = new QHBoxLayout(formatBar);
    formatLayout->setContentsMargins(0, 0, 6, 0);
    formatLayout->addStretch(1);
    formatLayout->addWidget(m_formatPopUp);
    // The bar goes in at index 0, above the view, and this needs the view's parent to have a
    // vertical box layout.
    if (auto *descriptionLayout = qobject_cast<QVBoxLayout *>(m_descriptionView->parentWidget()->layout()))
        descriptionLayout->insertWidget(0, formatBar);

    m_descriptionView->setDelegate(this);
    watchDescriptionView();
    // Runs after the view is being watched; the text it sets is not taken for typing, because
    // setDescriptionViewText marks it as the editor's own.
    updateDescriptionText();
    observeFieldNotifications();
    updateExpandableViewErrorButtons();
    connect(this, &VLItemEditController::validationDidFinish, this, [this] { updateExpandableViewErrorButtons(); });
    if (m_sourceExpandableView)
        connect(m_sourceExpandableView->errorButton(), &QAbstractButton::clicked, this, [this] { showSourceError(); });
}

void VLItemEditController::observeFieldNotifications()
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    const std::shared_ptr<VLFeed> itemFeed = feed();
    if (itemFeed) {
        // Registered for this feed object alone, so format changes in other feeds do not reach
        // this editor.
        m_fieldObservers.append(center.addObserver(
            VLFeedEditorTextFormatDidChangeNotification, itemFeed.get(), [this](const VLNotification &notification) {
                // The notification carries the format before the change, which the editor needs as
                // the source format when it converts the text.
                feedEditorTextFormatDidChange(notification.userInfo.value(VLOldEditorTextFormat).toULongLong());
            }));
        m_fieldObservers.append(center.addObserver(VLFeedWeblogDidChangeNotification, itemFeed.get(),
                                                   [this](const VLNotification &) { updatePlaceholders(); }));
    }
    // Undo and redo put text and format back together; the view follows the format.
    for (const QString *name : {&VLUndoManagerDidUndoChangeNotification, &VLUndoManagerDidRedoChangeNotification}) {
        m_fieldObservers.append(center.addObserver(*name, m_undoManager.get(), [this](const VLNotification &) {
            m_descriptionView->setUseMarkdown(m_item->itemAttributes()->effectiveEditorTextFormat() ==
                                              VLFeedAttributes::MarkdownFormat);
            m_descriptionView->updateSyntaxColoring();
            updateFormatPopUp();
            // The notification is not asked what was undone, so the controls that do not follow
            // undo by themselves are all refreshed.
            updateCategoriesField();
            updatePubDatePickers();
        }));
    }
}

// --- Completion

bool VLItemEditController::fieldShouldAutoComplete(VLAutoCompleteField *)
{
    return VLUserDefaults::standardUserDefaults().boolForKey(AutoCompleteFieldsKey);
}

QStringList VLItemEditController::possibleValuesForFieldWithKey(const QString &key)
{
    // Completions may be asked for before makeFieldControls has run, so the list is made on first
    // use here as well.
    if (!m_fieldCompletions)
        m_fieldCompletions = std::make_unique<VLItemFieldCompletions>(feed());
    return m_fieldCompletions->possibleValuesForFieldWithKey(key);
}

QStringList VLItemEditController::completionsForField(VLAutoCompleteField *field)
{
    const QString key = field->autoCompleteKey();
    VLItemFieldCompletions::Extras extras;
    // The address book is searched for the author field alone, with what has been typed so far.
    if (key == u"author")
        extras.authorAddresses = VLAddressBook::sharedAddressBook().emailAddressesMatchingPartialString(field->text());
    if (const std::shared_ptr<VLFeed> itemFeed = feed())
        extras.feedLink = itemFeed->link();
    // Without a feed or an enclosure the matching extra stays at its default, and the completions
    // are built from the remaining values.
    if (m_item->enclosure())
        extras.enclosureURL = m_item->enclosure()->url();
    return VLItemFieldCompletions::completions(key, possibleValuesForFieldWithKey(key), extras);
}

// The enclosure's address field hands drops to the enclosure pane, which this editor does not have yet:
// every field refuses them.
std::optional<bool> VLItemEditController::fileDropFieldShouldAcceptFiles(VLFileDropTextField *field,
                                                                         const QStringList &paths)
{
    // Files dropped on the enclosure's address are the enclosure pane's to judge.
    const auto *enclosurePane = qobject_cast<VLEnclosureEditController *>(pane(VLItemEditorMenuRules::Pane::Enclosure));
    // Answers false for every field but the enclosure's address, and also when the pane is not
    // there or no path came with the drop.
    if (!enclosurePane || field != enclosurePane->urlField() || paths.isEmpty())
        return false;
    // The first path decides; further files in the same drop are not looked at.
    return enclosurePane->shouldAcceptEnclosureFileAtPath(paths.first());
}

bool VLItemEditController::fileDropFieldDidAcceptFiles(VLFileDropTextField *field, const QStringList &paths)
{
    auto *enclosurePane = qobject_cast<VLEnclosureEditController *>(pane(VLItemEditorMenuRules::Pane::Enclosure));
    // The file is judged again at the drop itself, so acceptance does not depend on the earlier
    // question having been asked.
    if (!enclosurePane || field != enclosurePane->urlField() || paths.isEmpty() ||
        !enclosurePane->shouldAcceptEnclosureFileAtPath(paths.first()))
        return false;
    enclosurePane->acceptEnclosureFileAtPath(paths.first());
    return true;
}

// --- Placeholders and the publication date

QString VLItemEditController::linkPlaceholderString() const
{
    // The link has a placeholder only when a weblog will supply it, while the guid below is
    // generated in both cases and differs only in who does it.
    return postingToWeblog() ? tr("Automatically generated by blog") : QString();
}

QString VLItemEditController::guidPlaceholderString() const
{
    return postingToWeblog() ? tr("Automatically generated by blog") : tr("Automatically generated");
}

void VLItemEditController::updatePlaceholders()
{
    // Either field may be absent from the window, in which case its pointer is null and it is
    // skipped.
    if (m_linkField)
        m_linkField->setPlaceholderText(linkPlaceholderString());
    if (m_guidField)
        m_guidField->setPlaceholderText(guidPlaceholderString());
}

void VLItemEditController::updatePubDatePickers()
{
    if (!m_pubDatePicker)
        return;
    // The value is the item binding's to show; this sizes the picker to it and places the check box.
    m_pubDatePicker->adjustSize();
    m_dateAutoCheckbox->adjustSize();
    // The box stands 3 pixels right of the picker and is centred on it. With a picker at x 0, 150
    // wide and 28 high, and a box 20 high, it goes to x 153, y 4. Both sizes must be adjusted
    // first.
    m_dateAutoCheckbox->move(m_pubDatePicker->x() + m_pubDatePicker->width() + 3,
                             (m_pubDatePicker->height() - m_dateAutoCheckbox->height()) / 2);
    // If this changes the box, its toggled signal calls setAutoUpdatePubDate with the value the
    // member already has.
    m_dateAutoCheckbox->setChecked(m_autoUpdatePubDate);
}

void VLItemEditController::currentLocaleDidChange()
{
    if (!m_pubDatePicker)
        return;
    m_pubDatePicker->setLocale(QLocale());
    // The locale is set first and the date put in again after it, in local time; the resize comes
    // last because the new format may be wider or narrower.
    m_pubDatePicker->setDateTimeValue(m_item->pubDate().toLocalTime());
    updatePubDatePickers();
}

// --- Collapsible sections

std::optional<bool> VLItemEditController::expandableViewIsDetailVisible(VLExpandableView *expandableView)
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    if (!itemFeed || !itemFeed->feedAttributes())
        return true;
    const QVariant state = itemFeed->feedAttributes()->otherViewSettings().value(expandedStateKey(*expandableView));
    // A section with no stored state is shown open, as is one whose item has no feed or attributes
    // to ask.
    return state.isValid() ? state.toBool() : true;
}

void VLItemEditController::expandableViewDidExpand(VLExpandableView *expandableView)
{
    storeExpandedState(*expandableView, true);
}

void VLItemEditController::expandableViewDidCollapse(VLExpandableView *expandableView)
{
    storeExpandedState(*expandableView, false);
}

void VLItemEditController::storeExpandedState(const VLExpandableView &expandableView, bool expanded)
{
    if (const std::shared_ptr<VLFeed> itemFeed = feed()) {
        // Kept with the record's next save; opening or closing a section is no change of the feed.
        QVariantMap settings = itemFeed->feedAttributes()->otherViewSettings();
        settings.insert(expandedStateKey(expandableView), expanded);
        itemFeed->feedAttributes()->setOtherViewSettings(settings);
    }
    // Whether an error button shows depends on the section being closed, so it has to be worked
    // out again after each change.
    updateExpandableViewErrorButtons();
}

void VLItemEditController::updateExpandableViewErrorButtons()
{
    updateExpandableViewErrorButton(m_sourceExpandableView, {QStringLiteral("source"), QStringLiteral("sourceURL")});
    // The pane may be missing or not yet an enclosure editor; its section is then left out.
    if (const auto *enclosurePane = qobject_cast<VLEnclosureEditController *>(pane(VLItemEditorMenuRules::Pane::Enclosure)))
        updateExpandableViewErrorButton(enclosurePane->enclosureExpandableView(),
                                        {QStringLiteral("enclosure"), QStringLiteral("enclosureUpload")});
}

void VLItemEditController::updateExpandableViewErrorButton(VLExpandableView *section, const QStringList &errorKeys)
{
    if (!section)
        return;
    bool hasError = false;
    // The button stands in for errors hidden inside a closed section; in an open one it is hidden
    // even when errors exist.
    if (!section->detailVisible()) {
        const VLValidationErrors errors = m_item->errors();
        // One matching key is enough. For the source section, an error under sourceURL shows the
        // button even when source itself has none.
        for (const QString &key : errorKeys)
            hasError = hasError || hasErrorEntry(errors.value(key));
    }
    section->errorButton()->setVisible(hasError);
}

void VLItemEditController::showSourceError()
{
    // The errors are read at the click, not kept from the last validation signal. When both keys
    // have an error, the one for source is shown.
    const VLValidationErrors errors = m_item->errors();
    VLError error = VLValidation::errorForKey(errors, QStringLiteral("source"));
    if (error.isNull())
        error = VLValidation::errorForKey(errors, QStringLiteral("sourceURL"));
    if (!error.isNull() && m_sourceExpandableView)
        VLErrorMessagePopupPanel::sharedPanel().showPanelToPopupFromView(m_sourceExpandableView->errorButton(), error);
}
