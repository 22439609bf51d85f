/*
 * Builds the item editor's appcast rows and keeps them in step with the item. Rows bound through
 * m_enclosureController edit the item's enclosure and are enabled only while that is a
 * VLSparkleItemEnclosure; the others edit the item's Sparkle attributes through
 * attributesController(). An enclosure observer calls updateSparkleEnclosure, which renews the
 * cached pointer that validation and signing test. Signing runs from a menu command through
 * signFile on a worker and returns to signingDidEnd on the main queue, one at a time. Release
 * notes go from a chosen or dropped file through two sheets to a link stored in the item.
 */
#include "VLSparkleItemEditController.h"

#include "VLDescriptionUpload.h"
#include "VLEditorFieldView.h"
#include "VLEnclosureEditController.h"
#include "VLItemEditController.h"
#include "VLItemObjectController.h"
#include "VLSparkleItemEditRules.h"

#include "controls/VLActionTextField.h"
#include "controls/VLAutoCompleteField.h"
#include "controls/VLFileDropTextField.h"
#include "controls/VLOpenPanel.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLSparkleSettings.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLAlert.h"
#include "platform/VLMainQueue.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLFileUpload.h"
#include "publishing/ui/VLFileUploadSettingsPanel.h"
#include "publishing/ui/VLUploadProgressPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QSysInfo>

#include <thread>

namespace {

// Holds the folder of the last release notes file picked, apart from the folder that the signing
// commands remember.
const QString LastReleaseNotesDirectoryKey = QStringLiteral("VLLastReleaseNotesDirectory");

// Gives null both for an item without an enclosure and for one whose enclosure is of another kind.
// The item keeps ownership, so the pointer is for immediate use and must not be stored.
VLSparkleItemEnclosure *appcastEnclosureOf(const VLFeedItem &item)
{
    return dynamic_cast<VLSparkleItemEnclosure *>(item.enclosure().get());
}

// The row of a field bound to the appcast enclosure: "" while the item has none.
void bindAppcastEnclosureText(VLItemObjectController *controller, VLAutoCompleteField *field,
                              const QString &(VLSparkleItemEnclosure::*get)() const,
                              void (VLSparkleItemEnclosure::*set)(const QString &))
{
    // Both closures look the enclosure up again on each call instead of capturing it, because the
    // item may be given another enclosure after the row is bound. Without an appcast enclosure the
    // getter yields an empty string and the setter drops the text.
    controller->bindText(
        field,
        [get](const VLFeedItem &edited) {
            const VLSparkleItemEnclosure *enclosure = appcastEnclosureOf(edited);
            return enclosure ? (enclosure->*get)() : QString();
        },
        [set](VLFeedItem &edited, const QString &text) {
            if (VLSparkleItemEnclosure *enclosure = appcastEnclosureOf(edited))
                (enclosure->*set)(text);
        });
}

} // namespace

// The order matters: makeRows binds fields to m_enclosureController, so that must exist first, and
// observeItem enables and fills the rows, so it comes last. The controller asks for the item
// through a closure and therefore follows a later setItem without being rebound.
VLSparkleItemEditController::VLSparkleItemEditController(std::shared_ptr<VLFeedItem> item,
                                                         VLItemEditController &itemEditController)
    : VLItemEditViewController(std::move(item), itemEditController)
{
    m_enclosureController = new VLItemObjectController([this] { return this->item(); }, this);
    makeRows();
    observeItem();
}

// The observer's closure captures this and the item can outlive the pane, so it has to be taken
// off here.
VLSparkleItemEditController::~VLSparkleItemEditController()
{
    if (m_observedItem)
        m_observedItem->removeEnclosureObserver(m_enclosureObserver);
}

// --- Rows

