/*
 * Keeps a pane of controls in step with the selected feed's attributes. A user's choice is written
 * to the feed at once by the control's own handler, with no separate save step. updateFields
 * carries values the other way, and runs at construction, when another feed is selected and when
 * the default text format changes.
 */
#include "VLEditorSettingsInfoViewController.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLUserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

VLEditorSettingsInfoViewController::VLEditorSettingsInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent)
{
    // Both sections are built before updateFields is first called, because it uses the popup and
    // check boxes without testing for null.
    addSection(tr("Editing"), QStringLiteral("editingSettings"), makeEditingView(), 300);
    addSection(tr("Warnings"), QStringLiteral("warningSettings"), makeWarningsView(), 300);
    finishSections(QStringLiteral("generalSettings"));
    m_defaultsObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLUserDefaultsDidChangeNotification, nullptr, [this](const VLNotification &notification) {
            // Changes of other defaults do not affect these fields and are ignored.
            if (notification.userInfo.value(QStringLiteral("key")).toString() ==
                VLFeedAttributes::DefaultEditorTextFormatKey)
                updateFields();
        });
    updateFields();
}

VLEditorSettingsInfoViewController::~VLEditorSettingsInfoViewController()
{
    // The observer's handler captures this, so it must not stay registered after the pane is gone.
    VLNotificationCenter::defaultCenter().removeObserver(m_defaultsObserver);
}

QString VLEditorSettingsInfoViewController::displayName() const
{
    return tr("Editor");
}

QIcon VLEditorSettingsInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("EditorSettings"));
}

QIcon VLEditorSettingsInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("EditorSettingsBullet"));
}

QWidget *VLEditorSettingsInfoViewController::makeEditingView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    m_formatPopup = new QComboBox(view);
    m_formatPopup->addItems({tr("HTML"), tr("Plain Text"), tr("Markdown")});
    // Qt emits activated for a user's choice but not for setCurrentIndex, so updateFields never
    // writes back to the feed. The index itself is stored as the format, so Plain Text is stored
    // as 1 and the order of the entries must match the format values.
    connect(m_formatPopup, &QComboBox::activated, this, [this](int index) {
        if (selectedFeed())
            selectedFeed()->feedAttributes()->setEffectiveEditorTextFormat(quint64(index));
    });
    form->addRow(tr("Text format:"), m_formatPopup);
    return view;
}

QWidget *VLEditorSettingsInfoViewController::makeWarningsView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    // Takes the attribute's setter as a member pointer, so one handler serves the three boxes. It
    // listens to clicked because setChecked, which updateFields calls, does not emit that signal.
    const auto addBox = [this, view, form](const QString &title, void (VLFeedAttributes::*setter)(bool)) {
        auto *box = new QCheckBox(title, view);
        connect(box, &QCheckBox::clicked, this, [this, setter](bool on) {
            if (selectedFeed())
                (selectedFeed()->feedAttributes().get()->*setter)(on);
        });
        form->addRow(box);
        return box;
    };
    m_titleWarningBox = addBox(tr("Warn when an item has no title"), &VLFeedAttributes::setWarnWhenItemTitleEmpty);
    m_linkWarningBox = addBox(tr("Warn when an item has no link"), &VLFeedAttributes::setWarnWhenItemLinkEmpty);
    m_descriptionWarningBox =
        addBox(tr("Warn when an item has no description"), &VLFeedAttributes::setWarnWhenItemDescriptionEmpty);
    return view;
}

void VLEditorSettingsInfoViewController::selectedFeedDidChange()
{
    updateFields();
}

void VLEditorSettingsInfoViewController::updateFields()
{
    // Without a feed the pane is disabled and shows the first format and cleared boxes; nothing is
    // stored.
    const auto attributes = selectedFeed() ? selectedFeed()->feedAttributes() : nullptr;
    setEnabled(attributes != nullptr);
    m_formatPopup->setCurrentIndex(attributes ? int(attributes->effectiveEditorTextFormat()) : 0);
    m_titleWarningBox->setChecked(attributes && attributes->warnWhenItemTitleEmpty());
    m_linkWarningBox->setChecked(attributes && attributes->warnWhenItemLinkEmpty());
    m_descriptionWarningBox->setChecked(attributes && attributes->warnWhenItemDescriptionEmpty());
}
