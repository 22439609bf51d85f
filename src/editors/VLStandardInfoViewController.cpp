/*
 * Builds the pane for a feed's standard channel elements and carries values between its widgets
 * and the selected feed. Each text field is known by a string key that finds both its widget in
 * m_fields and its reader and writer in standardFieldAccess(), so updateFields() and commitField()
 * serve them all alike; the other controls write to the feed from their own handlers. Selecting or
 * loading a feed, undo and redo all lead to updateFields(), which replaces the text on screen, so
 * typed text must be committed before then to be kept.
 */
#include "VLStandardInfoViewController.h"

#include "VLCategoryArrayController.h"
#include "VLStylesheetsArrayController.h"
#include "controls/VLDisclosureItemView.h"
#include "controls/VLErrorButton.h"
#include "controls/VLStandardInfoErrorController.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedLanguage.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAddressBook.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringListModel>

namespace {

// The user default that switches address completion on; it is read at each edit, so a change takes
// effect with the next keystroke.
const QString StandardPaneAutoCompleteKey = QStringLiteral("VLAutoCompleteFields");

// How each text field reads its value from the feed and writes it back.
struct StandardFieldAccess
{
    // Both functions take the feed by reference, so callers check that a feed is selected before
    // calling them.
    std::function<QString(const VLFeed &)> read;
    std::function<void(VLFeed &, const QString &)> write;
};

// Each key given to addField() needs an entry here. For an unknown key, value() returns an access
// with empty functions, and calling one throws std::bad_function_call.
const QHash<QString, StandardFieldAccess> &standardFieldAccess()
{
    static const QHash<QString, StandardFieldAccess> table{
        {QStringLiteral("title"),
         {[](const VLFeed &f) { return f.title(); }, [](VLFeed &f, const QString &v) { f.setTitle(v); }}},
        {QStringLiteral("link"),
         {[](const VLFeed &f) { return f.link().toString(); },
          [](VLFeed &f, const QString &v) { f.setLink(QUrl(v)); }}},
        {QStringLiteral("descriptionText"),
         {[](const VLFeed &f) { return f.descriptionText(); },
          [](VLFeed &f, const QString &v) { f.setDescriptionText(v); }}},
        {QStringLiteral("copyright"),
         {[](const VLFeed &f) { return f.copyright(); },
          [](VLFeed &f, const QString &v) { f.setCopyright(v); }}},
        {QStringLiteral("managingEditor"),
         {[](const VLFeed &f) { return f.managingEditor(); },
          [](VLFeed &f, const QString &v) { f.setManagingEditor(v); }}},
        {QStringLiteral("webMaster"),
         {[](const VLFeed &f) { return f.webMaster(); },
          [](VLFeed &f, const QString &v) { f.setWebMaster(v); }}},
        {QStringLiteral("docs"),
         {[](const VLFeed &f) { return f.docs(); }, [](VLFeed &f, const QString &v) { f.setDocs(v); }}},
        {QStringLiteral("image.url"),
         {[](const VLFeed &f) { return f.image()->url().toString(); },
          [](VLFeed &f, const QString &v) { f.image()->setUrl(QUrl(v)); }}},
        {QStringLiteral("image.title"),
         {[](const VLFeed &f) { return f.image()->title(); },
          [](VLFeed &f, const QString &v) { f.image()->setTitle(v); }}},
        {QStringLiteral("image.link"),
         {[](const VLFeed &f) { return f.image()->link().toString(); },
          [](VLFeed &f, const QString &v) { f.image()->setLink(QUrl(v)); }}},
        {QStringLiteral("image.width"),
         {[](const VLFeed &f) {
              // A width of 0 means unset and shows as an empty field. The writer mirrors this, as
              // toLongLong() turns empty text into 0: 88 shows as "88", and clearing the field
              // stores 0. The height and the cloud port work the same way.
              return f.image()->width() ? QString::number(f.image()->width()) : QString();
          },
          [](VLFeed &f, const QString &v) { f.image()->setWidth(v.toLongLong()); }}},
        {QStringLiteral("image.height"),
         {[](const VLFeed &f) {
              return f.image()->height() ? QString::number(f.image()->height()) : QString();
          },
          [](VLFeed &f, const QString &v) { f.image()->setHeight(v.toLongLong()); }}},
        {QStringLiteral("cloud.domain"),
         {[](const VLFeed &f) { return f.cloud()->domain(); },
          [](VLFeed &f, const QString &v) { f.cloud()->setDomain(v); }}},
        {QStringLiteral("cloud.port"),
         {[](const VLFeed &f) { return f.cloud()->port() ? QString::number(f.cloud()->port()) : QString(); },
          [](VLFeed &f, const QString &v) { f.cloud()->setPort(v.toLongLong()); }}},
        {QStringLiteral("cloud.path"),
         {[](const VLFeed &f) { return f.cloud()->path(); },
          [](VLFeed &f, const QString &v) { f.cloud()->setPath(v); }}},
        {QStringLiteral("cloud.registerProcedure"),
         {[](const VLFeed &f) { return f.cloud()->registerProcedure(); },
          [](VLFeed &f, const QString &v) { f.cloud()->setRegisterProcedure(v); }}},
        {QStringLiteral("cloud.protocol"),
         {[](const VLFeed &f) { return f.cloud()->protocol(); },
          [](VLFeed &f, const QString &v) { f.cloud()->setProtocol(v); }}},
    };
    return table;
}

} // namespace