void VLSparkleItemEditController::makeRows()
{
    // Fields made here also enter m_fields, the list that fieldForKey searches. The key serves
    // both that search and the choice of completions in completionsForField.
    const auto makeField = [this](const QString &key, const QString &placeholder) {
        auto *field = new VLAutoCompleteField;
        field->setAutoCompleteKey(key);
        field->setCompletionDelegate(this);
        field->setPlaceholderText(placeholder);
        m_fields.append(field);
        return field;
    };
    const auto addRow = [this](const QString &identifier, const QString &title, QWidget *control) {
        addItemView(identifier, VLEditorFieldView::itemRow(title, control, nullptr));
    };

    // These three rows differ only in their texts and accessors, so a table drives them.
    // QT_TR_NOOP merely marks a title for translation; the lookup happens through tr() in the loop
    // below.
    const struct
    {
        const char *identifier;
        const char *title;
        const char *key;
        const char *placeholder;
        const QString &(VLSparkleItemEnclosure::*get)() const;
        void (VLSparkleItemEnclosure::*set)(const QString &);
    } enclosureRows[] = {
        {"SparkleVersion", QT_TR_NOOP("Version:"), "enclosure.version", "1010", &VLSparkleItemEnclosure::version,
         &VLSparkleItemEnclosure::setVersion},
        {"SparkleShortVersion", QT_TR_NOOP("Short Version:"), "enclosure.shortVersionString", "1.1",
         &VLSparkleItemEnclosure::shortVersionString, &VLSparkleItemEnclosure::setShortVersionString},
        {"SparkleDeltaFrom", QT_TR_NOOP("Delta From:"), "enclosure.deltaFrom", "1.0", &VLSparkleItemEnclosure::deltaFrom,
         &VLSparkleItemEnclosure::setDeltaFrom},
    };
    for (const auto &row : enclosureRows) {
        VLAutoCompleteField *field = makeField(QLatin1String(row.key), QLatin1String(row.placeholder));
        bindAppcastEnclosureText(m_enclosureController, field, row.get, row.set);
        // Membership in m_enclosureControls is what lets updateSparkleEnclosure disable the row
        // when there is no appcast enclosure; a new row bound to the enclosure has to be added
        // here as well.
        m_enclosureControls.append(field);
        addRow(QLatin1String(row.identifier), tr(row.title), field);
    }

    // The placeholder is derived from the version of the system the editor is running on. The
    // value itself belongs to the item's Sparkle attributes, so this row stays out of
    // m_enclosureControls and can be edited before any enclosure exists.
    VLAutoCompleteField *systemField =
        makeField(QStringLiteral("sparkleAttributes.minimumSystemVersion"),
                  VLSparkleItemEditRules::systemVersionPlaceholder(QSysInfo::productVersion()));
    attributesController()->bindText(
        systemField, [](const VLFeedItem &edited) { return edited.sparkleAttributes()->minimumSystemVersion(); },
        [](VLFeedItem &edited, const QString &text) { edited.sparkleAttributes()->setMinimumSystemVersion(text); });
    addRow(QStringLiteral("SparkleSystemVersion"), tr("Minimum System:"), systemField);

    // Unlike the minimum system above, this value is stored on the enclosure, so the row is
    // enabled and disabled along with the version rows.
    VLAutoCompleteField *systemNameField = makeField(QStringLiteral("enclosure.operatingSystem"), QString());
    bindAppcastEnclosureText(m_enclosureController, systemNameField, &VLSparkleItemEnclosure::operatingSystem,
                             &VLSparkleItemEnclosure::setOperatingSystem);
    m_enclosureControls.append(systemNameField);
    addRow(QStringLiteral("SparkleOS"), tr("Operating System:"), systemNameField);

    m_releaseNotesField = new VLFileDropTextField;
    m_releaseNotesField->setAutoCompleteKey(QStringLiteral("sparkleAttributes.releaseNotesLink"));
    m_releaseNotesField->setCompletionDelegate(this);
    m_releaseNotesField->setFileDropDelegate(this);
    m_fields.append(m_releaseNotesField);
    // Bound as a URL rather than as text, since the attribute holds a QUrl. A finished upload
    // writes the same attribute directly and then refreshes this binding.
    attributesController()->bindURL(
        m_releaseNotesField, [](const VLFeedItem &edited) { return edited.sparkleAttributes()->releaseNotesLink(); },
        [](VLFeedItem &edited, const QUrl &link) { edited.sparkleAttributes()->setReleaseNotesLink(link); });
    auto *releaseNotesMenu = new QMenu(m_releaseNotesField);
    QAction *upload = releaseNotesMenu->addAction(tr("Upload Release Notes…"), this,
                                                  [this] { chooseReleaseNotesFileToUpload(); });
    // The property carries the command's name, which validateMenuItem reads back to decide whether
    // the command is allowed.
    upload->setProperty("VLMenuAction", QByteArrayLiteral("chooseReleaseNotesFileToUpload"));
    m_releaseNotesField->setMenu(releaseNotesMenu);
    addRow(QStringLiteral("SparkleReleaseNotes"), tr("Release Notes:"), m_releaseNotesField);

    // The signature fields are bound to the enclosure but are not entered in m_fields, so
    // fieldForKey does not find them.
    m_edDSASignatureField = new VLActionTextField;
    bindAppcastEnclosureText(m_enclosureController, m_edDSASignatureField, &VLSparkleItemEnclosure::edDSASignature,
                             &VLSparkleItemEnclosure::setEdDSASignature);
    m_edDSASignatureField->setMenu(makeSignatureMenu(Signature::EdDSA));
    m_enclosureControls.append(m_edDSASignatureField);
    addRow(QStringLiteral("SparkleEdDSASignature"), tr("EdDSA Signature:"), m_edDSASignatureField);

    m_DSASignatureField = new VLActionTextField;
    bindAppcastEnclosureText(m_enclosureController, m_DSASignatureField, &VLSparkleItemEnclosure::DSASignature,
                             &VLSparkleItemEnclosure::setDSASignature);
    m_DSASignatureField->setMenu(makeSignatureMenu(Signature::DSA));
    m_enclosureControls.append(m_DSASignatureField);
    addRow(QStringLiteral("SparkleSignature"), tr("DSA Signature:"), m_DSASignatureField);

    m_criticalUpdateBox = new QCheckBox(tr("Critical update"));
    attributesController()->bindCheckBox(
        m_criticalUpdateBox, [](const VLFeedItem &edited) { return edited.sparkleAttributes()->isCriticalUpdate(); },
        [](VLFeedItem &edited, bool critical) { edited.sparkleAttributes()->setIsCriticalUpdate(critical); });
    addRow(QStringLiteral("SparkleCriticalUpdate"), QString(), m_criticalUpdateBox);

    // Validation runs just before a menu opens, because its answer depends on things that change
    // without notice to the pane, such as whether the upload's file is still on disk.
    for (QMenu *menu : {releaseNotesMenu, m_edDSASignatureField->menu(), m_DSASignatureField->menu()})
        connect(menu, &QMenu::aboutToShow, this, &VLSparkleItemEditController::updateValidation);
    // This fills the rows bound to the item's attributes. The enclosure rows are filled
    // afterwards, when the constructor calls observeItem.
    attributesController()->refresh();
}

