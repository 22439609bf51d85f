#include "VLTwitterSettings.h"

#include "model/VLFeedAttributes.h"
#include "model/VLLibraryManager.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLUndoManager.h"
#include "servers/VLKeychainHelpers.h"

#include <QCoreApplication>

namespace {

const QString ShortenerAPIKeyKey = QStringLiteral("shortenerAPIKey");

} // namespace

const QString VLTwitterSettings::ClassName = QStringLiteral("VLTwitterSettings");
const QString VLTwitterSettings::ShortenerKeychainService = QStringLiteral("Velmor bit.ly");

std::shared_ptr<VLTwitterSettings> VLTwitterSettings::copy() const
{
    auto copy = VLLibraryObject::create<VLTwitterSettings>();
    copySharingValuesTo(*copy);
    copy->m_useURLShortener = m_useURLShortener;
    copy->m_shortenerUsername = m_shortenerUsername;
    copy->m_includeImageURL = m_includeImageURL;
    return copy;
}

std::shared_ptr<VLTwitterSettings> VLTwitterSettings::settingsForArchivedRecord(
    const std::shared_ptr<VLFeedSharingSettings> &record)
{
    if (!record)
        return nullptr;
    if (auto twitter = std::dynamic_pointer_cast<VLTwitterSettings>(record))
        return twitter;
    auto settings = VLLibraryObject::create<VLTwitterSettings>();
    record->copySharingValuesTo(*settings);
    return settings;
}

QString VLTwitterSettings::serviceName() const
{
    return QStringLiteral("Twitter");
}

QString VLTwitterSettings::localizedServiceName() const
{
    return QCoreApplication::translate("VLTwitterSettings", "Twitter");
}

QString VLTwitterSettings::keychainIdentifier() const
{
    if (accountIdentifier().isEmpty())
        return {};
    return serviceName() + QLatin1Char(':') + accountIdentifier();
}

// --- Undoable setters

void VLTwitterSettings::registerUndo(const char *actionName, std::function<void(VLTwitterSettings &)> inverse)
{
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (!undoManager)
        return;
    undoManager->registerUndo([weakSelf = weak_from_this(), inverse = std::move(inverse)] {
        if (const auto self = weakSelf.lock())
            inverse(static_cast<VLTwitterSettings &>(*self));
    });
    undoManager->setActionName(QCoreApplication::translate("VLTwitterSettings", actionName));
}

void VLTwitterSettings::setUseURLShortener(bool useURLShortener)
{
    if (useURLShortener == m_useURLShortener)
        return;
    registerUndo("Set Use bit.ly", [old = m_useURLShortener](VLTwitterSettings &self) {
        self.setUseURLShortener(old);
    });
    m_useURLShortener = useURLShortener;
    dataDidChange();
}

void VLTwitterSettings::setShortenerUsername(const QString &shortenerUsername)
{
    // Setting none always counts as a change.
    if (!shortenerUsername.isNull() && shortenerUsername == m_shortenerUsername)
        return;
    registerUndo("Set bit.ly Account", [old = m_shortenerUsername](VLTwitterSettings &self) {
        self.setShortenerUsername(old);
    });
    m_shortenerUsername = shortenerUsername;
    m_shortenerAPIKey.reset();
    dataDidChange();
}

void VLTwitterSettings::setIncludeImageURL(bool includeImageURL)
{
    if (includeImageURL == m_includeImageURL)
        return;
    registerUndo("Include Images in Tweets", [old = m_includeImageURL](VLTwitterSettings &self) {
        self.setIncludeImageURL(old);
    });
    m_includeImageURL = includeImageURL;
    dataDidChange();
}

// --- The bit.ly key

QString VLTwitterSettings::shortenerAPIKey() const
{
    if (!m_shortenerAPIKey && !m_shortenerUsername.isEmpty()) {
        const QString stored = VLKeychainGenericPassword(ShortenerKeychainService, m_shortenerUsername);
        if (!stored.isNull())
            m_shortenerAPIKey = stored;
    }
    return m_shortenerAPIKey.value_or(QString());
}

void VLTwitterSettings::setShortenerAPIKey(const QString &apiKey)
{
    if (m_shortenerAPIKey != apiKey)
        m_shortenerAPIKey = apiKey;
    if (!isBeingUpdated() && !m_shortenerUsername.isEmpty() && !apiKey.isEmpty())
        VLKeychainSetGenericPassword(ShortenerKeychainService, m_shortenerUsername, apiKey);
}

bool VLTwitterSettings::isURLShortenerConfigured() const
{
    return m_useURLShortener && !m_shortenerUsername.isEmpty() && !shortenerAPIKey().isEmpty();
}

// --- Stored forms

const VLPropertyKeyTable &VLTwitterSettings::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &VLFeedSharingSettings::propertyKeys(),
        {
            vlProperty("useURLShortener", &VLTwitterSettings::useURLShortener, &VLTwitterSettings::setUseURLShortener),
            vlProperty("shortenerUsername", &VLTwitterSettings::shortenerUsername,
                       &VLTwitterSettings::setShortenerUsername),
            vlProperty("includeImageURL", &VLTwitterSettings::includeImageURL, &VLTwitterSettings::setIncludeImageURL),
        });
    return table;
}

QVariantMap VLTwitterSettings::propertyListRepresentation() const
{
    QVariantMap dictionary = VLFeedSharingSettings::propertyListRepresentation();
    dictionary.remove(ShortenerAPIKeyKey);
    return dictionary;
}

void VLTwitterSettings::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    // Reading is no edit: nothing is undoable or saved while the values are applied.
    const bool wasBeingUpdated = isBeingUpdated();
    setIsBeingUpdated(true);
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (undoManager)
        undoManager->disableUndoRegistration();
    VLFeedSharingSettings::setValuesFromPropertyListRepresentation(dictionary);
    if (undoManager)
        undoManager->enableUndoRegistration();
    setIsBeingUpdated(wasBeingUpdated);

    const QVariant legacyKey = dictionary.value(ShortenerAPIKeyKey);
    if (legacyKey.typeId() == QMetaType::QString)
        setShortenerAPIKey(legacyKey.toString());
}

void VLTwitterSettings::encodeWithCoder(VLKeyedArchiver &coder) const
{
    VLFeedSharingSettings::encodeWithCoder(coder);
    coder.encodeBool(QStringLiteral("useURLShortener"), m_useURLShortener);
    coder.encodeString(QStringLiteral("shortenerUsername"), m_shortenerUsername);
    coder.encodeBool(QStringLiteral("includeImageURL"), m_includeImageURL);
}

void VLTwitterSettings::decodeValues(VLKeyedUnarchiver &coder)
{
    VLFeedSharingSettings::decodeValues(coder);
    m_useURLShortener = coder.decodeBoolForKey(QStringLiteral("useURLShortener"));
    m_shortenerUsername = coder.decodeStringForKey(QStringLiteral("shortenerUsername"));
    m_includeImageURL = coder.decodeBoolForKey(QStringLiteral("includeImageURL"));
}
