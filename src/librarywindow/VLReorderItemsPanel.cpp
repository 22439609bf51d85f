/*
 * Asks for a sort key and a direction and keeps the answer in the radio buttons themselves: tag
 * and ascending read the checked ids, and their setters check a button. No sorting happens here;
 * the sheet ends with 1 or 0, and the choice can be read from the panel afterwards.
 */
#include "VLReorderItemsPanel.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Ids within the direction group. They are given explicitly because the buttons are added the
// other way round, ascending first, and are looked up by id.
constexpr int ReorderDescendingId = 0;
constexpr int ReorderAscendingId = 1;

// Builds a titled box of radio buttons. The group is exclusive by default, so checking one button
// unchecks the others, and the id in each pair is what checkedId returns later.
QButtonGroup *addReorderChoices(QWidget *panel, QVBoxLayout *layout, const QString &title,
                                const QList<std::pair<QString, int>> &choices)
{
    auto *box = new QGroupBox(title, panel);
    auto *boxLayout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(panel);
    for (const auto &[label, id] : choices) {
        auto *button = new QRadioButton(label, box);
        group->addButton(button, id);
        boxLayout->addWidget(button);
    }
    layout->addWidget(box);
    return group;
}

} // namespace

VLReorderItemsPanel &VLReorderItemsPanel::sharedPanel()
{
    // Lives until the program ends; parented to nothing, it is attached to a window while it shows.
    static auto *panel = new VLReorderItemsPanel;
    return *panel;
}

VLReorderItemsPanel::VLReorderItemsPanel(QWidget *parent) : VLSheetDialog(parent)
{
    setWindowTitle(tr("Reorder Items"));
    auto *layout = new QVBoxLayout(this);
    auto *explanation = new QLabel(tr("Sort all items of the feed:"), this);
    layout->addWidget(explanation);
    m_keyButtons = addReorderChoices(this, layout, tr("Sort by"), {{tr("Title"), 0}, {tr("Publication date"), 1}});
    m_directionButtons = addReorderChoices(this, layout, tr("Order"),
                                           {{tr("Ascending"), ReorderAscendingId},
                                            {tr("Descending"), ReorderDescendingId}});
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *reorder = buttons->addButton(tr("Reorder"), QDialogButtonBox::AcceptRole);
    reorder->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &VLReorderItemsPanel::reorderItems);
    connect(buttons, &QDialogButtonBox::rejected, this, &VLReorderItemsPanel::cancel);
    layout->addWidget(buttons);
    // Starts with publication date, descending, so that both groups have a checked button from the
    // beginning.
    setTag(1);
    setAscending(false);
}

quint64 VLReorderItemsPanel::tag() const
{
    // With nothing checked checkedId is -1, which would become a huge unsigned number; it is
    // raised to 0, the title.
    return quint64(std::max(0, m_keyButtons->checkedId()));
}

void VLReorderItemsPanel::setTag(quint64 tag)
{
    // A tag without a button leaves the choice alone: setTag(5) finds none and changes nothing.
    if (QAbstractButton *button = m_keyButtons->button(int(tag)))
        button->setChecked(true);
}

bool VLReorderItemsPanel::ascending() const
{
    return m_directionButtons->checkedId() == ReorderAscendingId;
}

void VLReorderItemsPanel::setAscending(bool ascending)
{
    // Needs no null check, as the constructor adds a button for both ids.
    m_directionButtons->button(ascending ? ReorderAscendingId : ReorderDescendingId)->setChecked(true);
}

void VLReorderItemsPanel::showSheetOnWindow(QWidget *window, CompletionHandler handler)
{
    beginSheet(window, std::move(handler));
}
