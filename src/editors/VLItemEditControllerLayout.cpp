/*
 * Builds the edit view of the item editor and decides which of its rows show. loadEditLayout()
 * makes the rows' view, the description area and the rows, then names the editor as data source.
 * From then on the rows' view asks back: configurableViewVisibleViewIdentifiers() picks the rows
 * for the current feed and template, and configurableViewViewForIdentifier() hands over the
 * widget. Both rest on m_itemViews, which maps identifiers to widgets, and the first also on
 * m_itemIdentifiers, which holds the rows that can be shown or hidden, in order. Every identifier
 * in the list needs a widget in the map.
 */
#include "VLItemEditController.h"

#include "VLConfigurableView.h"
#include "VLEditorFieldView.h"
#include "VLItemEditPaneRows.h"
#include "VLItemEditViewController.h"
#include "VLExpandableView.h"
#include "VLItemEditWindow.h"
#include "VLItemEditorVisibleRows.h"
#include "VLItemObjectController.h"

#include "controls/VLAutoCompleteField.h"
#include "controls/VLBorderView.h"
#include "controls/VLEditorDatePicker.h"
#include "editing/ui/VLHTMLTextView.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "weblogs/VLWeblog.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int itemRowHeight = 30;
constexpr int itemRowWidth = 600;

// A labelled row of one control, sized to its own height and laid out for any width.
VLEditorFieldView *makeItemFieldRow(const QString &title, QWidget *control, QWidget *parent)
{
    return VLEditorFieldView::itemRow(title, control, parent);
}

VLAutoCompleteField *makeItemField(const QString &autoCompleteKey)
{
    auto *field = new VLAutoCompleteField;
    field->setAutoCompleteKey(autoCompleteKey);
    return field;
}

// Goes from the most particular template to the most general: the feed's own, the default of the
// open library, then the default of the class. With a library open its answer is final, even a
// null one, so callers have to test the result. The feed may be null.
std::shared_ptr<VLTemplate> itemTemplateOfFeed(const VLFeed *feed)
{
    if (feed && feed->feedAttributes()->itemTemplate())
        return feed->feedAttributes()->itemTemplate();
    if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library())
        return library->defaultTemplate();
    return VLTemplate::defaultTemplate();
}

} // namespace

void VLItemEditController::loadEditLayout()
{
    m_configurableView = new VLConfigurableView;
    m_window->setCentralWidget(m_configurableView);
    // Needs m_configurableView to be set already: the rows take it as parent, and mergePaneRows()
    // returns early without it.
    makeItemRows();

    // Owned by the rows' view also while the podcast pane's text area stands in for it.
    auto *descriptionArea = new QWidget(m_configurableView);
    // Hidden until it is given a place, since a child without one would appear in the top left
    // corner of the rows' view.
    descriptionArea->hide();
    auto *descriptionLayout = new QVBoxLayout(descriptionArea);
    descriptionLayout->setContentsMargins(0, 0, 0, 0);
    m_descriptionView = new VLHTMLTextView(descriptionArea);
    m_descriptionView->setPlaceholderText(tr("Description"));
    m_descriptionView->setTextContainerInset(QSize(10, 15));
    m_descriptionView->setFrameShape(QFrame::NoFrame);
    descriptionLayout->addWidget(m_descriptionView);
    m_descriptionArea = descriptionArea;
    updateStretchyView();

    // The description and the fields go into the item before any pane commits its own values.
    m_commitSteps.insert(m_commitSteps.begin(), {[this] { return commitDescriptionTextToItem(); },
                                                 [this] { return m_itemObjectController->commitEditing(); }});
    refreshFields();
    // Attached after refreshFields() has put in the first text, so that filling happens without
    // the undo manager.
    m_descriptionView->setUndoManager(m_undoManager.get());
    // The bound fields show copies of the item's values, so they have to read the item again after
    // an undo or redo has changed it. Passing the editor's own undo manager as the sender limits
    // this to its own changes.
    for (const QString *name : {&VLUndoManagerDidUndoChangeNotification, &VLUndoManagerDidRedoChangeNotification}) {
        m_fieldRefreshObservers.append(VLNotificationCenter::defaultCenter().addObserver(
            *name, m_undoManager.get(), [this](const VLNotification &) { m_itemObjectController->refresh(); }));
    }

    m_configurableView->setStretchyViewMinHeight(100);
    m_configurableView->setMakeFieldLabelsUniform(true);
    m_configurableView->setWindowMinWidth(m_window->minimumWidth());
    // Comes after the rows are made, because reloadConfigurableView() takes a data source as the
    // sign that there is something to reload. Calls before this point do nothing.
    m_configurableView->setDataSource(this);

    makeFieldControls();

    if (!validateItemForSave(false, false))
        validateItemForSave(false, true);
}

