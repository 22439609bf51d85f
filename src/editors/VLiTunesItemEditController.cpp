/*
 * Builds the podcast rows and the text area of the item editor and moves values between their
 * widgets and the item's podcast attributes. Text, duration and artwork fields are bound through
 * m_attributesController, which refresh() and commitEditing() both call first. Pop-ups, check
 * boxes and the keywords field write straight to the attributes when they change, while the
 * summary waits in its own view until commitEditing() stores it. The selected text index ties
 * together the switcher buttons, the stacked pages, the counter and a user default. Artwork chosen
 * from a menu, a drop or the open panel goes through setImageURL().
 */
#include "VLiTunesItemEditController.h"

#include "VLEditorFieldView.h"
#include "VLItemEditController.h"
#include "VLItemObjectController.h"
#include "VLiTunesItemEditRules.h"

#include "controls/VLAutoCompleteField.h"
#include "controls/VLFileDropTextField.h"
#include "controls/VLOpenPanel.h"
#include "controls/VLTextView.h"
#include "controls/VLTokenField.h"
#include "editing/ui/VLHTMLTextView.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLStringHTMLMarkup.h"
#include "platform/VLAddressBook.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLiTunesImageUpload.h"
#include "publishing/ui/VLUploadSettingsPanel.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

const QString VLiTunesItemEditController::SelectedTextViewKey = QStringLiteral("VLiTunesSelectedTextView");

namespace {

// A plain row: the title, then the controls side by side.
QWidget *makePodcastPlainRow(const QString &title, const QList<QWidget *> &controls)
{
    // The row starts hidden and without a parent; the caller hands it to addItemView(). The
    // controls get stretch 1 and the title none, so the three duration fields, for example, share
    // the spare width between them.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 2, 20, 2);
    layout->addWidget(new QLabel(title));
    for (QWidget *control : controls)
        layout->addWidget(control, 1);
    row->hide();
    return row;
}

VLAutoCompleteField *makePodcastField(const QString &key, VLAutoCompleteFieldDelegate *delegate)
{
    // completionsForField() compares this key as text, so the author key must stay the same there
    // and in makeRows().
    auto *field = new VLAutoCompleteField;
    field->setAutoCompleteKey(key);
    field->setCompletionDelegate(delegate);
    return field;
}

std::shared_ptr<VLiTunesItemAttributes> podcastAttributes(const VLFeedItem &item)
{
    // Callers test the result for null before using it. The item is const here but the attributes
    // it points to are not, so setters can be called through the result.
    return item.iTunesAttributes();
}

} // namespace

VLiTunesItemEditController::VLiTunesItemEditController(std::shared_ptr<VLFeedItem> item,
                                                       VLItemEditController &itemEditController)
    : VLItemEditViewController(std::move(item), itemEditController)
{
    // The controller gets a function instead of the item itself, so it can ask for the current
    // item() each time. It must exist before makeRows(), which binds the fields to it.
    m_attributesController = new VLItemObjectController([this] { return this->item(); }, this);
    makeRows();
    makeTextArea();
    // Added, removed or edited items can change the feed's keywords. Dropping the cached list
    // makes tokenFieldCompletionsForSubstring() gather them again when it is next asked.
    m_observers.append(VLNotificationCenter::defaultCenter().addObserver(
        VLFeedItemsDidChangeNotification, nullptr, [this](const VLNotification &) { m_keywords.reset(); }));
    // Undo and redo can change the attributes behind the widgets, so the shown values are read
    // again. The ids are kept because the callbacks hold a bare this and must be removed before
    // the pane goes.
    for (const QString *name : {&VLUndoManagerDidUndoChangeNotification, &VLUndoManagerDidRedoChangeNotification})
        m_observers.append(VLNotificationCenter::defaultCenter().addObserver(
            *name, nullptr, [this](const VLNotification &) { refresh(); }));
    setSelectedTextIndex(VLiTunesItemEditRules::selectedTextIndexForStoredValue(
        VLUserDefaults::standardUserDefaults().integerForKey(SelectedTextViewKey)));
    refresh();
}