// Each command is known by the name of the method it runs. The same name is stored for validation
// and passed to invokeMethod, so it must match a method that Qt's meta-object system can invoke
// with one QObject pointer; a misspelt name fails only at run time.
QMenu *VLSparkleItemEditController::makeSignatureMenu(Signature kind)
{
    auto *menu = new QMenu;
    const bool dsa = kind == Signature::DSA;
    const std::pair<QString, QByteArray> commands[] = {
        {tr("Sign File…"), dsa ? QByteArrayLiteral("generateDSASignatureForFile") : QByteArrayLiteral("generateEdDSASignatureForFile")},
        {tr("Sign Enclosure Upload"), dsa ? QByteArrayLiteral("generateDSASignatureForEnclosureUpload")
                                          : QByteArrayLiteral("generateEdDSASignatureForEnclosureUpload")},
    };
    for (const auto &[title, action] : commands) {
        QAction *command = menu->addAction(title);
        command->setProperty("VLMenuAction", action);
        // The init-capture copies the name into the closure: a structured binding cannot be
        // captured directly before C++20, and the local array is gone by the time the command is
        // triggered.
        connect(command, &QAction::triggered, this,
                [this, action = action] { QMetaObject::invokeMethod(this, action.constData(), Q_ARG(QObject *, nullptr)); });
        m_menuActions.append(command);
    }
    // Owned with the field it belongs to.
    connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
    return menu;
}

void VLSparkleItemEditController::updateValidation()
{
    for (QAction *command : std::as_const(m_menuActions))
        command->setEnabled(validateMenuItem(command));
}

// --- The item and its enclosure

void VLSparkleItemEditController::setItem(const std::shared_ptr<VLFeedItem> &item)
{
    // The base class must take the new item first, since observeItem reads it through item().
    VLItemEditViewController::setItem(item);
    observeItem();
}

// Moves the enclosure observer from the old item to the new one. The token in m_enclosureObserver
// belongs to the item that issued it, so it is handed back to that item before being overwritten.
// Setting the same item again leaves the registration alone but still brings the rows up to date.
void VLSparkleItemEditController::observeItem()
{
    if (m_observedItem != item()) {
        if (m_observedItem)
            m_observedItem->removeEnclosureObserver(m_enclosureObserver);
        m_observedItem = item();
        if (m_observedItem)
            m_enclosureObserver = m_observedItem->addEnclosureObserver([this] { updateSparkleEnclosure(); });
    }
    updateSparkleEnclosure();
}

