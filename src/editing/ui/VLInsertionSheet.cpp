/*
 * Runs the shared life of a modal sheet: it builds the layout, folds the optional fields, fills a
 * menu of earlier entries and reports the result to a callback. A derived constructor calls
 * setUpLayout once, before anything toggles the fields, because the views it stores are null until
 * then. After that, beginSheet stores the handler and opens the dialog, and both Cancel and a
 * successful insert end in done, which saves the frame and calls the handler. The frame, the fold
 * state and the recent entries live outside the object, under the three keys given at
 * construction.
 */
#include "VLInsertionSheet.h"

#include "controls/VLActionButton.h"
#include "editing/VLRecentItems.h"
#include "platform/VLUserDefaults.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

VLInsertionSheet::VLInsertionSheet(const QString &frameName, const QString &expandedKey,
                                   const QString &recentItemsKey, QWidget *parent)
    : QDialog(parent),
      m_frameName(frameName),
      m_expandedKey(expandedKey),
      m_recentItemsKey(recentItemsKey)
{
    setObjectName(frameName);
    setWindowModality(Qt::WindowModal);
    m_recentMenu = new QMenu(tr("Recent Items"), this);
    m_recentButton = new VLActionButton(this);
    m_recentButton->setText(tr("Recent Items"));
    m_recentButton->setMenu(m_recentMenu);
}

void VLInsertionSheet::setUpLayout(QWidget *mainFields, QWidget *moreOptions, const QList<QWidget *> &extraButtons)
{
    m_moreOptionsView = moreOptions;
    m_moreOptionsButton = new QToolButton(this);
    m_moreOptionsButton->setText(tr("More Options"));
    m_moreOptionsButton->setCheckable(true);
    m_moreOptionsButton->setChecked(true);
    m_moreOptionsButton->setArrowType(Qt::DownArrow);
    m_moreOptionsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_moreOptionsButton->setAutoRaise(true);
    // Connected to clicked, not toggled: toggleExpanded calls setChecked itself, which emits
    // toggled but not clicked, so it can't call itself again.
    connect(m_moreOptionsButton, &QToolButton::clicked, this, [this] { toggleExpanded(); });

    auto *buttons = new QDialogButtonBox(this);
    // Each widget here must be a QAbstractButton, or the cast gives null. Buttons in ActionRole
    // trigger neither accepted nor rejected, so they don't end the sheet by themselves.
    for (QWidget *button : extraButtons)
        buttons->addButton(qobject_cast<QAbstractButton *>(button), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    QPushButton *insertButton = buttons->addButton(tr("Insert"), QDialogButtonBox::AcceptRole);
    insertButton->setDefault(true);
    // Accepting doesn't close the dialog; the subclass's insert decides whether the fields are
    // good enough to end it.
    connect(buttons, &QDialogButtonBox::accepted, this, &VLInsertionSheet::insert);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *disclosureRow = new QHBoxLayout;
    disclosureRow->addWidget(m_moreOptionsButton);
    disclosureRow->addStretch();
    disclosureRow->addWidget(m_recentButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mainFields);
    layout->addLayout(disclosureRow);
    layout->addWidget(moreOptions);
    layout->addWidget(buttons);
    // The window's height follows the optional fields by the rule of toggleExpanded, not the layout's.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    // A size of its own before the frame is restored or folded: a window never shown has none yet.
    resize(sizeHint());
    // With nothing saved the byte array is empty, restoreGeometry fails and the size set above
    // stays.
    restoreGeometry(VLUserDefaults::standardUserDefaults().objectForKey(m_frameName).toByteArray());
    // The sheet opens the way the user left it.
    if (VLUserDefaults::standardUserDefaults().boolForKey(m_expandedKey) != m_isExpanded)
        toggleExpanded();
}

// Records the state in the member and the user default only; the widgets change in toggleExpanded.
void VLInsertionSheet::setIsExpanded(bool isExpanded)
{
    if (isExpanded == m_isExpanded)
        return;
    m_isExpanded = isExpanded;
    VLUserDefaults::standardUserDefaults().setObject(isExpanded, m_expandedKey);
}

void VLInsertionSheet::toggleExpanded()
{
    // With a size hint 120 high the change is 118, so a window 400 high folds to 282 and unfolds
    // to 400 again.
    const int change = m_moreOptionsView->sizeHint().height() - 2;
    const bool expand = !m_isExpanded;
    const QRect frame = geometry();
    m_moreOptionsView->setVisible(expand);
    setIsExpanded(expand);
    m_moreOptionsButton->setChecked(expand);
    m_moreOptionsButton->setArrowType(expand ? Qt::DownArrow : Qt::RightArrow);
    // The top edge stays where it is.
    layout()->activate();
    setGeometry(frame.x(), frame.y(), frame.width(), std::max(0, frame.height() + (expand ? change : -change)));
}

void VLInsertionSheet::beginSheet(QWidget *parent, std::function<void(int)> completionHandler)
{
    m_completionHandler = std::move(completionHandler);
    // The flags are passed on because setParent without them would clear the window flags and
    // embed the dialog in its parent as a plain child.
    if (parent && parent->window() != parentWidget())
        setParent(parent->window(), windowFlags());
    open();
}

void VLInsertionSheet::rebuildRecentMenu(const std::function<QString(const QVariantMap &)> &itemTitle,
                                         const std::function<QString(const QVariantMap &)> &itemToolTip)
{
    // Kept so that the Clear command can rebuild the menu later without its caller.
    m_itemTitle = itemTitle;
    m_itemToolTip = itemToolTip;
    m_recentMenu->clear();
    QList<QVariantMap> items = VLRecentItems::recentItems(m_recentItemsKey);
    if (items.isEmpty()) {
        m_recentMenu->addAction(tr("No Recent Items"))->setEnabled(false);
        return;
    }
    std::reverse(items.begin(), items.end());
    for (const QVariantMap &item : items) {
        QAction *action = m_recentMenu->addAction(itemTitle(item));
        action->setToolTip(itemToolTip(item));
        action->setData(item);
        connect(action, &QAction::triggered, this, [this, item] { useRecentItem(item); });
    }
    m_recentMenu->addSeparator();
    connect(m_recentMenu->addAction(tr("Clear Recent Items")), &QAction::triggered, this, [this] {
        VLRecentItems::clearRecentItems(m_recentItemsKey);
        rebuildRecentMenu(m_itemTitle, m_itemToolTip);
    });
}

// Relative text passes too: "page.html" comes back as it is, with no scheme added.
QUrl VLInsertionSheet::typedURL(const QString &text)
{
    const QUrl url(text.trimmed());
    return url.isValid() && !url.isEmpty() ? url : QUrl();
}

void VLInsertionSheet::recordRecentItem(const QVariantMap &item)
{
    VLRecentItems::recordRecentItem(m_recentItemsKey, item);
}

void VLInsertionSheet::done(int returnCode)
{
    VLUserDefaults::standardUserDefaults().setObject(saveGeometry(), m_frameName);
    QDialog::done(returnCode);
    // The member is emptied before the call, so a handler runs once and may itself begin the sheet
    // again with a new one.
    if (m_completionHandler)
        std::exchange(m_completionHandler, nullptr)(returnCode);
}
