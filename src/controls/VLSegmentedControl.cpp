/*
 * Builds a row of checkable tool buttons and leaves the selection to a button group, where each
 * button's id is its segment's index. Lookups, selection and click reports all go through the
 * group by that number.
 */
#include "VLSegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

VLSegmentedControl::VLSegmentedControl(const QStringList &labels, QWidget *parent)
    : QWidget(parent), m_buttons(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int segment = 0; segment < labels.size(); ++segment) {
        auto *button = new QToolButton(this);
        button->setText(labels.at(segment));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFocusPolicy(Qt::TabFocus);
        m_buttons->addButton(button, segment);
        layout->addWidget(button);
    }
    // The group sends idClicked for clicks but not for setChecked, which keeps setSelectedSegment
    // silent.
    connect(m_buttons, &QButtonGroup::idClicked, this, &VLSegmentedControl::segmentClicked);
}

int VLSegmentedControl::segmentCount() const
{
    return int(m_buttons->buttons().size());
}

QString VLSegmentedControl::labelForSegment(int segment) const
{
    const QAbstractButton *button = m_buttons->button(segment);
    // An unknown segment has no button and gives an empty label.
    return button ? button->text() : QString();
}

int VLSegmentedControl::selectedSegment() const
{
    return m_buttons->checkedId();
}

void VLSegmentedControl::setSelectedSegment(int segment)
{
    if (QAbstractButton *button = m_buttons->button(segment)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps its checked button: let go of it to show none.
    m_buttons->setExclusive(false);
    // With nothing checked there is no button to release, so clearing twice does no harm.
    if (QAbstractButton *checked = m_buttons->checkedButton())
        checked->setChecked(false);
    // Without this the next click would leave the earlier segment checked too.
    m_buttons->setExclusive(true);
}

QAbstractButton *VLSegmentedControl::buttonForSegment(int segment) const
{
    return m_buttons->button(segment);
}
