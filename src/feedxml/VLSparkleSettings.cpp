/*
 * Keeps the appcast settings of one feed and tells the rest of the program when they change. Each
 * setter follows the same steps: return if nothing changes, register the undo step with the old
 * value, store the new one, then call didChange, which informs the owning feed attributes first
 * and the observers after them. While the object is marked as being updated, undo steps and the
 * message to the owner are held back, but observers are still notified. Copying and decoding write
 * the fields directly and so bypass all of this.
 */
#include "VLSparkleSettings.h"

#include "model/VLFeedAttributes.h"
#include "model/VLLibraryManager.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiveKeys.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLUndoManager.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <mutex>

const QString VLSparkleSettings::ClassName = QStringLiteral("VLSparkleSettings");

namespace {

const QString FrameworkVersionKey = QStringLiteral("frameworkVersion");
const QString AutomaticallyGenerateEdDSASignaturesKey =
    QStringLiteral("automaticallyGenerateEdDSASignatures");
const QString AutomaticallyGenerateDSASignaturesKey = QStringLiteral("automaticallyGenerateDSASignatures");
const QString PrivateDSAKeyFilePathKey = QStringLiteral("privateDSAKeyFilePath");
const QString PrivateDSAKeyFileExistsKey = QStringLiteral("privateDSAKeyFileExists");
const QString PrivateDSAKeyFileExistsUIVersionKey = QStringLiteral("privateDSAKeyFileExistsUIVersion");
const QString CanGenerateEdDSASignaturesKey = QStringLiteral("canGenerateEdDSASignatures");

// Archives of older libraries hold versions the program no longer offers; they read as the oldest offered.
constexpr qint64 OldestArchivedFrameworkVersion = 2;

} // namespace

void VLSparkleSettings::setFrameworkVersion(qint64 frameworkVersion)
{
    // An equal value ends here, so it leaves no empty undo step and does not mark the feed's data
    // as changed.
    if (frameworkVersion == m_frameworkVersion)
        return;
    // The old value is captured while the field still holds it, so this has to come before the
    // assignment. Undoing runs the setter again, which registers the opposite step in turn and
    // notifies the observers as for an edit.
    registerUndo("Set Sparkle Framework Version",
                 [old = m_frameworkVersion](VLSparkleSettings &self) { self.setFrameworkVersion(old); });
    m_frameworkVersion = frameworkVersion;
    didChange(FrameworkVersionKey);
}

void VLSparkleSettings::setAutomaticallyGenerateEdDSASignatures(bool automatically)
{
    if (automatically == m_automaticallyGenerateEdDSASignatures)
        return;
    registerUndo("Set Automatically Generate EdDSA Signatures",
                 [old = m_automaticallyGenerateEdDSASignatures](VLSparkleSettings &self) {
                     self.setAutomaticallyGenerateEdDSASignatures(old);
                 });
    m_automaticallyGenerateEdDSASignatures = automatically;
    didChange(AutomaticallyGenerateEdDSASignaturesKey);
}

void VLSparkleSettings::setAutomaticallyGenerateDSASignatures(bool automatically)
{
    if (automatically == m_automaticallyGenerateDSASignatures)
        return;
    registerUndo("Set Automatically Generate DSA Signatures",
                 [old = m_automaticallyGenerateDSASignatures](VLSparkleSettings &self) {
                     self.setAutomaticallyGenerateDSASignatures(old);
                 });
    m_automaticallyGenerateDSASignatures = automatically;
    didChange(AutomaticallyGenerateDSASignaturesKey);
}

void VLSparkleSettings::setPrivateDSAKeyFilePath(const QString &path)
{
    // A path of none is a change even from none, like every other string setter of the model.
    if (!path.isNull() && path == m_privateDSAKeyFilePath)
        return;
    // Qt compares a null and an empty string as equal, so "" over a null path was already turned
    // away above, while a null path always gets this far.
    registerUndo("Set DSA Private Key File", [old = m_privateDSAKeyFilePath](VLSparkleSettings &self) {
        self.setPrivateDSAKeyFilePath(old);
    });
    m_privateDSAKeyFilePath = path;
    didChange(PrivateDSAKeyFilePathKey);
}