// Makes each plain row in three steps: a control, a binding of that control to a getter and setter
// of the item, and an entry under the row's identifier. The order of the addRow() calls becomes
// the order of m_itemIdentifiers, and so the order in which the visibility rules receive the
// candidates.
void VLItemEditController::makeItemRows()
{
    QWidget *rowParent = m_configurableView;
    // The function reads m_item when it is called, so the bindings follow the editor if m_item is
    // replaced.
    m_itemObjectController = new VLItemObjectController([this] { return m_item; }, this);

    // The spacers go into m_itemViews alone. The rows' view can fetch them by identifier, but the
    // loops over m_itemIdentifiers that hide rows and draw borders pass them by.
    auto *topSpacer = new QWidget(rowParent);
    topSpacer->resize(itemRowWidth, 6);
    topSpacer->hide();
    m_itemViews.insert(VLItemEditorVisibleRows::TopSpacer, topSpacer);
    auto *bottomSpacer = new VLBorderView(rowParent);
    bottomSpacer->resize(itemRowWidth, 1);
    bottomSpacer->hide();
    m_itemViews.insert(VLItemEditorVisibleRows::BottomSpacer, bottomSpacer);

    const auto addRow = [this](const QString &identifier, QWidget *row) {
        m_itemViews.insert(identifier, row);
        m_itemIdentifiers.append(identifier);
    };

    VLAutoCompleteField *titleField = makeItemField(QStringLiteral("title"));
    m_itemObjectController->bindText(titleField, &VLFeedItem::title, &VLFeedItem::setTitle);
    addRow(QStringLiteral("title"), makeItemFieldRow(tr("Title:"), titleField, rowParent));

    VLAutoCompleteField *linkField = makeItemField(QStringLiteral("link"));
    m_itemObjectController->bindURL(linkField, &VLFeedItem::link, &VLFeedItem::setLink);
    addRow(QStringLiteral("link"), makeItemFieldRow(tr("Link:"), linkField, rowParent));

    VLAutoCompleteField *authorField = makeItemField(QStringLiteral("author"));
    m_itemObjectController->bindText(authorField, &VLFeedItem::author, &VLFeedItem::setAuthor);
    addRow(QStringLiteral("author"), makeItemFieldRow(tr("Author:"), authorField, rowParent));

    VLEditorFieldView *categoriesRow = makeItemFieldRow(tr("Categories:"), makeCategoriesControl(), rowParent);
    categoriesRow->setViewOffset(-3);
    addRow(QStringLiteral("categories"), categoriesRow);

    VLAutoCompleteField *commentsField = makeItemField(QStringLiteral("comments"));
    m_itemObjectController->bindURL(commentsField, &VLFeedItem::comments, &VLFeedItem::setComments);
    addRow(QStringLiteral("comments"), makeItemFieldRow(tr("Comments:"), commentsField, rowParent));

    VLAutoCompleteField *guidField = makeItemField(QStringLiteral("guid"));
    // Starts from the editor's present state and then follows the signal. With the field as
    // context object, the connection ends when the field is destroyed.
    guidField->setReadOnly(!m_guidEditable);
    connect(this, &VLItemEditController::guidEditableChanged, guidField,
            [guidField](bool editable) { guidField->setReadOnly(!editable); });
    m_itemObjectController->bindText(guidField, &VLFeedItem::guid, &VLFeedItem::setGuid);
    addRow(QStringLiteral("guid"), makeItemFieldRow(tr("GUID:"), guidField, rowParent));

    // Made ahead of the binding, which works on m_pubDatePicker and not on the control returned
    // here.
    QWidget *pubDateControl = makePubDateControl();
    m_itemObjectController->bindDate(m_pubDatePicker, &VLFeedItem::pubDate, &VLFeedItem::setPubDate);
    addRow(QStringLiteral("pubDate"), makeItemFieldRow(tr("Date:"), pubDateControl, rowParent));

    auto *sourceView = new QWidget;
    // Room for two rows: 2 * 30 = 60 pixels. The name and address rows live inside this view, and
    // the section around it is what the template shows or hides.
    sourceView->resize(itemRowWidth, 2 * itemRowHeight);
    VLAutoCompleteField *sourceField = makeItemField(QStringLiteral("source"));
    m_itemObjectController->bindText(sourceField, &VLFeedItem::source, &VLFeedItem::setSource);
    VLAutoCompleteField *sourceURLField = makeItemField(QStringLiteral("sourceURL"));
    m_itemObjectController->bindURL(sourceURLField, &VLFeedItem::sourceURL, &VLFeedItem::setSourceURL);
    for (VLEditorFieldView *sourceRow : {makeItemFieldRow(tr("Name:"), sourceField, sourceView),
                                         makeItemFieldRow(tr("Address:"), sourceURLField, sourceView)}) {
        sourceRow->setDrawFullWidthBorder(true);
        sourceRow->show();
    }
    auto *sourceLayout = new QVBoxLayout(sourceView);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->setSpacing(0);
    // The children come in the order they were added, so the name stands above the address. The
    // layout is by now a child of the view too, and the cast skips it.
    for (QObject *child : sourceView->children()) {
        if (auto *sourceRow = qobject_cast<VLEditorFieldView *>(child)) {
            sourceRow->setFixedHeight(itemRowHeight);
            sourceLayout->addWidget(sourceRow);
        }
    }
    auto *sourceSection = new VLExpandableView(rowParent);
    sourceSection->setTitle(tr("Source"));
    // This is the section's own identifier. The rows' view and the template know the section by
    // "source", the key given to addRow().
    sourceSection->setIdentifier(QStringLiteral("SourceExpandableView"));
    sourceSection->setDelegate(this);
    sourceSection->setDetailView(sourceView);
    sourceSection->hide();
    addRow(QStringLiteral("source"), sourceSection);

    // The rows of the panes, in pane order.
    for (int kind = int(VLItemEditorMenuRules::Pane::Enclosure); kind <= int(VLItemEditorMenuRules::Pane::WordPress);
         ++kind)
        mergePaneRows(pane(VLItemEditorMenuRules::Pane(kind)));
}