// Runs when the item is set and whenever the observed item reports an enclosure change. The cast
// gives null for a missing enclosure or one of another kind, which disables the enclosure rows;
// the refresh then shows them empty.
void VLSparkleItemEditController::updateSparkleEnclosure()
{
    const std::shared_ptr<VLFeedItem> edited = item();
    m_sparkleEnclosure = edited ? std::dynamic_pointer_cast<VLSparkleItemEnclosure>(edited->enclosure()) : nullptr;
    for (QWidget *control : std::as_const(m_enclosureControls))
        control->setEnabled(m_sparkleEnclosure != nullptr);
    m_enclosureController->refresh();
}

// The base class knows nothing of m_enclosureController, which this class creates, so its rows
// need their own refresh.
void VLSparkleItemEditController::refresh()
{
    VLItemEditViewController::refresh();
    m_enclosureController->refresh();
}

// Enclosure edits are committed first. If they are refused, the base class is not asked, so its
// pending edits stay uncommitted until the next attempt.
bool VLSparkleItemEditController::commitEditing()
{
    return m_enclosureController->commitEditing() && VLItemEditViewController::commitEditing();
}

VLAutoCompleteField *VLSparkleItemEditController::fieldForKey(const QString &completionKey) const
{
    for (VLAutoCompleteField *field : m_fields) {
        if (field->autoCompleteKey() == completionKey)
            return field;
    }
    return nullptr;
}

// --- Commands

