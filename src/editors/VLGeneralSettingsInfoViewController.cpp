/*
 * Builds the form controls for a feed's general settings and keeps them in step with the feed's
 * attributes. Text fields and check boxes are registered under their setting's key, so loading and
 * committing can loop over them. Values come in through updateFields, after a change of the
 * selected feed and after undo or redo. They go out through commitField, the check boxes' click
 * handlers and the spin box's editingFinished handler. Each handler asks for the selected feed at
 * the moment of the edit, so the same controls serve whichever feed is shown.
 */
#include "VLGeneralSettingsInfoViewController.h"

#include "controls/VLPathControl.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibraryManager.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLWorkspace.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// The text a General pane field shows for the setting.
QString generalSettingText(const VLFeedAttributes &attributes, const QString &key)
{
    if (key == u"name")
        return attributes.name();
    if (key == u"sourceURL")
        return attributes.sourceURL().toString();
    // This is the answer for every key not named above, so a further text field needs its own
    // branch here and in commitField.
    return attributes.enclosuresRedirectURL().toString();
}

} // namespace

// The sections are built before the observers are registered, because updateFields uses the spin
// box and the path control without checking them for null.
VLGeneralSettingsInfoViewController::VLGeneralSettingsInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent)
{
    addSection(tr("Feed"), QStringLiteral("feedSettings"), makeFeedView(), 300);
    addSection(tr("Items"), QStringLiteral("itemSettings"), makeItemsView(), 300);
    addSection(tr("Enclosures"), QStringLiteral("enclosures"), makeEnclosuresView(), 300);
    finishSections(QStringLiteral("generalSettings"));
    // Undo and redo change the settings behind the controls.
    auto &center = VLNotificationCenter::defaultCenter();
    // One handler serves both notifications. It reloads all the controls, since it is not told
    // which setting the undo or redo touched.
    const auto refresh = [this](const VLNotification &) { updateFields(); };
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    m_undoObservers << center.addObserver(VLUndoManagerDidUndoChangeNotification, undoManager, refresh)
                << center.addObserver(VLUndoManagerDidRedoChangeNotification, undoManager, refresh);
}

// The observers' handler captures a bare pointer to this pane, so they must be removed before the
// pane goes; a later undo would otherwise call into a destroyed object.
VLGeneralSettingsInfoViewController::~VLGeneralSettingsInfoViewController()
{
    for (const auto token : std::as_const(m_undoObservers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
}

QWidget *VLGeneralSettingsInfoViewController::makeFeedView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    addField(form, tr("Name:"), QStringLiteral("name"));
    addField(form, tr("Source address:"), QStringLiteral("sourceURL"));
    m_pathControl = new VLPathControl(view);
    connect(m_pathControl, &VLPathControl::pathItemDoubleClicked, this,
            &VLGeneralSettingsInfoViewController::pathClicked);
    form->addRow(tr("File:"), m_pathControl);
    return view;
}

QWidget *VLGeneralSettingsInfoViewController::makeItemsView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    addFlagBox(form, tr("Update the items' publication dates automatically"),
               QStringLiteral("autoUpdateItemPubDates"), &VLFeedAttributes::autoUpdateItemPubDates,
               &VLFeedAttributes::setAutoUpdateItemPubDates);
    addFlagBox(form, tr("Publish only the newest items"), QStringLiteral("limitNumberOfItems"),
               &VLFeedAttributes::limitNumberOfItems, &VLFeedAttributes::setLimitNumberOfItems);
    m_maxNumberOfItemsField = new QSpinBox(view);
    // The spin box clamps what updateFields gives it to this range: a stored 0 shows as 1, a
    // stored 250000 as 100000.
    m_maxNumberOfItemsField->setRange(1, 100000);
    connect(m_maxNumberOfItemsField, &QSpinBox::editingFinished, this, [this] {
        const auto feed = selectedFeed();
        // editingFinished also fires when the field merely loses focus. Comparing first keeps a
        // visit without a change from calling the undoable setter.
        if (feed && feed->feedAttributes()->maxNumberOfItems() != m_maxNumberOfItemsField->value())
            feed->feedAttributes()->setMaxNumberOfItems(m_maxNumberOfItemsField->value());
    });
    form->addRow(tr("Number of items:"), m_maxNumberOfItemsField);
    return view;
}

QWidget *VLGeneralSettingsInfoViewController::makeEnclosuresView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    addFlagBox(form, tr("Count downloads with PodTrac"), QStringLiteral("enablePodTrac"),
               &VLFeedAttributes::enablePodTrac, &VLFeedAttributes::setEnablePodTrac);
    addFlagBox(form, tr("Redirect enclosure addresses"), QStringLiteral("redirectEnclosureURLs"),
               &VLFeedAttributes::redirectEnclosureURLs, &VLFeedAttributes::setRedirectEnclosureURLs);
    addField(form, tr("Redirect address:"), QStringLiteral("enclosuresRedirectURL"));
    addFlagBox(form, tr("Allow secure (https) enclosure addresses"),
               QStringLiteral("allowHTTPSEnclosureURLs"), &VLFeedAttributes::allowHTTPSEnclosureURLs,
               &VLFeedAttributes::setAllowHTTPSEnclosureURLs);
    addFlagBox(form, tr("Include the scheme in redirected addresses"),
               QStringLiteral("includeSchemeInRedirectedURLs"),
               &VLFeedAttributes::includeSchemeInRedirectedURLs,
               &VLFeedAttributes::setIncludeSchemeInRedirectedURLs);
    return view;
}