VLStandardInfoViewController::VLStandardInfoViewController(QWidget *parent) : VLFeedInfoViewController(parent)
{
    // Has to exist before the sections are made, because addField() hands its error buttons to it.
    m_errorController = new VLStandardInfoErrorController(this);
    addSection(tr("Overview"), QStringLiteral("channel"), makeChannelView(), 100)->setCanBeHidden(false);
    addSection(tr("Image"), QStringLiteral("image"), makeImageView(), 100);
    addSection(tr("Categories"), QStringLiteral("categories"), makeCategoriesView(), 100);
    addSection(tr("Skip Days & Hours"), QStringLiteral("skip"), makeSkipView(), 100);
    addSection(tr("Cloud"), QStringLiteral("cloud"), makeCloudView(), 100);
    addSection(tr("Stylesheets"), QStringLiteral("stylesheet"), makeStylesheetsView(), 100);
    finishSections(QStringLiteral("standardFeed"));
    auto &center = VLNotificationCenter::defaultCenter();
    // A null sender means the load of any feed is reported; feedDidLoad() picks out the selected
    // one.
    m_observers << center.addObserver(VLFeedDidLoadNotification, nullptr,
                                      [this](const VLNotification &note) { feedDidLoad(note); });
    // Undo and redo change the fields' values behind them.
    const auto refresh = [this](const VLNotification &) { updateFields(); };
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    m_observers << center.addObserver(VLUndoManagerDidUndoChangeNotification, undoManager, refresh)
                << center.addObserver(VLUndoManagerDidRedoChangeNotification, undoManager, refresh);
    updateFields();
}

VLStandardInfoViewController::~VLStandardInfoViewController()
{
    // The callbacks capture this pane, so they must be gone before it is.
    for (const auto token : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    // The undo manager may already be gone at shutdown, hence the test. Actions still aimed at
    // this pane are dropped so that a later undo does not reach a deleted object.
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->removeAllActionsWithTarget(this);
}

QString VLStandardInfoViewController::displayName() const
{
    return tr("Standard RSS");
}

QIcon VLStandardInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("StandardRSS"));
}

QIcon VLStandardInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("StandardRSSBullet"));
}

VLValidationErrors VLStandardInfoViewController::subviewErrors() const
{
    return selectedFeed() ? selectedFeed()->channelErrors() : VLValidationErrors();
}

bool VLStandardInfoViewController::commitEditing()
{
    // Text fields are stored first and cannot refuse. The two tables can: a false from the
    // categories ends the check before the stylesheets are asked, and a table without a controller
    // counts as committed.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        commitField(it.key());
    return (!m_categoriesArrayController || m_categoriesArrayController->commitEditing()) &&
           (!m_stylesheetsArrayController || m_stylesheetsArrayController->commitEditing());
}

QLineEdit *VLStandardInfoViewController::addField(QFormLayout *form, const QString &label, const QString &key,
                                                  const QString &errorOutlet)
{
    auto *field = new QLineEdit;
    field->setObjectName(key);
    m_fields.insert(key, field);
    // Sent on Return or when the focus leaves, so a value is stored once per edit instead of at
    // each key press.
    connect(field, &QLineEdit::editingFinished, this, [this, key] { commitField(key); });
    if (errorOutlet.isEmpty()) {
        form->addRow(label, field);
        return field;
    }
    auto *row = new QHBoxLayout;
    row->addWidget(field);
    auto *errorButton = new VLErrorButton;
    row->addWidget(errorButton);
    // The outlet name ties this button to the error controller, which then decides what the
    // button's click shows.
    m_errorController->setButton(errorOutlet, errorButton);
    connect(errorButton, &VLErrorButton::clicked, m_errorController,
            [this, errorButton] { m_errorController->showError(errorButton); });
    form->addRow(label, row);
    return field;
}

