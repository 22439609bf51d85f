/*
 * Builds the item editor's toolbar once, in the constructor, and keeps its selected mode in step
 * with the editor. Controls do not act themselves: each carries or sends the name of a command,
 * which VLControlAction delivers. The modes exist in two forms, a segmented control and checkable
 * menu entries, and the toolbar items behind them hold the checked state that
 * selectedItemIdentifier() reads back. One menu of HTML elements serves both the Insert Tag button
 * and its menu form.
 */
#include "VLItemToolbarController.h"

#include "VLItemEditorModes.h"

#include "controls/VLControlAction.h"
#include "controls/VLInfoSegmentedControl.h"
#include "controls/VLToolbar.h"
#include "controls/VLToolbarButton.h"
#include "controls/VLToolbarItemGroup.h"

#include <QActionGroup>
#include <QMenu>

namespace {

// Shared by the default arrangement, the recorded group and the lookup in
// setSelectedItemIdentifier(), which must all agree.
const QString ModeGroupIdentifier = QStringLiteral("ModeGroup");

// The elements of the Insert Tag pop-up by their tag codes; a code of 0 stands for a separator.
struct InsertableElement
{
    int code;
    const char *title;
};
// The macro only marks the titles for translation; tr() looks them up when the menu is filled. The
// context given here must stay the class name, or that lookup finds no translation. The three rows
// of 0 split the menu into four blocks: 100s, 200s, 300s and 400s.
constexpr InsertableElement InsertableElements[] = {
    {100, QT_TRANSLATE_NOOP("VLItemToolbarController", "Bold")},
    {101, QT_TRANSLATE_NOOP("VLItemToolbarController", "Italic")},
    {102, QT_TRANSLATE_NOOP("VLItemToolbarController", "Strong")},
    {103, QT_TRANSLATE_NOOP("VLItemToolbarController", "Emphasis")},
    {104, QT_TRANSLATE_NOOP("VLItemToolbarController", "Underline")},
    {105, QT_TRANSLATE_NOOP("VLItemToolbarController", "Strikethrough")},
    {0, nullptr},
    {200, QT_TRANSLATE_NOOP("VLItemToolbarController", "Heading 1")},
    {201, QT_TRANSLATE_NOOP("VLItemToolbarController", "Heading 2")},
    {202, QT_TRANSLATE_NOOP("VLItemToolbarController", "Heading 3")},
    {203, QT_TRANSLATE_NOOP("VLItemToolbarController", "Heading 4")},
    {204, QT_TRANSLATE_NOOP("VLItemToolbarController", "Heading 5")},
    {205, QT_TRANSLATE_NOOP("VLItemToolbarController", "Heading 6")},
    {0, nullptr},
    {300, QT_TRANSLATE_NOOP("VLItemToolbarController", "Division")},
    {301, QT_TRANSLATE_NOOP("VLItemToolbarController", "Paragraph")},
    {302, QT_TRANSLATE_NOOP("VLItemToolbarController", "Line Break")},
    {303, QT_TRANSLATE_NOOP("VLItemToolbarController", "Span")},
    {304, QT_TRANSLATE_NOOP("VLItemToolbarController", "Block Quote")},
    {305, QT_TRANSLATE_NOOP("VLItemToolbarController", "Preformatted")},
    {0, nullptr},
    {400, QT_TRANSLATE_NOOP("VLItemToolbarController", "Ordered List")},
    {401, QT_TRANSLATE_NOOP("VLItemToolbarController", "Unordered List")},
    {402, QT_TRANSLATE_NOOP("VLItemToolbarController", "List Item")},
};

} // namespace

VLItemToolbarController::VLItemToolbarController(QObject *parent)
    : VLToolbarController(parent), m_insertHTMLMenu(std::make_unique<QMenu>())
{
    // Virtual calls made while the constructor runs reach this class's overrides, not those of a
    // class derived from it.
    createToolbar();
}

VLItemToolbarController::~VLItemToolbarController()
{
    // The items, and with them the pop-up using the menu, go before the menu.
    delete toolbar();
    qDeleteAll(itemsDict());
}

