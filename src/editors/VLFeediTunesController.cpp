/*
 * Keeps a set of lazily made form controls in step with the selected feed's podcast attributes, in
 * both directions. Values reach the controls through updateFields, which refreshes every control
 * made so far, and return through commitField or the controls' own signals, which look up the
 * current attributes each time instead of holding on to them. A new feed, an undo and a redo all
 * lead to that same full refresh. Controls can be asked for before or after a feed is selected,
 * because each maker ends with a refresh.
 */
#include "VLFeediTunesController.h"

#include "controls/VLUploadImageView.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesOwner.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"

#include "platform/VLAddressBook.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

namespace {

// The last return serves "owner.email" and any key without a test above it, so a new key needs its
// own test both here and in setPodcastFieldValue.
QString podcastFieldValue(const VLiTunesChannelAttributes &attributes, const QString &key)
{
    if (key == QStringLiteral("author"))
        return attributes.author();
    if (key == QStringLiteral("subtitle"))
        return attributes.subtitle();
    if (key == QStringLiteral("summary"))
        return attributes.summary();
    if (key == QStringLiteral("keywords"))
        return attributes.keywords();
    if (key == QStringLiteral("storeNewFeedURL"))
        return attributes.storeNewFeedURL().toString();
    if (key == QStringLiteral("owner.name"))
        return attributes.owner()->name();
    return attributes.owner()->email();
}

// Must know the same keys as podcastFieldValue, because commitField compares what that one returns
// with the text it passes here. Spaces around the new feed address are dropped before QUrl parses
// it; the other texts are stored as typed.
void setPodcastFieldValue(VLiTunesChannelAttributes &attributes, const QString &key, const QString &value)
{
    if (key == QStringLiteral("author"))
        attributes.setAuthor(value);
    else if (key == QStringLiteral("subtitle"))
        attributes.setSubtitle(value);
    else if (key == QStringLiteral("summary"))
        attributes.setSummary(value);
    else if (key == QStringLiteral("keywords"))
        attributes.setKeywords(value);
    else if (key == QStringLiteral("storeNewFeedURL"))
        attributes.setStoreNewFeedURL(QUrl(value.trimmed()));
    else if (key == QStringLiteral("owner.name"))
        attributes.owner()->setName(value);
    else
        attributes.owner()->setEmail(value);
}

} // namespace

VLFeediTunesController::VLFeediTunesController(QObject *parent) : QObject(parent)
{
    auto &center = VLNotificationCenter::defaultCenter();
    // Registered without a particular object, so podcastTypeDidChange has to check for itself that
    // the change belongs to the selected feed.
    m_observers << center.addObserver(VLiTunesChannelAttributesPodcastTypeDidChangeNotification, nullptr,
                                      [this](const VLNotification &note) { podcastTypeDidChange(note); });
    // An undo or redo step may have touched any of the values, so everything is read again rather
    // than a single field.
    const auto refresh = [this](const VLNotification &) { updateFields(); };
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    m_observers << center.addObserver(VLUndoManagerDidUndoChangeNotification, undoManager, refresh)
                << center.addObserver(VLUndoManagerDidRedoChangeNotification, undoManager, refresh);
    // Turning the podcast extension on or off changes the item template; the well follows it.
    m_observers << center.addObserver(VLItemTemplateDidChangeNotification, nullptr,
                                      [this](const VLNotification &) { updateArtworkView(); });
}