VLiTunesItemEditController::~VLiTunesItemEditController()
{
    for (const quint64 observer : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(observer);
    // The editor's description view goes back where it came from.
    if (m_descriptionTextView && m_descriptionHome) {
        // The view is only borrowed. It has to leave the text area before the delete below, which
        // destroys the area's child widgets with it. Both pointers are QPointers, so a view or a
        // home that is already gone is skipped.
        m_descriptionTextView->setParent(m_descriptionHome);
        if (m_descriptionHome->layout())
            m_descriptionHome->layout()->addWidget(m_descriptionTextView);
    }
    // makeTextArea() creates the area without a parent, so the pane deletes it. If a later parent
    // has already destroyed it, the QPointer is null and the delete does nothing.
    delete m_textView.data();
}

// --- Rows

void VLiTunesItemEditController::makeRows()
{
    // Ties a text field to one getter and one setter. The lambdas passed in capture nothing and so
    // convert to plain function pointers, which the bindings copy and can use after makeRows() has
    // returned. The attributes are looked up at each call: missing ones read as empty text, and a
    // write to them is dropped.
    const auto bindText = [this](VLAutoCompleteField *field, QString (*get)(const VLiTunesItemAttributes &),
                                 void (*set)(VLiTunesItemAttributes &, const QString &)) {
        m_attributesController->bindText(
            field, [get](const VLFeedItem &edited) { return podcastAttributes(edited) ? get(*podcastAttributes(edited)) : QString(); },
            [set](VLFeedItem &edited, const QString &text) {
                if (podcastAttributes(edited))
                    set(*podcastAttributes(edited), text);
            });
    };

    auto *typePopUp = new QComboBox;
    typePopUp->addItems({tr("Full"), tr("Trailer"), tr("Bonus")});
    // The menu position is the stored number, so choosing Bonus stores 2 and the order of the
    // entries must not change. QComboBox emits activated for the user's choice but not for the
    // setCurrentIndex() in refresh(), so showing a type does not write it back.
    connect(typePopUp, &QComboBox::activated, this, [this](int index) {
        if (const std::shared_ptr<VLFeedItem> edited = item(); edited && podcastAttributes(*edited))
            podcastAttributes(*edited)->setEpisodeType(quint64(index));
    });
    typePopUp->setObjectName(QStringLiteral("episodeType"));
    addItemView(QStringLiteral("iTunesType"), VLEditorFieldView::itemRow(tr("Episode Type:"), typePopUp, nullptr));

    VLAutoCompleteField *titleField = makePodcastField(QStringLiteral("iTunesAttributes.title"), this);
    bindText(titleField, [](const VLiTunesItemAttributes &a) { return a.title(); },
             [](VLiTunesItemAttributes &a, const QString &text) { a.setTitle(text); });
    addItemView(QStringLiteral("iTunesTitle"), VLEditorFieldView::itemRow(tr("Episode Title:"), titleField, nullptr));

    VLAutoCompleteField *authorField = makePodcastField(QStringLiteral("iTunesAttributes.author"), this);
    bindText(authorField, [](const VLiTunesItemAttributes &a) { return a.author(); },
             [](VLiTunesItemAttributes &a, const QString &text) { a.setAuthor(text); });
    addItemView(QStringLiteral("iTunesAuthor"), makePodcastPlainRow(tr("Author:"), {authorField}));

    QList<QWidget *> durationFields;
    using DurationPart = quint64 (VLiTunesDuration::*)() const;
    using DurationSetter = void (VLiTunesDuration::*)(quint64);
    // Pairs the getter and setter of each part, so one loop can make the hours, minutes and
    // seconds fields. The order here is their order in the row.
    const std::pair<DurationPart, DurationSetter> parts[] = {{&VLiTunesDuration::hours, &VLiTunesDuration::setHours},
                                                             {&VLiTunesDuration::minutes, &VLiTunesDuration::setMinutes},
                                                             {&VLiTunesDuration::seconds, &VLiTunesDuration::setSeconds}};
    for (const auto &[get, set] : parts) {
        auto *field = new QLineEdit;
        m_attributesController->bindText(
            field,
            [get](const VLFeedItem &edited) {
                const auto attributes = podcastAttributes(edited);
                // An item without a duration shows three empty fields, not zeros.
                return attributes && attributes->duration() ? QString::number(((*attributes->duration()).*get)()) : QString();
            },
            [set](VLFeedItem &edited, const QString &text) {
                const auto attributes = podcastAttributes(edited);
                // An empty field must not create a duration for an item that has none. Typing 5 as
                // the minutes of such an item first creates the duration below and then calls
                // setMinutes(5). Once a duration exists, clearing a field writes 0, since
                // toULongLong() returns 0 for text that is not a number.
                if (!attributes || (text.isEmpty() && !attributes->duration()))
                    return;
                if (!attributes->duration())
                    attributes->setDuration(std::make_shared<VLiTunesDuration>());
                ((*attributes->duration()).*set)(text.trimmed().toULongLong());
            });
        durationFields.append(field);
    }
    addItemView(QStringLiteral("iTunesDuration"), makePodcastPlainRow(tr("Duration:"), durationFields));

    m_keywordsField = new VLTokenField;
    m_keywordsField->setDelegate(this);
    // The tokens are stored as one string: "news" and "tech" become "news, tech". refresh() splits
    // it again at the commas with keywordsOfLists().
    connect(m_keywordsField, &VLTokenField::objectValueChanged, this, [this] {
        if (const std::shared_ptr<VLFeedItem> edited = item(); edited && podcastAttributes(*edited))
            podcastAttributes(*edited)->setKeywords(m_keywordsField->tokenTitles().join(QStringLiteral(", ")));
    });
    addItemView(QStringLiteral("iTunesKeywords"), makePodcastPlainRow(tr("Keywords:"), {m_keywordsField}));

    m_artworkField = new VLFileDropTextField;
    m_artworkField->setAutoCompleteKey(QStringLiteral("iTunesAttributes.imageURL"));
    m_artworkField->setFileDropDelegate(this);
    m_attributesController->bindURL(
        m_artworkField,
        [](const VLFeedItem &edited) { return podcastAttributes(edited) ? podcastAttributes(edited)->storedImageURL() : QUrl(); },
        [](VLFeedItem &edited, const QUrl &url) {
            if (podcastAttributes(edited))
                podcastAttributes(edited)->setImageURL(url);
        });
    addItemView(QStringLiteral("iTunesImageURL"), VLEditorFieldView::itemRow(tr("Artwork:"), m_artworkField, nullptr));

    VLAutoCompleteField *subtitleField = makePodcastField(QStringLiteral("iTunesAttributes.subtitle"), this);
    bindText(subtitleField, [](const VLiTunesItemAttributes &a) { return a.subtitle(); },
             [](VLiTunesItemAttributes &a, const QString &text) { a.setSubtitle(text); });
    addItemView(QStringLiteral("iTunesSubtitle"), VLEditorFieldView::itemRow(tr("Subtitle:"), subtitleField, nullptr));

    auto *advisory = new QComboBox;
    advisory->setObjectName(QStringLiteral("explicitFlag"));
    advisory->addItems({tr("Not Set"), tr("Explicit"), tr("Clean")});
    // The menu position is stored as the flag: 0 for Not Set, 1 for Explicit and 2 for Clean.
    // Reordering the entries would change what is written.
    connect(advisory, &QComboBox::activated, this, [this](int index) {
        if (const std::shared_ptr<VLFeedItem> edited = item(); edited && podcastAttributes(*edited))
            podcastAttributes(*edited)->setExplicitFlag(index);
    });
    auto *block = new QCheckBox(tr("Block this episode from appearing in podcast directories"));
    connect(block, &QCheckBox::toggled, this, [this](bool on) {
        if (const std::shared_ptr<VLFeedItem> edited = item(); edited && podcastAttributes(*edited))
            podcastAttributes(*edited)->setBlockFlag(on);
    });
    auto *captioned = new QCheckBox(tr("The episode has closed captions"));
    connect(captioned, &QCheckBox::toggled, this, [this](bool on) {
        if (const std::shared_ptr<VLFeedItem> edited = item(); edited && podcastAttributes(*edited))
            podcastAttributes(*edited)->setIsCloseCaptioned(on);
    });
    const std::pair<const char *, std::pair<QString, QWidget *>> marks[] = {
        {"iTunesAdvisory", {tr("Advisory:"), advisory}},
        {"iTunesBlock", {tr("Block:"), block}},
        {"iTunesCaptioned", {tr("Captions:"), captioned}}};
    for (const auto &[identifier, row] : marks) {
        VLEditorFieldView *fieldRow = VLEditorFieldView::itemRow(row.first, row.second, nullptr);
        fieldRow->setViewOffset(-3);
        addItemView(QLatin1String(identifier), fieldRow);
    }

    auto *switcher = new QWidget;
    auto *switcherLayout = new QHBoxLayout(switcher);
    switcherLayout->setContentsMargins(20, 2, 20, 2);
    // The group is a child of the switcher so that setSelectedTextIndex() can reach it with
    // findChild(). Its button ids, 0 and 1, double as the text index and the page number in
    // m_textBox. A QButtonGroup is exclusive by default, so checking one button unchecks the
    // other.
    auto *buttons = new QButtonGroup(switcher);
    const QString titles[] = {tr("Description"), tr("Episode Summary")};
    for (int index = 0; index < 2; ++index) {
        auto *button = new QPushButton(titles[index]);
        button->setCheckable(true);
        buttons->addButton(button, index);
        switcherLayout->addWidget(button);
    }
    switcherLayout->addStretch();
    // idClicked comes from clicks and not from setChecked(), so setSelectedTextIndex() can check a
    // button without being called again.
    connect(buttons, &QButtonGroup::idClicked, this, [this](int index) { setSelectedTextIndex(index); });
    switcher->setObjectName(QStringLiteral("textSwitcher"));
    switcher->hide();
    addItemView(QStringLiteral("iTunesTextSwitcher"), switcher);
}

void VLiTunesItemEditController::makeTextArea()
{
    m_textView = new QWidget;
    auto *layout = new QVBoxLayout(m_textView);
    layout->setContentsMargins(0, 0, 0, 0);
    m_textBox = new QStackedWidget;
    // This page stays blank until adoptDescriptionView() puts the editor's own description view
    // into it.
    m_descriptionView = new QWidget;
    auto *descriptionLayout = new QVBoxLayout(m_descriptionView);
    descriptionLayout->setContentsMargins(0, 0, 0, 0);
    m_summaryTextView = new VLTextView;
    m_summaryTextView->setPlaceholderText(tr("Episode Summary"));
    m_summaryTextView->setTextContainerInset(QSize(10, 15));
    m_summaryTextView->setFrameShape(QFrame::NoFrame);
    m_summaryTextView->setUndoManager(undoManager());
    // Typing moves the counter but does not touch the item; the text reaches the attributes in
    // commitEditing().
    connect(m_summaryTextView, &VLTextView::plainTextChanged, this, [this] { updateStatus(); });
    // The filter lets eventFilter() see Shift-Tab before the text view handles the key itself.
    m_summaryTextView->installEventFilter(this);
    // The order of these two calls fixes the page numbers: 0 is the description and 1 the summary,
    // as setSelectedTextIndex() expects.
    m_textBox->addWidget(m_descriptionView);
    m_textBox->addWidget(m_summaryTextView);
    layout->addWidget(m_textBox, 1);
    m_textLengthField = new QLabel;
    m_textLengthField->setTextFormat(Qt::PlainText);
    m_textLengthField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_textLengthField);
}