QStringList VLItemToolbarController::defaultItemIdentifiers() const
{
    // Apart from the spaces, these identifiers must match the ones the items are created with in
    // createToolbar() and addModeGroup().
    return {ModeGroupIdentifier,           VLToolbar::FlexibleSpaceItemIdentifier,
            QStringLiteral("Link"),        QStringLiteral("Image"),
            QStringLiteral("Upload"),      VLToolbar::SpaceItemIdentifier,
            QStringLiteral("Tag")};
}

QStringList VLItemToolbarController::selectableItemIdentifiers() const
{
    return {VLItemEditorModes::toolbarIdentifierForSelectedView(VLItemEditorModes::Edit),
            VLItemEditorModes::toolbarIdentifierForSelectedView(VLItemEditorModes::Preview),
            VLItemEditorModes::toolbarIdentifierForSelectedView(VLItemEditorModes::Template)};
}

QString VLItemToolbarController::selectedItemIdentifier() const
{
    // With no mode checked, checkedAction() is null, the cast passes the null on and the result is
    // an empty string.
    const auto *checked = qobject_cast<const VLToolbarItem *>(m_modeActions->checkedAction());
    return checked ? checked->itemIdentifier() : QString();
}

void VLItemToolbarController::setSelectedItemIdentifier(const QString &itemIdentifier)
{
    // The unchecked cast relies on addModeGroup() having recorded a VLToolbarItemGroup under this
    // identifier.
    auto *group = static_cast<VLToolbarItemGroup *>(itemForItemIdentifier(ModeGroupIdentifier));
    // Every subitem is set, not just the matching one, so an identifier that matches none leaves
    // all three modes unchecked.
    for (VLToolbarItem *subitem : group->subitems()) {
        const bool selected = subitem->itemIdentifier() == itemIdentifier;
        subitem->setChecked(selected);
        // The menu entries belong to a separate action group, so their ticks do not follow the
        // subitems and have to be set here as well.
        if (QAction *menuForm = subitem->menuFormRepresentation())
            menuForm->setChecked(selected);
    }
}

VLToolbarItem *VLItemToolbarController::createToolbarItemWithIdentifier(const QString &itemIdentifier,
                                                                        QWidget *view, const QString &label)
{
    VLToolbarItem *item = VLToolbarController::createToolbarItemWithIdentifier(itemIdentifier, view, label);
    // The label doubles as the tool tip on both the item and its view. An empty label leaves their
    // tool tips as they were.
    if (!label.isEmpty()) {
        item->setToolTip(label);
        view->setToolTip(label);
    }
    return item;
}

void VLItemToolbarController::createToolbar()
{
    addModeGroup();

    const struct
    {
        QString identifier;
        QString label;
        QString toolTip;
        QString imageName;
        QByteArray action;
        // Points at the member that is to receive the button, so the loop below can fill all three
        // members in the same way.
        QToolButton **button;
    } buttons[] = {
        {QStringLiteral("Link"), tr("Link"), tr("Insert Link"), QStringLiteral("LinkTemplate"), "insertLink",
         &m_insertLinkButton},
        {QStringLiteral("Image"), tr("Image"), tr("Insert Image"), QStringLiteral("ImageTemplate"), "insertImage",
         &m_insertImageButton},
        // The name of the command is the same in every language.
        {QStringLiteral("Upload"), QStringLiteral("Upload"), tr("Upload and Insert"),
         QStringLiteral("UploadTemplate"), "uploadAndInsertFile", &m_uploadFileButton},
    };
    for (const auto &made : buttons) {
        *made.button = makeInsertButton(made.imageName, made.action);
        VLToolbarItem *item = createToolbarItemWithIdentifier(made.identifier, *made.button, made.label);
        // This has to follow the creation of the item, which has just set the label as tool tip:
        // "Link" becomes "Insert Link" here.
        item->setToolTip(made.toolTip);
        (*made.button)->setToolTip(made.toolTip);
    }

    fillInsertHTMLMenu();
    m_insertHTMLPopup = new QToolButton;
    m_insertHTMLPopup->setMenu(m_insertHTMLMenu.get());
    // The menu opens as soon as the button is pressed; the button has no command of its own.
    m_insertHTMLPopup->setPopupMode(QToolButton::InstantPopup);
    m_insertHTMLPopup->setToolButtonStyle(Qt::ToolButtonTextOnly);
    VLToolbarItem *tagItem = createToolbarItemWithIdentifier(QStringLiteral("Tag"), m_insertHTMLPopup,
                                                             tr("Insert Tag"));
    auto *tagMenuForm = new QAction(tr("Insert Tag"));
    // The same menu object as the button's, so its entries are made and connected only once.
    tagMenuForm->setMenu(m_insertHTMLMenu.get());
    tagItem->setMenuFormRepresentation(tagMenuForm);

    auto *toolbar = new VLToolbar(QStringLiteral("EditToolbar"), this);
    toolbar->setAllowsUserCustomization(true);
    toolbar->setAutosavesConfiguration(true);
    setToolbar(toolbar);
}

