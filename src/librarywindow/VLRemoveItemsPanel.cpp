/*
 * Confirms a removal without carrying it out: showPanelToRemoveItems stores the items, feed and
 * handler, fills in the texts and the check box and opens the shared panel. Both buttons end in
 * finish, which detaches the panel, drops the items and the feed and only then reports 1 or 0. A
 * handler that needs the items or the feed must therefore hold its own copies, while
 * m_removeOnWeblog outlives finish and can still be read there.
 */
#include "VLRemoveItemsPanel.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEditorRegistry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Key in the feed's otherViewSettings map. showPanelToRemoveItems reads it and remove writes it;
// with another key, the choices stored so far would no longer be found.
const QString AlsoRemovePostsFromWeblogKey = QStringLiteral("VLAlsoRemovePostsFromWeblog");

} // namespace

VLRemoveItemsPanel &VLRemoveItemsPanel::sharedPanel()
{
    // Shown as a sheet, the panel is its window's child for the while: a window closed under it takes it
    // along, and the next use makes a new one.
    static QPointer<VLRemoveItemsPanel> panel;
    if (!panel)
        panel = new VLRemoveItemsPanel;
    return *panel;
}

VLRemoveItemsPanel::VLRemoveItemsPanel(QWidget *parent) : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_infoLabel = new QLabel(this);
    m_infoLabel->setTextFormat(Qt::PlainText);
    m_infoLabel->setWordWrap(true);
    // Undo brings the items back but not their posts, whatever the text above says of undoing.
    m_weblogCheckBox =
        new QCheckBox(tr("Also remove the posts from the weblog (this cannot be undone)"), this);
    // Keeps the flag in step with clicks. The signal comes only when the state changes, so
    // setRemoveOnWeblog sets the flag itself as well.
    connect(m_weblogCheckBox, &QCheckBox::toggled, this, [this](bool on) { m_removeOnWeblog = on; });

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *removeButton = buttons->addButton(tr("Remove"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    removeButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &VLRemoveItemsPanel::remove);
    connect(buttons, &QDialogButtonBox::rejected, this, &VLRemoveItemsPanel::cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_infoLabel);
    layout->addWidget(m_weblogCheckBox);
    layout->addWidget(buttons);
}

void VLRemoveItemsPanel::showPanelToRemoveItems(const QList<std::shared_ptr<VLFeedItem>> &items,
                                                const std::shared_ptr<VLFeed> &feed, QWidget *window,
                                                std::function<void(int)> completionHandler)
{
    // The two messages are worked out from these members, so they are set before the labels are
    // filled.
    m_feed = feed;
    m_itemsToRemove = items;
    const bool hasWeblog = feed && feed->feedAttributes()->weblog();
    // A feed with no stored choice yields an invalid QVariant, which converts to false, so the box
    // starts off. Without a weblog it is forced off and disabled.
    setRemoveOnWeblog(hasWeblog &&
                      feed->feedAttributes()->otherViewSettings().value(AlsoRemovePostsFromWeblogKey).toBool());
    m_weblogCheckBox->setEnabled(hasWeblog);
    m_titleLabel->setText(titleMessage());
    m_infoLabel->setText(infoMessage());
    m_completionHandler = std::move(completionHandler);
    // setParent replaces the window flags, so the present ones are passed along with Sheet. It
    // also hides the widget, which is why open comes after it.
    setParent(window, windowFlags() | Qt::Sheet);
    open();
}

void VLRemoveItemsPanel::setRemoveOnWeblog(bool removeOnWeblog)
{
    m_removeOnWeblog = removeOnWeblog;
    m_weblogCheckBox->setChecked(removeOnWeblog);
}

QString VLRemoveItemsPanel::titleMessage() const
{
    return m_itemsToRemove.size() == 1 ? tr("Are you sure you want to remove this item?")
                                       : tr("Are you sure you want to remove these items?");
}

bool VLRemoveItemsPanel::feedDraftsHold(const std::shared_ptr<VLFeedItem> &item) const
{
    return m_feed && item && m_feed->drafts().contains(item);
}

// The registry looks editors up by feed and GUID, so an item without a GUID counts as having no
// editor.
bool VLRemoveItemsPanel::hasEditorForItem(const std::shared_ptr<VLFeedItem> &item) const
{
    VLItemEditorRegistry *registry = VLItemEditorRegistry::shared();
    return registry && m_feed && item && !item->guid().isEmpty() &&
           registry->existingEditorForItemWithGUID(m_feed.get(), item->guid());
}

// An open editor outranks the draft wording, since its unsaved changes are lost. Among several
// items one open editor is enough for that warning, while the drafts wording goes by the first
// item alone.
QString VLRemoveItemsPanel::infoMessage() const
{
    if (m_itemsToRemove.size() == 1) {
        const std::shared_ptr<VLFeedItem> &item = m_itemsToRemove.first();
        if (hasEditorForItem(item))
            return tr("The item will be removed. Any unsaved changes will be lost.");
        if (feedDraftsHold(item))
            return tr("The draft will be removed. This can be undone.");
        return tr("The item will be removed from the feed. This can be undone.");
    }
    if (std::any_of(m_itemsToRemove.begin(), m_itemsToRemove.end(),
                    [this](const std::shared_ptr<VLFeedItem> &item) { return hasEditorForItem(item); }))
        return tr("The items will be removed from the feed. Any unsaved changes will be lost.");
    if (!m_itemsToRemove.isEmpty() && feedDraftsHold(m_itemsToRemove.first()))
        return tr("The drafts will be removed. This can be undone.");
    return tr("The items will be removed from the feed. This can be undone.");
}

void VLRemoveItemsPanel::remove()
{
    if (m_feed) {
        // Changes a copy of the map and sets it back whole, so the feed's other view settings are
        // kept.
        QVariantMap settings = m_feed->feedAttributes()->otherViewSettings();
        settings.insert(AlsoRemovePostsFromWeblogKey, m_removeOnWeblog);
        m_feed->feedAttributes()->setOtherViewSettings(settings);
        m_feed->feedAttributes()->dataDidChange();
    }
    finish(1);
}

void VLRemoveItemsPanel::cancel()
{
    finish(0);
}

// Clears the panel's state before it calls the handler. The exchange leaves m_completionHandler
// empty, so a handler that shows this panel again sets up new state that nothing here wipes
// afterwards.
void VLRemoveItemsPanel::finish(int returnCode)
{
    hide();
    // Without this the panel would stay the window's child and be deleted along with it.
    setParent(nullptr, windowFlags() & ~Qt::Sheet);
    std::function<void(int)> handler = std::exchange(m_completionHandler, {});
    m_itemsToRemove.clear();
    m_feed.reset();
    // Hiding the dialog directly does not go through done, so the result code is set by hand.
    setResult(returnCode);
    if (handler)
        handler(returnCode);
}