// The key serves three purposes: the object name, the entry in m_fields and the setting that
// commitField writes. It must therefore be one that generalSettingText and commitField can tell
// apart.
QLineEdit *VLGeneralSettingsInfoViewController::addField(QFormLayout *form, const QString &label,
                                                         const QString &key)
{
    auto *field = new QLineEdit;
    field->setObjectName(key);
    m_fields.insert(key, field);
    // The key is captured by value because the handler runs long after the reference passed in has
    // ended.
    connect(field, &QLineEdit::editingFinished, this, [this, key] { commitField(key); });
    form->addRow(label, field);
    return field;
}

// The setting is given as a pair of member function pointers. The getter is stored with the box
// for updateFields to read, while the setter lives in the click handler alone.
QCheckBox *VLGeneralSettingsInfoViewController::addFlagBox(QFormLayout *form, const QString &title,
                                                           const QString &key,
                                                           bool (VLFeedAttributes::*getter)() const,
                                                           void (VLFeedAttributes::*setter)(bool))
{
    auto *box = new QCheckBox(title);
    box->setObjectName(key);
    m_flags.insert(key, {box, getter});
    // clicked is emitted for the user's action but not for setChecked, so updateFields can load
    // another feed's flags without writing them back. With toggled, loading would count as an
    // edit.
    connect(box, &QCheckBox::clicked, this, [this, setter](bool on) {
        if (const auto feed = selectedFeed())
            (feed->feedAttributes().get()->*setter)(on);
    });
    // The empty label puts the box in the column of the fields, below the text fields' left edge.
    form->addRow(QString(), box);
    return box;
}

QLineEdit *VLGeneralSettingsInfoViewController::field(const QString &key) const
{
    // Null for a key that was not registered with addField.
    return m_fields.value(key);
}

QCheckBox *VLGeneralSettingsInfoViewController::flagBox(const QString &key) const
{
    // An unknown key gives a value-initialized FlagSetting, whose box is null.
    return m_flags.value(key).box;
}

// Writes one text field to the selected feed if its text differs from the setting. It runs when a
// field finishes editing and again for each field from commitEditing, and does nothing without a
// feed or for an unknown key.
void VLGeneralSettingsInfoViewController::commitField(const QString &key)
{
    const auto feed = selectedFeed();
    QLineEdit *edited = m_fields.value(key);
    if (!feed || !edited)
        return;
    VLFeedAttributes &attributes = *feed->feedAttributes();
    // Surrounding spaces are dropped before comparing and storing, so " News " is stored as
    // "News", and counts as unchanged when the name already is "News".
    const QString text = edited->text().trimmed();
    // The comparison uses the same text that updateFields shows, so addresses are compared as
    // strings and an untouched field leaves no undo step.
    if (generalSettingText(attributes, key) == text)
        return;
    if (key == u"name")
        attributes.setName(text);
    else if (key == u"sourceURL")
        attributes.setSourceURL(QUrl(text));
    else
        attributes.setEnclosuresRedirectURL(QUrl(text));
}

// Loads every control from the selected feed. Without a feed the pane is disabled and the controls
// are emptied, so that nothing of the previous feed stays visible.
void VLGeneralSettingsInfoViewController::updateFields()
{
    const auto feed = selectedFeed();
    const VLFeedAttributes *attributes = feed ? feed->feedAttributes().get() : nullptr;
    setEnabled(attributes != nullptr);
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setText(attributes ? generalSettingText(*attributes, it.key()) : QString());
    // The null check must stand before the getter call: without a feed it ends the expression, and
    // the box is unchecked.
    for (const FlagSetting &flag : std::as_const(m_flags))
        flag.box->setChecked(attributes && (attributes->*flag.getter)());
    // Without a feed the field falls back to 1, the lowest value its range allows.
    m_maxNumberOfItemsField->setValue(attributes ? int(attributes->maxNumberOfItems()) : 1);
    m_pathControl->setPath(feed ? feed->absoluteFilename() : QString());
}

// Visits the text fields, as the check boxes have already written their values when clicked. The
// answer is true in every case, so this pane does not hold up whoever asked for the commit.
bool VLGeneralSettingsInfoViewController::commitEditing()
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        commitField(it.key());
    return true;
}

QString VLGeneralSettingsInfoViewController::displayName() const
{
    return tr("General");
}

QIcon VLGeneralSettingsInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("GeneralSettings"));
}

QIcon VLGeneralSettingsInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("GeneralSettingsBullet"));
}

void VLGeneralSettingsInfoViewController::pathClicked(const QString &path)
{
    VLWorkspace::revealFile(path);
}

void VLGeneralSettingsInfoViewController::selectedFeedDidChange()
{
    updateFields();
}