void VLSparkleSettings::registerUndo(const char *actionName, std::function<void(VLSparkleSettings &)> inverse)
{
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    // A bulk update from a property list must not fill the undo stack with one step for each key,
    // and without a manager the change goes through without an undo step.
    if (!undoManager || isBeingUpdated())
        return;
    // The step holds only a weak reference, so the undo stack does not keep deleted settings
    // alive; once they are gone, the step does nothing. The cast is valid because the pointer was
    // taken from this very object.
    undoManager->registerUndo([weakSelf = weak_from_this(), inverse = std::move(inverse)] {
        if (const auto self = weakSelf.lock())
            inverse(static_cast<VLSparkleSettings &>(*self));
    });
    undoManager->setActionName(QCoreApplication::translate("VLSparkleSettings", actionName));
}

void VLSparkleSettings::didChange(const QString &key)
{
    dataDidChange();
    m_observers.notify(key);
    // Values that depend on a setting have keys of their own, and their observers would miss the
    // change without these extra calls. Setting the key file path, for example, notifies three
    // keys: the path, the file's existence and the existence shown in the interface.
    if (key == FrameworkVersionKey)
        m_observers.notify(CanGenerateEdDSASignaturesKey);
    if (key == PrivateDSAKeyFilePathKey)
        m_observers.notify(PrivateDSAKeyFileExistsKey);
    if (key == PrivateDSAKeyFilePathKey || key == AutomaticallyGenerateDSASignaturesKey)
        m_observers.notify(PrivateDSAKeyFileExistsUIVersionKey);
}

qint64 VLSparkleSettings::addChangeObserver(ChangeObserver observer)
{
    return m_observers.add(std::move(observer));
}

void VLSparkleSettings::removeChangeObserver(qint64 token)
{
    m_observers.remove(token);
}

bool VLSparkleSettings::privateDSAKeyFileExists() const
{
    // The disk is checked at each call, so the answer can change without a notification when the
    // file is moved or deleted.
    return !m_privateDSAKeyFilePath.isEmpty() && QFileInfo::exists(m_privateDSAKeyFilePath);
}

bool VLSparkleSettings::privateDSAKeyFileExistsUIVersion() const
{
    // With automatic DSA signing off the key file is not needed, so its absence is not reported:
    // off gives true, on with a missing file gives false.
    return m_automaticallyGenerateDSASignatures ? privateDSAKeyFileExists() : true;
}

bool VLSparkleSettings::validateFrameworkVersion(qint64 &frameworkVersion, VLError *)
{
    // The proposed version is neither changed nor stored, and the result is always true; what this
    // does is adjust the signing flags to it. Version 2 turns DSA on and EdDSA off, version 1
    // turns EdDSA off and leaves DSA alone, and version 3 changes neither. The flags go through
    // their setters, so each real change is undoable and observed.
    if (frameworkVersion == 2) {
        setAutomaticallyGenerateDSASignatures(true);
        setAutomaticallyGenerateEdDSASignatures(false);
    } else if (frameworkVersion < 2) {
        setAutomaticallyGenerateEdDSASignatures(false);
    }
    return true;
}

void VLSparkleSettings::dataDidChange()
{
    // Settings that no feed attributes own yet, such as a fresh copy, have nobody to tell.
    if (!isBeingUpdated() && m_feedAttributes)
        m_feedAttributes->dataDidChange();
}

void VLSparkleSettings::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    // The earlier state is put back instead of plain false, so a call made inside a larger update
    // does not end that update too soon.
    const bool wasBeingUpdated = isBeingUpdated();
    setIsBeingUpdated(true);
    VLLibraryObject::setValuesFromPropertyListRepresentation(dictionary);
    setIsBeingUpdated(wasBeingUpdated);
}