// The registered callbacks capture this, so each registration has to end here. The attributes are
// held weakly and may already be gone, in which case there is nothing to remove.
VLFeediTunesController::~VLFeediTunesController()
{
    for (const auto token : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    if (const auto observed = m_observedAttributes.lock())
        observed->removeChangeObserver(m_attributesObserver);
    // The pane owns the well, which can outlive this controller and would then call a destroyed
    // delegate.
    if (m_artworkView)
        m_artworkView->setDelegate(nullptr);
}

// The feed is stored first because both calls below read m_selectedFeed. Text typed but not yet
// committed is overwritten by updateFields, so commitEditing has to run earlier if that text is to
// be kept.
void VLFeediTunesController::setSelectedFeed(const std::shared_ptr<VLFeed> &feed)
{
    m_selectedFeed = feed;
    observeAttributes();
    updateFields();
}

// There is one field per key: a second request returns the widget made by the first. The field has
// no parent until the pane places it, and m_fields holds a plain pointer to it.
QLineEdit *VLFeediTunesController::makeField(const QString &key)
{
    if (QLineEdit *field = m_fields.value(key))
        return field;
    auto *field = new QLineEdit;
    field->setObjectName(key);
    m_fields.insert(key, field);
    // The controller is the model's parent, so the model stays valid for as long as the textEdited
    // connection below can use it.
    auto *model = new QStringListModel(this);
    m_completions.insert(key, model);
    auto *completer = new QCompleter(model, field);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    field->setCompleter(completer);
    connect(field, &QLineEdit::editingFinished, this, [this, key] { commitField(key); });
    // textEdited comes from typing only, not from setText, so filling the field in updateFields
    // doesn't query the address book.
    connect(field, &QLineEdit::textEdited, this, [model, key](const QString &text) {
        const bool autoComplete =
            VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("VLAutoCompleteFields"));
        // The setting is read at every keystroke and so takes effect at once; the empty list also
        // clears suggestions left from before it was turned off.
        model->setStringList(autoComplete ? completionsForField(key, text) : QStringList());
    });
    updateFields();
    return field;
}

QLineEdit *VLFeediTunesController::authorField()
{
    return makeField(QStringLiteral("author"));
}

QLineEdit *VLFeediTunesController::ownerNameField()
{
    return makeField(QStringLiteral("owner.name"));
}

QLineEdit *VLFeediTunesController::ownerEmailField()
{
    return makeField(QStringLiteral("owner.email"));
}

QLineEdit *VLFeediTunesController::fieldForKey(const QString &key)
{
    return makeField(key);
}

QComboBox *VLFeediTunesController::explicitPopUp()
{
    if (m_explicitPopUp)
        return m_explicitPopUp;
    m_explicitPopUp = new QComboBox;
    // In flag order: not specified, explicit, clean.
    m_explicitPopUp->addItems({tr("Not Specified"), tr("Explicit"), tr("Clean")});
    // activated reports a user's choice only, so the setCurrentIndex call in updateFields isn't
    // written back as an edit. The row is stored as the flag itself: choosing "Clean" passes 2.
    connect(m_explicitPopUp, &QComboBox::activated, this, [this](int flag) {
        if (const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr)
            attributes->setExplicitFlag(flag);
    });
    updateFields();
    return m_explicitPopUp;
}

// The box is taken by reference so that the new widget lands in the caller's own member, where the
// next call finds it. The setter is a member pointer, which lets one handler serve both flags.
QCheckBox *VLFeediTunesController::makeFlagBox(QPointer<QCheckBox> &box, const QString &title,
                                               void (VLiTunesChannelAttributes::*setter)(bool))
{
    if (box)
        return box;
    box = new QCheckBox(title);
    // clicked, unlike toggled, stays silent when updateFields calls setChecked, so showing a value
    // never sets it.
    connect(box, &QCheckBox::clicked, this, [this, setter](bool on) {
        if (const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr)
            (attributes.get()->*setter)(on);
    });
    updateFields();
    return box;
}

QCheckBox *VLFeediTunesController::blockBox()
{
    return makeFlagBox(m_blockBox, tr("Hide this podcast from the directory"),
                       &VLiTunesAttributes::setBlockFlag);
}

QCheckBox *VLFeediTunesController::completeBox()
{
    return makeFlagBox(m_completeBox, tr("No more episodes will follow"),
                       &VLiTunesChannelAttributes::setComplete);
}