QWidget *VLStandardInfoViewController::makeChannelView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    addField(form, tr("Title:"), QStringLiteral("title"), QStringLiteral("titleButton"));
    addField(form, tr("Link:"), QStringLiteral("link"), QStringLiteral("linkButton"));
    addField(form, tr("Description:"), QStringLiteral("descriptionText"),
             QStringLiteral("descriptionButton"));
    m_languagePopUp = new QComboBox;
    // This first entry carries no code, so choosing it looks up an empty one; updateFields() also
    // falls back to it for a code the list lacks.
    m_languagePopUp->addItem(tr("None"));
    for (const auto &language : VLFeedLanguage::allLanguages())
        m_languagePopUp->addItem(language->name(), language->code());
    connect(m_languagePopUp, &QComboBox::activated, this, [this](int index) {
        if (const auto feed = selectedFeed())
            feed->setLanguage(VLFeedLanguage::languageWithCode(m_languagePopUp->itemData(index).toString()));
    });
    form->addRow(tr("Language:"), m_languagePopUp);
    addField(form, tr("Copyright:"), QStringLiteral("copyright"));
    // The two address fields differ from the rest in having a completer. Its model is kept under
    // the field's key so that updateCompletions() can refill it.
    for (const auto &[label, key, outlet] :
         {std::tuple{tr("Managing Editor:"), QStringLiteral("managingEditor"),
                     QStringLiteral("managingEditorButton")},
          std::tuple{tr("Web Master:"), QStringLiteral("webMaster"), QStringLiteral("webmasterButton")}}) {
        QLineEdit *field = addField(form, label, key, outlet);
        auto *model = new QStringListModel(this);
        m_completions.insert(key, model);
        auto *completer = new QCompleter(model, field);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        field->setCompleter(completer);
        // textEdited is sent for typing and not for setText(), so loading a feed does not search
        // the address book. The key is copied because the loop's tuple is gone when the handler
        // runs.
        connect(field, &QLineEdit::textEdited, this, [this, key = key] { updateCompletions(key); });
    }
    addField(form, tr("Docs:"), QStringLiteral("docs"));
    m_ttlField = new QSpinBox;
    m_ttlField->setRange(0, 1000000);
    // Shown in place of the range's minimum, so a stored 0 reads as "None".
    m_ttlField->setSpecialValueText(tr("None"));
    connect(m_ttlField, &QSpinBox::editingFinished, this, [this] {
        // The signal also comes when the focus leaves an untouched box; the comparison avoids
        // setting the same value again.
        if (const auto feed = selectedFeed(); feed && feed->ttl() != m_ttlField->value())
            feed->setTtl(m_ttlField->value());
    });
    form->addRow(tr("Time to Live:"), m_ttlField);
    m_autoUpdatePubDateBox = new QCheckBox(tr("Update the publication date automatically"));
    m_autoUpdateLastBuildDateBox = new QCheckBox(tr("Update the last build date automatically"));
    connect(m_autoUpdatePubDateBox, &QCheckBox::clicked, this, [this](bool checked) {
        if (const auto feed = selectedFeed()) {
            feed->feedAttributes()->setAutoUpdatePubDate(checked);
            // Must follow the setter above, since it reads the new setting back from the feed's
            // attributes.
            chooseAutoUpdatePubDate();
        }
    });
    connect(m_autoUpdateLastBuildDateBox, &QCheckBox::clicked, this, [this](bool checked) {
        if (const auto feed = selectedFeed()) {
            feed->feedAttributes()->setAutoUpdateLastBuildDate(checked);
            chooseAutoUpdateLastBuildDate();
        }
    });
    form->addRow(QString(), m_autoUpdatePubDateBox);
    form->addRow(QString(), m_autoUpdateLastBuildDateBox);
    return view;
}

QWidget *VLStandardInfoViewController::makeCloudView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    addField(form, tr("Domain:"), QStringLiteral("cloud.domain"), QStringLiteral("cloudDomainButton"));
    addField(form, tr("Port:"), QStringLiteral("cloud.port"), QStringLiteral("cloudPortButton"));
    addField(form, tr("Path:"), QStringLiteral("cloud.path"), QStringLiteral("cloudPathButton"));
    addField(form, tr("Procedure:"), QStringLiteral("cloud.registerProcedure"),
             QStringLiteral("cloudProcedureButton"));
    addField(form, tr("Protocol:"), QStringLiteral("cloud.protocol"), QStringLiteral("cloudProtocolButton"));
    return view;
}

