/*
 * Builds the toolbar that picks a preferences pane. Each table row becomes a checkable item in one
 * exclusive group, so checking one unchecks the rest. A click sends the row's action to the
 * application controller, which switches panes and then sets the selected identifier back here; if
 * the switch is refused, that call restores the old selection. The row's identifier is what ties
 * an item to its pane.
 */
#include "VLPrefsToolbarController.h"

#include "controls/VLControlAction.h"
#include "controls/VLTemplateImage.h"
#include "controls/VLToolbar.h"
#include "controls/VLToolbarItem.h"

#include <QActionGroup>

namespace {

// The result also serves as the fallback for QIcon::fromTheme, so it is loaded even where the
// desktop theme has its own icon.
QIcon imageNamed(const QString &name)
{
    return QIcon(VLTemplateImage::pixmap(name, VLTemplateImage::defaultSize(name), 2.0));
}

} // namespace

VLPrefsToolbarController::VLPrefsToolbarController(QObject *parent)
    : VLToolbarController(parent), m_selection(new QActionGroup(this))
{
    m_selection->setExclusive(true);
    // Adds items to the selection group, so the group has to exist first.
    createToolbar();
}

VLPrefsToolbarController::~VLPrefsToolbarController()
{
    delete toolbar();
    // The items are also children of this object; deleted here, they leave nothing for QObject to
    // delete again.
    qDeleteAll(itemsDict());
}

void VLPrefsToolbarController::createToolbar()
{
    // An identifier must equal the pane's identifier(), and an action must name a slot of the
    // application controller. For the podcast row, a click leads to showPodcastPrefs, and the
    // switch ends by selecting "PodcastPrefs". An identifier that matches no item would leave the
    // selection as it was.
    const struct
    {
        QString identifier;
        QIcon image;
        QString label;
        QString toolTip;
        QByteArray action;
    } items[] = {
        {QStringLiteral("GeneralPrefs"),
         QIcon::fromTheme(QStringLiteral("preferences-system"), imageNamed(QStringLiteral("GeneralPrefs"))),
         tr("General"), tr("General Preferences"), "showGeneralPrefs"},
        {QStringLiteral("EditorPrefs"), imageNamed(QStringLiteral("EditorPrefs")), tr("Editor"),
         tr("Editor Preferences"), "showEditorPrefs"},
        {QStringLiteral("FontsPrefs"), imageNamed(QStringLiteral("FontsPrefs")), tr("Fonts & Colors"),
         tr("Fonts & Colors Preferences"), "showFontsPrefs"},
        {QStringLiteral("PreviewPrefs"), imageNamed(QStringLiteral("PreviewPrefs")), tr("Preview"),
         tr("Preview Preferences"), "showPreviewPrefs"},
        {QStringLiteral("PodcastPrefs"), imageNamed(QStringLiteral("PodcastPrefs")), tr("Podcasts"),
         tr("Podcasting Preferences"), "showPodcastPrefs"},
        {QStringLiteral("ItemTemplatePrefs"), imageNamed(QStringLiteral("ItemTemplatePrefs")),
         tr("Templates"), tr("Item Template Preferences"), "showItemTemplatePrefs"},
        {QStringLiteral("PublishPrefs"), imageNamed(QStringLiteral("PublishPrefs")), tr("Publishing"),
         tr("Publishing Preferences"), "showPublishPrefs"},
        {QStringLiteral("MarkdownPrefs"), imageNamed(QStringLiteral("MarkdownPrefs")), tr("Markdown"),
         tr("Markdown Preferences"), "showMarkdownPrefs"},
        {QStringLiteral("SWUpdatePrefs"), imageNamed(QStringLiteral("SWUpdatePrefs")), tr("Update"),
         tr("Software Update Preferences"), "showSoftwareUpdatePrefs"},
        {QStringLiteral("AdvancedPrefs"),
         QIcon::fromTheme(QStringLiteral("preferences-other"), imageNamed(QStringLiteral("AdvancedPrefs"))),
         tr("Advanced"), tr("Advanced Preferences"), "showAdvancedPrefs"},
    };
    for (const auto &item : items)
        createItemWithIdentifier(item.identifier, item.image, item.label, item.toolTip, item.action);

    auto *toolbar = new VLToolbar(QStringLiteral("Prefs Toolbar"), this);
    toolbar->setAllowsUserCustomization(false);
    toolbar->setAutosavesConfiguration(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    // Unlike NoContextMenu, this does not pass the request on to the parent widget.
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The toolbar is the only way between the panes: nothing may hide it.
    toolbar->toggleViewAction()->setVisible(false);
    toolbar->toggleViewAction()->setEnabled(false);
    setToolbar(toolbar);
}

VLToolbarItem *VLPrefsToolbarController::createItemWithIdentifier(const QString &identifier,
                                                                  const QIcon &image, const QString &label,
                                                                  const QString &toolTip,
                                                                  const QByteArray &action)
{
    auto *item = new VLToolbarItem(identifier, this);
    // The label stays "Fonts & Colors", while the icon text becomes "Fonts && Colors".
    item->setLabel(label);
    // The toolbar button reads "&" as a mnemonic mark; the label is shown as it is written.
    item->setIconText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setToolTip(toolTip);
    item->setIcon(image);
    item->setCheckable(true);
    m_selection->addAction(item);
    // The controller is looked up at each click: the items are made in the constructor, before
    // setApplicationController can have been called.
    connect(item, &QAction::triggered, this, [this, action, item] {
        VLControlAction::sendAction(action, nullptr, applicationController(), item);
    });
    recordItem(item);
    return item;
}

QString VLPrefsToolbarController::selectedItemIdentifier() const
{
    const auto *checked = qobject_cast<const VLToolbarItem *>(m_selection->checkedAction());
    // Nothing is checked until the first pane is shown, which gives an empty string.
    return checked ? checked->itemIdentifier() : QString();
}

void VLPrefsToolbarController::setSelectedItemIdentifier(const QString &itemIdentifier)
{
    // setChecked emits toggled but not triggered, so selecting from code does not send the action
    // again.
    if (VLToolbarItem *item = itemForItemIdentifier(itemIdentifier))
        item->setChecked(true);
}