// Takes over the rows of a pane. A null pane, a pane that offers no rows, or a rows' view not made
// yet means there is nothing to do. An identifier that is already registered keeps its first
// widget, so merging the same pane twice adds nothing.
void VLItemEditController::mergePaneRows(QObject *paneController)
{
    const auto *paneRows = dynamic_cast<const VLItemEditPaneRows *>(paneController);
    if (!paneRows || !m_configurableView)
        return;
    for (const QString &identifier : paneRows->itemIdentifiers()) {
        QWidget *row = paneRows->itemViewForIdentifier(identifier);
        if (!row || m_itemViews.contains(identifier))
            continue;
        // From here on the widget belongs to the rows' view. It stays hidden until
        // configurableViewVisibleViewIdentifiers() decides about it.
        row->setParent(m_configurableView);
        row->hide();
        m_itemViews.insert(identifier, row);
        // The podcast text switcher follows the rows whatever the template says.
        if (identifier != VLItemEditorVisibleRows::ITunesTextSwitcher)
            m_itemIdentifiers.append(identifier);
    }
}

void VLItemEditController::reloadConfigurableView()
{
    if (m_configurableView && m_configurableView->dataSource())
        m_configurableView->reloadViews();
}

// Brings the display in line with the item: first the bound fields, then the parts with an update
// method of their own, last the panes. Without the object controller no rows exist yet, and the
// call does nothing.
void VLItemEditController::refreshFields()
{
    if (!m_itemObjectController)
        return;
    m_itemObjectController->refresh();
    updateCategoriesField();
    updatePubDatePickers();
    updateDescriptionText();
    for (VLItemEditViewController *itemPane : itemPanes())
        itemPane->refresh();
}