void VLiTunesItemEditController::adoptDescriptionView(VLHTMLTextView *descriptionView)
{
    // Adopting the same view twice would record m_descriptionView as its home, and the destructor
    // would then put the view back into the area it is about to delete.
    if (!descriptionView || descriptionView == m_descriptionTextView)
        return;
    m_descriptionTextView = descriptionView;
    // The parent has to be read before addWidget(), which gives the view a new one.
    m_descriptionHome = descriptionView->parentWidget();
    m_descriptionView->layout()->addWidget(descriptionView);
}

void VLiTunesItemEditController::refresh()
{
    m_attributesController->refresh();
    const std::shared_ptr<VLFeedItem> edited = item();
    const auto attributes = edited ? podcastAttributes(*edited) : nullptr;
    // Without attributes the bound fields have been refreshed, but the type, summary, keywords and
    // counter keep what they showed before.
    if (!attributes)
        return;
    if (auto *typePopUp = itemViewForIdentifier(QStringLiteral("iTunesType"))->findChild<QComboBox *>())
        typePopUp->setCurrentIndex(int(attributes->episodeType()));
    const QString summary = attributes->summary();
    // A matching text is left alone, so a refresh does not needlessly replace the view's contents.
    // A different one gives way to the stored summary, including typing that was not committed.
    // Signals are blocked during the change, which is why updateStatus() is called at the end.
    if (m_summaryTextView->toPlainText() != summary) {
        const QSignalBlocker blocker(m_summaryTextView);
        m_summaryTextView->setPlainText(summary);
    }
    QVariantList keywords;
    // The stored string is split, trimmed and rid of repeats, so "news, tech, news" shows as two
    // tokens.
    for (const QString &keyword : VLiTunesItemEditRules::keywordsOfLists({attributes->keywords()}))
        keywords.append(keyword);
    // Without the blocker, a change signal from setObjectValue() would reach the handler made in
    // makeRows() and write the keywords back, altering the item just by showing it.
    const QSignalBlocker blocker(m_keywordsField);
    m_keywordsField->setObjectValue(keywords);
    updateStatus();
}