void VLStandardInfoViewController::selectedFeedDidChange()
{
    const auto feed = selectedFeed();
    // Passes a function instead of a list, so the errors come from whichever feed is selected when
    // it is called.
    m_errorController->setContent([this] { return subviewErrors(); });
    m_errorController->refreshAfterValidationOfFeed(feed);
    updateCategoriesTable();
    updateStylesheetsTable();
    updateFields();
    // A feed that is not loaded yet gets its skip hours and days from feedDidLoad() later.
    if (feed && feed->isLoaded())
        updateSkipHoursAndDays();
}

void VLStandardInfoViewController::updateFields()
{
    const auto feed = selectedFeed();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        it.value()->setEnabled(feed != nullptr);
        // With no feed the fields are emptied and the reader is not called, as it needs a real
        // feed.
        it.value()->setText(feed ? standardFieldAccess().value(it.key()).read(*feed) : QString());
    }
    setEnabled(feed != nullptr);
    const QString code = feed && feed->language() ? feed->language()->code() : QString();
    // findData() returns -1 for a code that is not listed; max() turns that into 0, the "None"
    // entry.
    m_languagePopUp->setCurrentIndex(std::max(0, m_languagePopUp->findData(code)));
    m_ttlField->setValue(feed ? int(feed->ttl()) : 0);
    m_autoUpdatePubDateBox->setChecked(feed && feed->feedAttributes()->autoUpdatePubDate());
    m_autoUpdateLastBuildDateBox->setChecked(feed && feed->feedAttributes()->autoUpdateLastBuildDate());
    updateImageWell();
    invalidateSearchTerms();
}

void VLStandardInfoViewController::commitField(const QString &key)
{
    const auto feed = selectedFeed();
    QLineEdit *field = m_fields.value(key);
    if (!feed || !field)
        return;
    const StandardFieldAccess access = standardFieldAccess().value(key);
    // commitEditing() runs through all the fields and editingFinished also comes without a change,
    // so equal text stops here and the feed's setter is left alone.
    if (access.read(*feed) == field->text())
        return;
    access.write(*feed, field->text());
    // The image well depends on the address, so the other image fields do not refresh it.
    if (key == QStringLiteral("image.url"))
        updateImageWell();
}

QStringList VLStandardInfoViewController::completionsForField(const QString &key, const QString &text) const
{
    QStringList completions = VLAddressBook::sharedAddressBook().emailAddressesMatchingPartialString(text);
    const auto feed = selectedFeed();
    if (!feed)
        return completions;
    // Offers the feed's other contact too, as one person often fills both roles. It is added
    // without comparing it to the typed text; the completer does the prefix matching, ignoring
    // case.
    if (key == QStringLiteral("webMaster") && !feed->managingEditor().isEmpty())
        completions.append(feed->managingEditor());
    else if (key == QStringLiteral("managingEditor") && !feed->webMaster().isEmpty())
        completions.append(feed->webMaster());
    return completions;
}

void VLStandardInfoViewController::updateCompletions(const QString &key)
{
    // The key must be one that makeChannelView() gave a completer; the model is used without a
    // null test.
    QStringListModel *model = m_completions.value(key);
    if (!VLUserDefaults::standardUserDefaults().boolForKey(StandardPaneAutoCompleteKey)) {
        // Empties the list so that completions from before the option was switched off do not
        // linger.
        model->setStringList({});
        return;
    }
    model->setStringList(completionsForField(key, m_fields.value(key)->text()));
}

void VLStandardInfoViewController::chooseAutoUpdatePubDate()
{
    const auto feed = selectedFeed();
    // Switching the automatic date off leaves the feed with a fixed date: a valid one is kept, and
    // a missing one is set to the present time in UTC. With the setting on, nothing happens here.
    if (feed && !feed->feedAttributes()->autoUpdatePubDate() && !feed->pubDate().isValid())
        feed->setPubDate(QDateTime::currentDateTimeUtc());
}

void VLStandardInfoViewController::chooseAutoUpdateLastBuildDate()
{
    const auto feed = selectedFeed();
    // The same rule as for the publication date, applied on its own, so either date can be
    // automatic while the other is fixed.
    if (feed && !feed->feedAttributes()->autoUpdateLastBuildDate() && !feed->lastBuildDate().isValid())
        feed->setLastBuildDate(QDateTime::currentDateTimeUtc());
}

void VLStandardInfoViewController::feedDidLoad(const VLNotification &notification)
{
    // Compares object identity, so the loading of feeds in the background leaves the pane, and any
    // text being typed, untouched.
    if (selectedFeed() && notification.object == selectedFeed().get()) {
        updateFields();
        // Supplies what selectedFeedDidChange() left out if the feed was selected before it had
        // loaded.
        updateSkipHoursAndDays();
    }
}