QComboBox *VLFeediTunesController::typePopUp()
{
    if (m_typePopUp)
        return m_typePopUp;
    m_typePopUp = new QComboBox;
    // The row number doubles as the podcast type: updateFields shows the type as a row and
    // chooseEpisodeType stores the row as the type. The entries can't be reordered on their own.
    m_typePopUp->addItems({tr("Episodic"), tr("Serial")});
    connect(m_typePopUp, &QComboBox::activated, this, &VLFeediTunesController::chooseEpisodeType);
    updateFields();
    return m_typePopUp;
}

// Without a feed or its attributes the controls are disabled and emptied: blank text, first row,
// no check mark. Controls that haven't been made yet are skipped.
void VLFeediTunesController::updateFields()
{
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        it.value()->setEnabled(attributes != nullptr);
        it.value()->setText(attributes ? podcastFieldValue(*attributes, it.key()) : QString());
    }
    if (m_typePopUp) {
        m_typePopUp->setEnabled(attributes != nullptr);
        m_typePopUp->setCurrentIndex(attributes ? int(attributes->podcastType()) : 0);
    }
    if (m_explicitPopUp) {
        m_explicitPopUp->setEnabled(attributes != nullptr);
        m_explicitPopUp->setCurrentIndex(attributes ? int(attributes->explicitFlag()) : 0);
    }
    for (const auto &[box, on] : {std::pair{m_blockBox.data(), attributes && attributes->blockFlag()},
                                  std::pair{m_completeBox.data(), attributes && attributes->complete()}}) {
        if (box) {
            box->setEnabled(attributes != nullptr);
            box->setChecked(on);
        }
    }
    updateArtworkView();
}

// editingFinished also arrives when a field merely loses the focus. Tabbing through an author
// field that still reads "Ann" therefore compares equal and sets nothing.
void VLFeediTunesController::commitField(const QString &key)
{
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    QLineEdit *field = m_fields.value(key);
    if (attributes && field && podcastFieldValue(*attributes, key) != field->text())
        setPodcastFieldValue(*attributes, key, field->text());
}

// Catches text in a field that still has the focus and hasn't sent editingFinished, for example
// just before a save.
bool VLFeediTunesController::commitEditing()
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        commitField(it.key());
    return true;
}

QStringList VLFeediTunesController::completionsForField(const QString &key, const QString &text)
{
    const VLAddressBook &addressBook = VLAddressBook::sharedAddressBook();
    if (key == QStringLiteral("author") || key == QStringLiteral("owner.name"))
        return addressBook.namesMatchingPartialString(text);
    if (key == QStringLiteral("owner.email"))
        return addressBook.emailAddressesMatchingPartialString(text);
    return {};
}

void VLFeediTunesController::chooseEpisodeType()
{
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    if (!attributes || !m_typePopUp)
        return;
    const qint64 type = m_typePopUp->currentIndex();
    // Choosing the current type again stops here, so an item template picked by other means isn't
    // replaced.
    if (type == attributes->podcastType())
        return;
    attributes->setPodcastType(type);
    const auto &library = VLLibraryManager::sharedManager().library();
    const QString identifier = type == VLiTunesChannelAttributes::SerialPodcastType
                                   ? VLiTunesPodcastSerialTemplate
                                   : VLiTunesPodcastingTemplate;
    // Without a library or a matching template the new type stands and the feed keeps its present
    // item template.
    if (const auto itemTemplate = library ? library->templateWithIdentifier(identifier) : nullptr)
        m_selectedFeed->feedAttributes()->setItemTemplate(itemTemplate);
}

// Changes in other feeds' attributes are ignored by comparing addresses. Setting the row from here
// doesn't emit activated, so it can't run chooseEpisodeType again.
void VLFeediTunesController::podcastTypeDidChange(const VLNotification &notification)
{
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    if (m_typePopUp && attributes && notification.object == attributes.get())
        m_typePopUp->setCurrentIndex(int(attributes->podcastType()));
}