// Returns the rows to lay out and also sets the visibility and border of the widgets, so calling
// it has effects beyond the answer. An item without a feed leaves the extensions at their defaults
// and takes its template from the library or the class.
QStringList VLItemEditController::configurableViewVisibleViewIdentifiers(VLConfigurableView *)
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    VLItemEditorVisibleRows::Extensions extensions;
    if (itemFeed) {
        extensions.iTunes = itemFeed->useiTunesExtension();
        extensions.sparkle = itemFeed->useSparkleExtension();
        extensions.dublinCore = itemFeed->useDublinCoreExtension();
        extensions.media = itemFeed->useMediaExtension();
        const std::shared_ptr<VLWeblog> &weblog = itemFeed->feedAttributes()->weblog();
        extensions.wordPress = weblog && weblog->weblogSoftware() == 1;
    }
    const std::shared_ptr<VLTemplate> itemTemplate = itemTemplateOfFeed(itemFeed.get());
    // The template can be null, in which case the rules work with empty settings.
    const QVariantMap settings = itemTemplate ? VLItemEditorVisibleRows::mergedViewSettings(*itemTemplate, extensions)
                                              : QVariantMap();

    QList<VLItemEditorVisibleRows::Row> candidates;
    for (const QString &identifier : std::as_const(m_itemIdentifiers)) {
        QWidget *view = m_itemViews.value(identifier);
        // The widget's class decides the kind, and whatever is neither a section nor a labelled
        // row stays plain. The same two classes are the ones that can draw a border in the loop
        // below.
        VLItemEditorVisibleRows::RowKind kind = VLItemEditorVisibleRows::RowKind::Plain;
        if (qobject_cast<VLExpandableView *>(view))
            kind = VLItemEditorVisibleRows::RowKind::Section;
        else if (qobject_cast<VLEditorFieldView *>(view))
            kind = VLItemEditorVisibleRows::RowKind::FieldRow;
        candidates.append({identifier, kind});
    }
    const VLItemEditorVisibleRows::Result rows =
        VLItemEditorVisibleRows::visibleRows(candidates, settings, extensions.iTunes);

    // Visits hidden rows as well as shown ones, so that old state is cleared. If the border moves
    // from "guid" to "link", the first is told false and the second true; touching the new row
    // alone would leave two borders.
    for (const QString &identifier : std::as_const(m_itemIdentifiers)) {
        QWidget *view = m_itemViews.value(identifier);
        view->setVisible(rows.shownRows.contains(identifier));
        const bool bordered = identifier == rows.borderedRow;
        if (auto *section = qobject_cast<VLExpandableView *>(view))
            section->setDrawBottomBorder(bordered);
        else if (auto *fieldRow = qobject_cast<VLEditorFieldView *>(view))
            fieldRow->setDrawFullWidthBorder(bordered);
    }
    // The switcher is not in m_itemIdentifiers, so the loop above has not touched it.
    if (QWidget *switcher = m_itemViews.value(VLItemEditorVisibleRows::ITunesTextSwitcher))
        switcher->setVisible(extensions.iTunes);
    if (extensions.iTunes) {
        QWidget *bottomSpacer = m_itemViews.value(VLItemEditorVisibleRows::BottomSpacer);
        // Sets the height to the one pixel the spacer was made with and keeps its present width.
        bottomSpacer->resize(bottomSpacer->width(), 1);
    }
    return rows.identifiers;
}

QWidget *VLItemEditController::configurableViewViewForIdentifier(VLConfigurableView *, const QString &identifier)
{
    // Finds the spacers and the podcast text switcher too; an unknown identifier gives null.
    return m_itemViews.value(identifier);
}