QString VLSparkleItemEditController::enclosureUploadFile() const
{
    // An empty result covers every reason for having nothing to sign: no item, no attributes, no
    // pending upload, no local file name, or a file that has since disappeared. Callers need to
    // test only for emptiness.
    const std::shared_ptr<VLFeedItem> edited = item();
    const std::shared_ptr<VLEnclosureUpload> upload =
        edited && edited->itemAttributes() ? edited->itemAttributes()->enclosureUpload() : nullptr;
    if (!upload)
        return {};
    const QString path = upload->localFilename();
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

bool VLSparkleItemEditController::validateMenuItem(QAction *menuItem) const
{
    return validateAction(menuItem->property("VLMenuAction").toByteArray());
}

bool VLSparkleItemEditController::validateAction(const QByteArray &action) const
{
    // Signing commands are recognised by their "generate" prefix, which any new signing method
    // must keep. They are refused while a signature is being made or without an appcast enclosure;
    // other commands go straight to the rules.
    const bool signingAction = action.startsWith("generate");
    if (signingAction && (m_signing || !m_sparkleEnclosure))
        return false;
    VLSparkleItemEditRules::SigningState state;
    const std::shared_ptr<VLFeed> itemFeed = feed();
    // A missing feed or missing Sparkle settings counts as having no private key file.
    state.privateDSAKeyFileExists = itemFeed && itemFeed->feedAttributes()->sparkleSettings() &&
                                    itemFeed->feedAttributes()->sparkleSettings()->privateDSAKeyFileExists();
    state.enclosureUploadFileExists = !enclosureUploadFile().isEmpty();
    return VLSparkleItemEditRules::validateAction(action, state);
}

void VLSparkleItemEditController::generateDSASignatureForFile(QObject *)
{
    chooseFileToSign(Signature::DSA);
}

void VLSparkleItemEditController::generateEdDSASignatureForFile(QObject *)
{
    chooseFileToSign(Signature::EdDSA);
}

void VLSparkleItemEditController::generateDSASignatureForEnclosureUpload(QObject *)
{
    // The file is looked up again here because it may have vanished between the menu's validation
    // and the click; in that case the command does nothing.
    if (const QString path = enclosureUploadFile(); !path.isEmpty())
        signFile(path, Signature::DSA);
}

void VLSparkleItemEditController::generateEdDSASignatureForEnclosureUpload(QObject *)
{
    if (const QString path = enclosureUploadFile(); !path.isEmpty())
        signFile(path, Signature::EdDSA);
}

void VLSparkleItemEditController::chooseFileToSign(Signature kind)
{
    if (m_signing || !m_sparkleEnclosure)
        return;
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    VLOpenPanel::Request request;
    request.window = parentWindow();
    request.prompt = tr("Choose");
    request.startFolder = defaults.stringForKey(VLEnclosureEditController::LastEnclosureDirectoryKey);
    // The pane may be destroyed while the panel is open, so the callback holds a QPointer and
    // tests it. An empty path means that no file was chosen, and the remembered folder is then
    // left as it was.
    VLOpenPanel::chooseFile(request, [pane = QPointer<VLSparkleItemEditController>(this), kind](const QString &path) {
        if (!pane || path.isEmpty())
            return;
        VLUserDefaults::standardUserDefaults().setObject(QFileInfo(path).absolutePath(),
                                                         VLEnclosureEditController::LastEnclosureDirectoryKey);
        // signFile repeats the checks made above, since the enclosure can change while the panel
        // is open.
        pane->signFile(path, kind);
    });
}

// Signing reads the whole file, so it runs on a worker; the signature goes into the enclosure it was made
// for, and only while the pane still shows it.
void VLSparkleItemEditController::signFile(const QString &path, Signature kind)
{
    if (m_signing || !m_sparkleEnclosure)
        return;
    // One flag serves both kinds, so a running DSA signature also holds back an EdDSA one. It is
    // cleared only in signingDidEnd.
    m_signing = true;
    // The key path is read before the thread starts, so the worker gets plain copies and does not
    // touch the enclosure's fields. The EdDSA generator takes no key path, hence the empty string.
    const QString keyFile = kind == Signature::DSA ? m_sparkleEnclosure->privateDSAKeyFilePath() : QString();
    VLActionTextField *field = kind == Signature::DSA ? m_DSASignatureField : m_edDSASignatureField;
    field->setPlaceholderText(tr("Signing…"));
    // The captured shared pointer keeps the enclosure alive until the result arrives. Its address
    // therefore cannot be reused by a new enclosure, and the identity test in signingDidEnd stays
    // reliable.
    std::thread([pane = QPointer<VLSparkleItemEditController>(this), path, keyFile, kind,
                 signedEnclosure = m_sparkleEnclosure] {
        VLError error;
        const QString signature = kind == Signature::DSA
                                      ? VLSparkleItemEnclosure::generateDSASignatureForFile(path, keyFile)
                                      : VLSparkleItemEnclosure::generateEdDSASignatureForFile(path, &error);
        // The pane is tested on the main queue and not on the worker, where it could be destroyed
        // right after the test. The thread is detached, so closing the pane does not wait for it.
        VLMainQueue::post([pane, kind, signature, error, signedEnclosure] {
            if (pane)
                pane->signingDidEnd(kind, signature, error, signedEnclosure);
        });
    }).detach();
}

void VLSparkleItemEditController::signingDidEnd(Signature kind, const QString &signature, const VLError &error,
                                                const std::shared_ptr<VLSparkleItemEnclosure> &signedEnclosure)
{
    // The flag and the placeholder are reset before the enclosure is compared; otherwise a pane
    // that had moved on to another item could never sign again.
    m_signing = false;
    (kind == Signature::DSA ? m_DSASignatureField : m_edDSASignatureField)->setPlaceholderText(QString());
    // If the enclosure was replaced or removed meanwhile, the result is dropped, and a failure is
    // not reported either.
    if (signedEnclosure != m_sparkleEnclosure)
        return;
    if (!signature.isEmpty()) {
        if (kind == Signature::DSA)
            signedEnclosure->setDSASignature(signature);
        else
            signedEnclosure->setEdDSASignature(signature);
        // The setter bypasses the field's binding, so the field shows the new signature only after
        // this refresh.
        m_enclosureController->refresh();
        return;
    }
    const QString checkSettings = tr("Check your Sparkle Settings and try again.");
    VLAlert alert;
    alert.buttonTitles = {tr("OK")};
    // The DSA generator reports failure just by an empty signature, so its alert can give only
    // general advice. The EdDSA one also fills an error, whose description is preferred when it
    // has one.
    if (kind == Signature::DSA) {
        alert.messageText = tr("Unable to generate DSA signature.");
        alert.informativeText = checkSettings;
    } else {
        alert.messageText = tr("Unable to generate EdDSA Signature.");
        alert.informativeText = error.localizedDescription().isEmpty() ? checkSettings : error.localizedDescription();
    }
    alert.beginSheetModalForWindow(parentWindow(), nullptr);
}

// --- Release notes

void VLSparkleItemEditController::chooseReleaseNotesFileToUpload(QObject *)
{
    VLOpenPanel::Request request;
    request.window = parentWindow();
    request.prompt = tr("Choose");
    request.fileTypes = {QStringLiteral("html"), QStringLiteral("htm")};
    request.startFolder = VLUserDefaults::standardUserDefaults().stringForKey(LastReleaseNotesDirectoryKey);
    VLOpenPanel::chooseFile(request, [pane = QPointer<VLSparkleItemEditController>(this)](const QString &path) {
        if (!pane || path.isEmpty())
            return;
        pane->uploadReleaseNotesFile(path);
        VLUserDefaults::standardUserDefaults().setObject(QFileInfo(path).absolutePath(), LastReleaseNotesDirectoryKey);
    });
}

// Shows two sheets in turn: the first lets the user adjust the upload, the second carries it out.
// Without a feed or its attributes there is no server to take settings from, so nothing happens.
// Both panels are created on first use and kept for later uploads.
void VLSparkleItemEditController::uploadReleaseNotesFile(const QString &path)
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    if (!itemFeed || !itemFeed->feedAttributes())
        return;
    // HTML goes to the feed's own server and folder.
    const std::shared_ptr<VLFileUpload> upload = VLDescriptionUpload::fileUploadForPath(path, *itemFeed->feedAttributes());
    if (!m_uploadSettingsPanel)
        m_uploadSettingsPanel = new VLFileUploadSettingsPanel(parentWindow());
    if (!m_uploadProgressPanel)
        m_uploadProgressPanel = new VLUploadProgressPanel(parentWindow());
    const QPointer<VLSparkleItemEditController> pane(this);
    m_uploadSettingsPanel->showSheetForUpload(upload, {}, parentWindow(), [pane](int returnCode) {
        // Only return code 1 leads on to the upload; any other ends here with the item unchanged.
        if (!pane || returnCode != 1 || !pane->m_uploadSettingsPanel->fileUpload())
            return;
        // The upload is taken back from the panel instead of reusing the one passed in. The inner
        // callback holds it as well, because its server address is read once the upload has ended.
        const std::shared_ptr<VLFileUpload> edited = pane->m_uploadSettingsPanel->fileUpload();
        pane->m_uploadProgressPanel->showSheetForFileUpload(edited, pane->parentWindow(), [pane, edited](int uploadCode) {
            const std::shared_ptr<VLFeedItem> target = pane ? pane->item() : nullptr;
            if (!target || uploadCode != 1)
                return;
            // A server without a web address gives none: the link stays as it was.
            const QUrl link = edited->fileURLOnServer();
            if (link.isEmpty())
                return;
            target->sparkleAttributes()->setReleaseNotesLink(link);
            // The link was set on the item directly, so the release notes row has to be told to
            // read it again.
            pane->attributesController()->refresh();
        });
    });
}