// --- The text area

bool VLiTunesItemEditController::eventFilter(QObject *watched, QEvent *event)
{
    // Shift-Tab leaves the summary for the control before it.
    if (watched == m_summaryTextView && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backtab) {
        // Walks back past widgets that are hidden or do not take focus by Tab. The focus chain is
        // a ring, so if nothing else qualifies the walk ends at the summary view itself and the
        // focus stays there.
        QWidget *previous = m_summaryTextView->previousInFocusChain();
        while (previous != m_summaryTextView && (!(previous->focusPolicy() & Qt::TabFocus) || !previous->isVisible()))
            previous = previous->previousInFocusChain();
        previous->setFocus(Qt::BacktabFocusReason);
        // Reports the key as handled, so the text view does not act on it as well.
        return true;
    }
    return VLItemEditViewController::eventFilter(watched, event);
}

void VLiTunesItemEditController::setSelectedTextIndex(int index)
{
    // Values other than 1 become 0, so the index is a valid page number and button id from here
    // on, even if the stored default was something else.
    index = VLiTunesItemEditRules::selectedTextIndexForStoredValue(index);
    commitEditing();
    m_selectedTextIndex = index;
    m_showingSummary = index == 1;
    m_textBox->setCurrentIndex(index);
    // This is null while the description is chosen and no description view has been adopted yet.
    QWidget *shown = m_showingSummary ? static_cast<QWidget *>(m_summaryTextView) : m_descriptionTextView.data();
    // Focus moves only in a loaded, visible window, so restoring the stored choice while the
    // editor is being set up does not take it. The loaded test comes first because window() is
    // used after it.
    if (shown && itemEditController().isWindowLoaded() && itemEditController().window()->isVisible())
        shown->setFocus();
    if (auto *buttons = itemViewForIdentifier(QStringLiteral("iTunesTextSwitcher"))->findChild<QButtonGroup *>())
        buttons->button(index)->setChecked(true);
    // The format pop-up is hidden with the summary, which is kept as plain text. The editor may
    // not have one, hence the test.
    if (QComboBox *formatPopUp = itemEditController().formatPopUp())
        formatPopUp->setVisible(!m_showingSummary);
    updateStatus();
    // Stored on each switch, so the next pane made opens with the same text; the constructor reads
    // this value.
    VLUserDefaults::standardUserDefaults().setObject(index, SelectedTextViewKey);
}