// The three modes side by side in one control; a text-only toolbar shows them as three checkable
// entries instead. Either way the choice goes to the editor.
void VLItemToolbarController::addModeGroup()
{
    const QStringList labels = {tr("Edit"), tr("Preview"), tr("Template")};
    const QByteArray actions[] = {"showEditView", "showPreview", "showTemplate"};
    m_modeControl = new VLInfoSegmentedControl;
    m_modeControl->setSegmentCount(labels.size());
    for (int segment = 0; segment < labels.size(); ++segment)
        m_modeControl->setLabel(labels.at(segment), segment);
    // The whole control sends one command, whichever segment is chosen, while the menu entries
    // below send a separate command for each mode.
    VLControlAction::setAction(m_modeControl, "changeEditMode");

    m_modeActions = new QActionGroup(this);
    // An action can be in only one group, so the menu entries need their own to exclude one
    // another as the subitems do.
    auto *menuForms = new QActionGroup(this);
    QList<VLToolbarItem *> subitems;
    // The mode values also serve as indexes into labels and actions, so they must run from 0 in
    // the order Edit, Preview, Template. Index 2, for example, gives the label "Template" and the
    // command "showTemplate".
    for (int mode = VLItemEditorModes::Edit; mode <= VLItemEditorModes::Template; ++mode) {
        auto *subitem = new VLToolbarItem(VLItemEditorModes::toolbarIdentifierForSelectedView(mode), this);
        subitem->setLabel(labels.at(mode));
        subitem->setCheckable(true);
        m_modeActions->addAction(subitem);
        auto *menuForm = new QAction(labels.at(mode));
        menuForm->setCheckable(true);
        menuForms->addAction(menuForm);
        // The command is sent with the toolbar subitem, not the menu entry that was clicked. The
        // action name is copied into the lambda because the array is gone when this method
        // returns.
        connect(menuForm, &QAction::triggered, this, [this, action = actions[mode], subitem] {
            VLControlAction::sendAction(action, nullptr, applicationController(), subitem);
        });
        subitem->setMenuFormRepresentation(menuForm);
        subitems.append(subitem);
    }
    auto *group = new VLToolbarItemGroup(ModeGroupIdentifier, m_modeControl, subitems, this);
    group->setPaletteLabel(tr("Mode"));
    // Recorded by hand because the group is made directly, not through
    // createToolbarItemWithIdentifier().
    recordItem(group);
}

QToolButton *VLItemToolbarController::makeInsertButton(const QString &templateImageName,
                                                       const QByteArray &action)
{
    auto *button = new VLToolbarButton(templateImageName);
    // Only the command's name is attached here; no target is set and no signal is connected.
    VLControlAction::setAction(button, action);
    return button;
}

void VLItemToolbarController::fillInsertHTMLMenu()
{
    for (const InsertableElement &element : InsertableElements) {
        // Tested before the title is used, since separator rows have a null title.
        if (!element.code) {
            m_insertHTMLMenu->addSeparator();
            continue;
        }
        QAction *entry = m_insertHTMLMenu->addAction(tr(element.title));
        // All entries send the same command, and the code tells them apart: "Heading 2" carries
        // 201. The entry itself is passed along so that the receiver can read it.
        entry->setData(element.code);
        connect(entry, &QAction::triggered, this, [this, entry] {
            VLControlAction::sendAction("insertHTML", nullptr, applicationController(), entry);
        });
    }
}