// --- Completion and drops

bool VLSparkleItemEditController::fieldShouldAutoComplete(VLAutoCompleteField *field)
{
    return itemEditController().fieldShouldAutoComplete(field);
}

QStringList VLSparkleItemEditController::completionsForField(VLAutoCompleteField *field)
{
    // The item editor supplies the candidate values for the key, and two keys have them reworked
    // by the rules: release notes links also take the feed's and item's links into account, with
    // an empty URL standing in for a missing one. Other keys get the values unchanged.
    const QString key = field->autoCompleteKey();
    const QStringList values = itemEditController().possibleValuesForFieldWithKey(key);
    if (key == QLatin1String("sparkleAttributes.releaseNotesLink")) {
        const std::shared_ptr<VLFeed> itemFeed = feed();
        const std::shared_ptr<VLFeedItem> edited = item();
        return VLSparkleItemEditRules::releaseNotesCompletions(values, itemFeed ? itemFeed->link() : QUrl(),
                                                               edited ? edited->link() : QUrl());
    }
    if (key == QLatin1String("enclosure.operatingSystem"))
        return VLSparkleItemEditRules::operatingSystemCompletions(values);
    return values;
}

std::optional<bool> VLSparkleItemEditController::fileDropFieldShouldAcceptFiles(VLFileDropTextField *,
                                                                              const QStringList &paths)
{
    return VLSparkleItemEditRules::acceptsReleaseNotesFiles(paths);
}

bool VLSparkleItemEditController::fileDropFieldDidAcceptFiles(VLFileDropTextField *, const QStringList &paths)
{
    // The same rule is applied again at the drop itself, so a refused set of files starts no
    // upload. Of an accepted set, only the first file is used.
    if (!VLSparkleItemEditRules::acceptsReleaseNotesFiles(paths))
        return false;
    uploadReleaseNotesFile(paths.first());
    // True means that the drop was taken, not that anything has been uploaded: the user can still
    // cancel the settings sheet.
    return true;
}