void VLiTunesItemEditController::updateStatus()
{
    // The count comes from the view, not the attributes, so it follows typing that has not been
    // committed. An empty status clears the label while the description shows.
    m_textStatus = m_showingSummary ? VLiTunesItemEditRules::summaryStatus(m_summaryTextView->toPlainText()) : QString();
    m_textLengthField->setText(m_textStatus);
}

bool VLiTunesItemEditController::commitEditing()
{
    // If a bound field cannot be committed, the method stops here and the summary is not written
    // either.
    if (!m_attributesController->commitEditing())
        return false;
    const std::shared_ptr<VLFeedItem> edited = item();
    // The setter is called only for a changed text, so committing an untouched summary leaves the
    // item alone.
    if (edited && podcastAttributes(*edited) && podcastAttributes(*edited)->summary() != m_summaryTextView->toPlainText())
        podcastAttributes(*edited)->setSummary(m_summaryTextView->toPlainText());
    return true;
}

void VLiTunesItemEditController::insertTextFromDescription(QObject *)
{
    const std::shared_ptr<VLFeedItem> edited = item();
    // The text goes into the summary view, so the command does nothing while the description
    // shows; validateAction() applies the same condition.
    if (!edited || !m_showingSummary)
        return;
    // The description view may hold text the item does not have yet, so it is committed before
    // descriptionText() is read. The markup is then removed because the summary is plain text.
    itemEditController().commitDescriptionTextToItem();
    const QString text = VLString::stringByRemovingHTMLMarkup(edited->descriptionText()).trimmed();
    VLUndoManager *undo = undoManager();
    // The insertion and the commit share one undo group, so whatever they register is undone as a
    // single named step. Each path from here must reach endUndoGrouping().
    undo->beginUndoGrouping();
    m_summaryTextView->endTypingBurst();
    m_summaryTextView->insertPlainText(text);
    m_summaryTextView->endTypingBurst();
    commitEditing();
    undo->setActionName(tr("Insert Description"));
    undo->endUndoGrouping();
}