std::shared_ptr<VLSparkleSettings> VLSparkleSettings::copy() const
{
    // Stored directly: a new object's first values are no change anyone could undo.
    auto copy = VLLibraryObject::create<VLSparkleSettings>();
    // The owning feed attributes and the observers are not carried over; whoever takes the copy
    // has to attach it.
    copy->m_frameworkVersion = m_frameworkVersion;
    copy->m_automaticallyGenerateEdDSASignatures = m_automaticallyGenerateEdDSASignatures;
    copy->m_automaticallyGenerateDSASignatures = m_automaticallyGenerateDSASignatures;
    copy->m_privateDSAKeyFilePath = m_privateDSAKeyFilePath;
    return copy;
}

void VLSparkleSettings::encodeWithCoder(VLKeyedArchiver &coder) const
{
    encodeLibraryObjectKeys(coder);
    coder.encodeInt64(FrameworkVersionKey, m_frameworkVersion);
    coder.encodeBool(AutomaticallyGenerateEdDSASignaturesKey, m_automaticallyGenerateEdDSASignatures);
    coder.encodeBool(AutomaticallyGenerateDSASignaturesKey, m_automaticallyGenerateDSASignatures);
    coder.encodeString(PrivateDSAKeyFilePathKey, m_privateDSAKeyFilePath);
}

void VLSparkleSettings::decodeValues(VLKeyedUnarchiver &coder)
{
    // An archived 0 or 1 becomes 2, while 3 stays 3. The limit applies to decoding alone:
    // setFrameworkVersion and copy keep the number they are given.
    m_frameworkVersion =
        std::max(coder.decodeInt64ForKey(FrameworkVersionKey), OldestArchivedFrameworkVersion);
    m_automaticallyGenerateEdDSASignatures = coder.decodeBoolForKey(AutomaticallyGenerateEdDSASignaturesKey);
    m_automaticallyGenerateDSASignatures = coder.decodeBoolForKey(AutomaticallyGenerateDSASignaturesKey);
    m_privateDSAKeyFilePath = coder.decodeStringForKey(PrivateDSAKeyFilePathKey);
}

void VLSparkleSettings::registerCodingClass()
{
    static std::once_flag once;
    // Repeated calls register the class once, and a second thread calling at the same time waits
    // until the registration is done.
    std::call_once(once, [] {
        VLCodingRegistry::registerClass(
            ClassName, {ClassName, QStringLiteral("VLLibraryObject"), VLKeyedArchiveKeys::RootClass},
            [](VLKeyedUnarchiver &coder) -> VLCodingPointer {
                auto settings = VLLibraryObject::initWithCoder<VLSparkleSettings>(coder);
                // A failed decode gives null, so partly filled settings do not reach the caller.
                return coder.hasFailed() ? nullptr : settings;
            });
    });
}

const VLPropertyKeyTable &VLSparkleSettings::propertyKeys() const
{
    // Access by key uses the public getters and setters, so a value set this way gets the same
    // undo step and notifications as a direct call. The derived keys that didChange announces are
    // not listed, and the base table supplies the keys common to library objects.
    static const VLPropertyKeyTable table(
        &baseKeyTable(), {
                             vlProperty(FrameworkVersionKey, &VLSparkleSettings::frameworkVersion,
                                        &VLSparkleSettings::setFrameworkVersion),
                             vlProperty(AutomaticallyGenerateEdDSASignaturesKey,
                                        &VLSparkleSettings::automaticallyGenerateEdDSASignatures,
                                        &VLSparkleSettings::setAutomaticallyGenerateEdDSASignatures),
                             vlProperty(AutomaticallyGenerateDSASignaturesKey,
                                        &VLSparkleSettings::automaticallyGenerateDSASignatures,
                                        &VLSparkleSettings::setAutomaticallyGenerateDSASignatures),
                             vlProperty(PrivateDSAKeyFilePathKey, &VLSparkleSettings::privateDSAKeyFilePath,
                                        &VLSparkleSettings::setPrivateDSAKeyFilePath),
                         });
    return table;
}
