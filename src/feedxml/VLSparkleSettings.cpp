#include "VLSparkleSettings.h"

#include "model/VLFeedAttributes.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

#include <QCoreApplication>

void VLSparkleSettings::setFrameworkVersion(qint64 frameworkVersion)
{
    if (frameworkVersion == m_frameworkVersion)
        return;
    registerUndo("Set Sparkle Framework Version",
                 [old = m_frameworkVersion](VLSparkleSettings &self) { self.setFrameworkVersion(old); });
    m_frameworkVersion = frameworkVersion;
    dataDidChange();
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
    dataDidChange();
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
    dataDidChange();
}

void VLSparkleSettings::setPrivateDSAKeyFilePath(const QString &path)
{
    // A path of none is a change even from none, like every other string setter of the model.
    if (!path.isNull() && path == m_privateDSAKeyFilePath)
        return;
    registerUndo("Set DSA Private Key File", [old = m_privateDSAKeyFilePath](VLSparkleSettings &self) {
        self.setPrivateDSAKeyFilePath(old);
    });
    m_privateDSAKeyFilePath = path;
    dataDidChange();
}

void VLSparkleSettings::registerUndo(const char *actionName, std::function<void(VLSparkleSettings &)> inverse)
{
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (!undoManager || isBeingUpdated())
        return;
    undoManager->registerUndo([weakSelf = weak_from_this(), inverse = std::move(inverse)] {
        if (const auto self = weakSelf.lock())
            inverse(static_cast<VLSparkleSettings &>(*self));
    });
    undoManager->setActionName(QCoreApplication::translate("VLSparkleSettings", actionName));
}

void VLSparkleSettings::dataDidChange()
{
    if (!isBeingUpdated() && m_feedAttributes)
        m_feedAttributes->dataDidChange();
}

void VLSparkleSettings::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    const bool wasBeingUpdated = isBeingUpdated();
    setIsBeingUpdated(true);
    VLLibraryObject::setValuesFromPropertyListRepresentation(dictionary);
    setIsBeingUpdated(wasBeingUpdated);
}

std::shared_ptr<VLSparkleSettings> VLSparkleSettings::copy() const
{
    // Stored directly: a new object's first values are no change anyone could undo.
    auto copy = VLLibraryObject::create<VLSparkleSettings>();
    copy->m_frameworkVersion = m_frameworkVersion;
    copy->m_automaticallyGenerateEdDSASignatures = m_automaticallyGenerateEdDSASignatures;
    copy->m_automaticallyGenerateDSASignatures = m_automaticallyGenerateDSASignatures;
    copy->m_privateDSAKeyFilePath = m_privateDSAKeyFilePath;
    return copy;
}

const VLPropertyKeyTable &VLSparkleSettings::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &baseKeyTable(), {
                             vlProperty("frameworkVersion", &VLSparkleSettings::frameworkVersion,
                                        &VLSparkleSettings::setFrameworkVersion),
                             vlProperty("automaticallyGenerateEdDSASignatures",
                                        &VLSparkleSettings::automaticallyGenerateEdDSASignatures,
                                        &VLSparkleSettings::setAutomaticallyGenerateEdDSASignatures),
                             vlProperty("automaticallyGenerateDSASignatures",
                                        &VLSparkleSettings::automaticallyGenerateDSASignatures,
                                        &VLSparkleSettings::setAutomaticallyGenerateDSASignatures),
                             vlProperty("privateDSAKeyFilePath", &VLSparkleSettings::privateDSAKeyFilePath,
                                        &VLSparkleSettings::setPrivateDSAKeyFilePath),
                         });
    return table;
}