void VLiTunesItemEditController::insertTextFromSummary(QObject *)
{
    const std::shared_ptr<VLFeedItem> edited = item();
    if (!edited || m_showingSummary || !m_descriptionTextView || !podcastAttributes(*edited))
        return;
    VLUndoManager *undo = undoManager();
    undo->beginUndoGrouping();
    m_descriptionTextView->endTypingBurst();
    // The stored summary is read here, not the view: setSelectedTextIndex() runs commitEditing()
    // before it switches to the description.
    m_descriptionTextView->insertPlainText(podcastAttributes(*edited)->summary());
    m_descriptionTextView->endTypingBurst();
    // Committed inside the group, so that the change to the item belongs to the same undo step as
    // the inserted text.
    itemEditController().commitDescriptionTextToItem();
    undo->setActionName(tr("Insert Episode Summary"));
    undo->endUndoGrouping();
}

// --- Artwork

QUrl VLiTunesItemEditController::feedITunesImageURL() const
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    // An empty URL stands for no image in this method and the two below. validateAction() turns
    // the menu command off for it, and completionsForField() leaves it out.
    return itemFeed && itemFeed->iTunesAttributes() ? itemFeed->iTunesAttributes()->onlineImageURL() : QUrl();
}

QUrl VLiTunesItemEditController::feedImageURL() const
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    return itemFeed && itemFeed->image() ? itemFeed->image()->url() : QUrl();
}

QUrl VLiTunesItemEditController::mediaThumbnailURL() const
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    const std::shared_ptr<VLFeedItem> edited = item();
    // A thumbnail the item carries is ignored unless its feed uses the media extension.
    if (!itemFeed || !itemFeed->useMediaExtension() || !edited || !edited->mediaAttributes())
        return {};
    return edited->mediaAttributes()->thumbnailURL();
}

void VLiTunesItemEditController::setImageURL(const QUrl &url)
{
    const std::shared_ptr<VLFeedItem> edited = item();
    if (!edited || !podcastAttributes(*edited))
        return;
    podcastAttributes(*edited)->setImageURL(url);
    // The URL was set behind the bound artwork field, which shows it only after this refresh.
    m_attributesController->refresh();
}

void VLiTunesItemEditController::insertFeedITunesImageURLIntoArtwork(QObject *)
{
    // An empty URL would be passed on as it is; here and in the next two commands it is
    // validateAction() that checks for an image first.
    setImageURL(feedITunesImageURL());
}

void VLiTunesItemEditController::insertFeedImageURLIntoArtwork(QObject *)
{
    setImageURL(feedImageURL());
}

void VLiTunesItemEditController::insertMediaThumbnailURLIntoArtwork(QObject *)
{
    setImageURL(mediaThumbnailURL());
}

void VLiTunesItemEditController::uploadImageForArtwork(QObject *)
{
    VLOpenPanel::Request request;
    request.window = parentWindow();
    request.imagesOnly = true;
    request.startFolder = VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("VLLastImageDirectory"));
    // The pane may be gone by the time a file is chosen, so the callback holds a QPointer and not
    // this. An empty path means there is no file to use, and both the artwork and the remembered
    // folder stay as they are.
    VLOpenPanel::chooseFile(request, [pane = QPointer<VLiTunesItemEditController>(this)](const QString &path) {
        if (!pane || path.isEmpty())
            return;
        // Keeps the folder, not the file, as the start folder for the next time the panel opens.
        VLUserDefaults::standardUserDefaults().setObject(QFileInfo(path).absolutePath(),
                                                         QStringLiteral("VLLastImageDirectory"));
        pane->setImageURL(QUrl::fromLocalFile(path));
    });
}

void VLiTunesItemEditController::editUploadSettingsForArtwork(QObject *)
{
    const std::shared_ptr<VLFeedItem> edited = item();
    // There are settings to edit only once the attributes have an image upload; otherwise the
    // command quietly does nothing.
    if (!edited || !podcastAttributes(*edited) || !podcastAttributes(*edited)->imageUpload())
        return;
    QWidget *window = parentWindow();
    // The panel is made on first use and then reused. The window is passed as its parent and may
    // destroy it, in which case the QPointer turns null and the next call makes a new one.
    if (!m_uploadSettingsPanel)
        m_uploadSettingsPanel = new VLUploadSettingsPanel(window);
    m_uploadSettingsPanel->showSheetForUpload(
        podcastAttributes(*edited)->imageUpload(), {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")},
        window, [pane = QPointer<VLiTunesItemEditController>(this)](int code) {
            // Only code 1 applies the settings; with other codes the item keeps its upload
            // unchanged. Both the pane and the panel can have been destroyed while the sheet was
            // open.
            if (!pane || code != 1 || !pane->m_uploadSettingsPanel)
                return;
            // The item is asked for again because the sheet closes later, and the one it was
            // opened for is not held.
            const std::shared_ptr<VLFeedItem> target = pane->item();
            const auto upload = std::dynamic_pointer_cast<VLiTunesImageUpload>(pane->m_uploadSettingsPanel->fileUpload());
            if (target && podcastAttributes(*target))
                podcastAttributes(*target)->setImageUpload(upload);
            pane->m_attributesController->refresh();
        });
}

std::optional<bool> VLiTunesItemEditController::fileDropFieldShouldAcceptFiles(VLFileDropTextField *,
                                                                             const QStringList &paths)
{
    return VLiTunesItemEditRules::acceptsArtworkFiles(paths);
}

bool VLiTunesItemEditController::fileDropFieldDidAcceptFiles(VLFileDropTextField *, const QStringList &paths)
{
    if (!VLiTunesItemEditRules::acceptsArtworkFiles(paths))
        return false;
    // Several images can be dropped together, but the first becomes the artwork. The check above
    // also refuses an empty list, so first() has an element to return.
    setImageURL(QUrl::fromLocalFile(paths.first()));
    return true;
}

// --- Menus and completion

bool VLiTunesItemEditController::validateMenuItem(QAction *menuItem) const
{
    // An action without the property gives an empty name, which validateAction() lets through. The
    // names it compares are those of the slots.
    return validateAction(menuItem->property("VLMenuAction").toByteArray());
}

bool VLiTunesItemEditController::validateAction(const QByteArray &action) const
{
    const std::shared_ptr<VLFeedItem> edited = item();
    if (action == "insertTextFromDescription")
        return m_showingSummary && edited && !edited->descriptionText().isEmpty();
    if (action == "insertTextFromSummary")
        return !m_showingSummary && edited && podcastAttributes(*edited) &&
               !podcastAttributes(*edited)->summary().isEmpty();
    if (action == "insertFeedITunesImageURLIntoArtwork")
        return !feedITunesImageURL().isEmpty();
    if (action == "insertFeedImageURLIntoArtwork")
        return !feedImageURL().isEmpty();
    if (action == "insertMediaThumbnailURLIntoArtwork")
        return !mediaThumbnailURL().isEmpty();
    // Commands not named above stay enabled, among them uploading an image and editing the upload
    // settings.
    return true;
}

bool VLiTunesItemEditController::fieldShouldAutoComplete(VLAutoCompleteField *field)
{
    return itemEditController().fieldShouldAutoComplete(field);
}

QStringList VLiTunesItemEditController::completionsForField(VLAutoCompleteField *field)
{
    // The editor's values for the key come first. Names from the address book are added for the
    // author, and the addresses of the feed's and item's existing images for the artwork.
    QStringList completions = itemEditController().possibleValuesForFieldWithKey(field->autoCompleteKey());
    if (field->autoCompleteKey() == QLatin1String("iTunesAttributes.author"))
        completions += VLAddressBook::sharedAddressBook().namesMatchingPartialString(field->text());
    if (field->autoCompleteKey() == QLatin1String("iTunesAttributes.imageURL")) {
        for (const QUrl &url : {feedITunesImageURL(), feedImageURL(), mediaThumbnailURL()}) {
            if (!url.isEmpty())
                completions.append(url.toString());
        }
    }
    return completions;
}

QStringList VLiTunesItemEditController::tokenFieldCompletionsForSubstring(VLTokenField *tokenField,
                                                                         const QString &substring)
{
    // The optional tells "not gathered yet" from "no keywords": a feed without keywords caches an
    // empty list and is not searched again until its items change.
    if (!m_keywords) {
        QStringList lists;
        if (const std::shared_ptr<VLFeed> itemFeed = feed()) {
            // The feed's own keywords go in before those of its items, and keywordsOfLists() keeps
            // the first occurrence, so they lead the completions.
            if (itemFeed->iTunesAttributes())
                lists.append(itemFeed->iTunesAttributes()->keywords());
            for (const std::shared_ptr<VLFeedItem> &feedItem : itemFeed->items()) {
                if (feedItem->iTunesAttributes())
                    lists.append(feedItem->iTunesAttributes()->keywords());
            }
        }
        m_keywords = VLiTunesItemEditRules::keywordsOfLists(lists);
    }
    return VLiTunesItemEditRules::keywordCompletions(*m_keywords, substring, tokenField->tokenTitles());
}
