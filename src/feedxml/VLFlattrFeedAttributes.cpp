/*
 * Holds the details of a feed's Flattr link, edits them with undo, checks them and turns them into
 * an address and back. The setters go through changeValue, where the old value is recorded, the
 * field replaced and the feed saved; copy stores directly. Writing and recognising a link share
 * autoSubmitEndpoint, so both follow the same host setting. An element is to be tested with
 * atomElementIsFlattrPaymentURL before readAtomLinkElement gets it, since the latter does not
 * repeat that test.
 */
#include "VLFlattrFeedAttributes.h"

#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLFlattrCategory.h"
#include "feedxml/VLFlattrLanguage.h"
#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringHTTPParameters.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QCoreApplication>

const QString VLFlattrFeedAttributes::ErrorDomain = QStringLiteral("VLFlattrErrorDomain");
const QString VLFlattrFeedAttributes::ServiceHostDefaultsKey = QStringLiteral("VLFlattrServiceHost");

namespace {

QString flattrTr(const char *text)
{
    return QCoreApplication::translate("VLFlattrFeedAttributes", text);
}

// Only the unreserved characters of RFC 3986 stay as they are, so that the form parser gives back every
// value, "+", "&" and "=" included.
QString formEncoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString VLFlattrFeedAttributes::autoSubmitEndpoint()
{
    // Read on each call, so a changed setting applies at once to links written and recognised
    // afterwards.
    QString host = VLUserDefaults::standardUserDefaults().stringForKey(ServiceHostDefaultsKey);
    if (host.isEmpty())
        host = QStringLiteral("flattr.com");
    return QStringLiteral("https://") + host + QStringLiteral("/submit/auto");
}

template <typename V, typename Setter>
void VLFlattrFeedAttributes::changeValue(V &field, const V &value, Setter setter, const char *actionName)
{
    // An equal value causes neither an undo entry nor a save. Languages and categories compare by
    // pointer, which works because their lists hand out shared objects.
    if (field == value)
        return;
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager()) {
        // The closure takes the old value by copy before the field is overwritten below, and only
        // a weak pointer to the object, so the undo history neither keeps it alive nor calls one
        // that is gone. Undoing from "B" to "A" runs the same setter with "A", which passes
        // through here again and registers "B" as its own inverse.
        undoManager->registerUndo([weakSelf = weak_from_this(), setter, old = field] {
            if (const auto self = weakSelf.lock())
                ((*self).*setter)(old);
        });
        undoManager->setActionName(flattrTr(actionName));
    }
    field = value;
    // Without a feed, as in a fresh copy, the value is stored but nothing is saved.
    if (m_feed)
        m_feed->saveData(nullptr);
}

void VLFlattrFeedAttributes::setUserName(const QString &userName)
{
    // QT_TRANSLATE_NOOP only marks the literal for the translation tools; changeValue looks it up
    // through flattrTr, so both must name the same context.
    changeValue(m_userName, userName, &VLFlattrFeedAttributes::setUserName,
                QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "Set Flattr Username"));
}

void VLFlattrFeedAttributes::setURL(const QUrl &URL)
{
    changeValue(m_URL, URL, &VLFlattrFeedAttributes::setURL,
                QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "Set URL"));
}

void VLFlattrFeedAttributes::setTitle(const QString &title)
{
    changeValue(m_title, title, &VLFlattrFeedAttributes::setTitle,
                QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "Set Title"));
}

void VLFlattrFeedAttributes::setDescriptionText(const QString &descriptionText)
{
    changeValue(m_descriptionText, descriptionText, &VLFlattrFeedAttributes::setDescriptionText,
                QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "Set Description"));
}

void VLFlattrFeedAttributes::setLanguage(const std::shared_ptr<const VLFlattrLanguage> &language)
{
    changeValue(m_language, language, &VLFlattrFeedAttributes::setLanguage,
                QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "Set Language"));
}

void VLFlattrFeedAttributes::setTags(const QString &tags)
{
    changeValue(m_tags, tags, &VLFlattrFeedAttributes::setTags,
                QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "Set Tags"));
}

void VLFlattrFeedAttributes::setCategory(const std::shared_ptr<const VLFlattrCategory> &category)
{
    changeValue(m_category, category, &VLFlattrFeedAttributes::setCategory,
                QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "Set Category"));
}

void VLFlattrFeedAttributes::setHidden(bool hidden)
{
    changeValue(m_hidden, hidden, &VLFlattrFeedAttributes::setHidden,
                QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "Set Hidden"));
}

bool VLFlattrFeedAttributes::validate()
{
    // Cleared before the early return, so errors from an earlier check do not outlive the
    // extension being switched off.
    m_errors.clear();
    if (!m_feed || !m_feed->useFlattrExtension())
        return true;
    return isValid(&m_errors);
}

bool VLFlattrFeedAttributes::isValid(VLValidationErrors *errors) const
{
    bool valid = true;
    const auto fail = [&](const QString &key, const char *description, const char *failureReason) {
        // A caller that wants only the answer passes null; both checks still run, since neither
        // failure ends the method.
        if (errors)
            VLValidation::addError(*errors, key,
                                   VLError::withDescription(ErrorDomain, MissingValueError,
                                                            flattrTr(description), flattrTr(failureReason)));
        valid = false;
    };
    if (m_userName.isEmpty())
        fail(QStringLiteral("userName"),
             QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "No Flattr Username specified."),
             QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "Enter your Flattr Username."));
    if (m_URL.isEmpty())
        fail(QStringLiteral("URL"), QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "No Flattr URL specified."),
             QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "Enter the Flattr URL of the thing."));
    return valid;
}

void VLFlattrFeedAttributes::writeToElement(VLXMLWriterElement &channel) const
{
    QStringList query;
    const auto append = [&query](const char *name, const QString &value) {
        // Empty values leave no trace in the query; a title of "a b&c" is added as
        // "title=a%20b%26c".
        if (!value.isEmpty())
            query.append(QLatin1String(name) + u'=' + formEncoded(value));
    };
    append("user_id", m_userName);
    // The address is encoded twice: a "%20" already in it becomes "%2520" in the query, and
    // decoding the query once gives "%20" back.
    append("url", m_URL.isEmpty() ? QString() : m_URL.toString(QUrl::FullyEncoded));
    append("title", m_title);
    append("description", m_descriptionText);
    append("language", m_language ? m_language->identifier() : QString());
    append("tags", m_tags);
    append("hidden", m_hidden ? QStringLiteral("1") : QString());
    append("category", m_category ? m_category->identifier() : QString());

    VLXMLWriterElement link = channel.addElementWithPrefix(VLFeedNamespaces::AtomPrefix, QStringLiteral("link"));
    link.setAttribute(QStringLiteral("href"), autoSubmitEndpoint() + u'?' + query.join(u'&'));
    link.setAttribute(QStringLiteral("rel"), QStringLiteral("payment"));
    link.setAttribute(QStringLiteral("type"), QStringLiteral("text/html"));
}

bool VLFlattrFeedAttributes::atomElementIsFlattrPaymentURL(const VLXMLElement &element)
{
    return element.name() == VLFeedNamespaces::AtomPrefix + QStringLiteral(":link") &&
           element.attributeValue(QStringLiteral("rel")) == QLatin1String("payment") &&
           element.attributeValue(QStringLiteral("href")).startsWith(autoSubmitEndpoint());
}

bool VLFlattrFeedAttributes::readAtomLinkElement(const VLXMLElement &element, VLError *error)
{
    const QUrl href(element.attributeValue(QStringLiteral("href")));
    if (!href.hasQuery()) {
        const VLError invalid = VLError::withDescription(
            ErrorDomain, InvalidLinkError,
            flattrTr(QT_TRANSLATE_NOOP("VLFlattrFeedAttributes", "Invalid Flattr auto-submit URL")));
        VLLog::log("Flattr error: %@", invalid);
        VLError::set(error, invalid);
        return false;
    }
    VLError parseError;
    // The query stays percent-encoded until the parser has split it; a "%26" inside a title would
    // otherwise read as the "&" between two parameters.
    const auto parameters =
        VLString::dictionaryWithParametersFromHTTPResponse(href.query(QUrl::FullyEncoded), &parseError);
    if (!parameters) {
        VLLog::log("Error reading Flattr link: %@", parseError);
        VLError::set(error, parseError);
        return false;
    }
    const auto value = [&parameters](const char *key) { return parameters->value(QLatin1String(key)); };
    // Each setter that finds a difference registers its own undo entry, if there is an undo
    // manager, and saves the feed, if one is set.
    setUserName(value("user_id"));
    setTitle(value("title"));
    setDescriptionText(value("description"));
    setTags(value("tags"));
    setURL(value("url").isEmpty() ? QUrl() : QUrl(value("url")));
    // An identifier the list does not know gives null as well, the same as no language.
    setLanguage(value("language").isEmpty() ? nullptr
                                            : VLFlattrLanguage::languageWithIdentifier(value("language")));
    setCategory(value("category").isEmpty() ? nullptr
                                            : VLFlattrCategory::categoryWithIdentifier(value("category")));
    setHidden(value("hidden") == QLatin1String("1"));
    return true;
}

std::shared_ptr<VLFlattrFeedAttributes> VLFlattrFeedAttributes::copy() const
{
    // Stored directly: a new object's first values are no change anyone could undo.
    auto copy = std::make_shared<VLFlattrFeedAttributes>();
    // The language and category objects are shared, not cloned, so the copy's choices still
    // compare equal to the original's. Errors start out empty in the copy.
    copy->m_userName = m_userName;
    copy->m_URL = m_URL;
    copy->m_title = m_title;
    copy->m_descriptionText = m_descriptionText;
    copy->m_language = m_language;
    copy->m_tags = m_tags;
    copy->m_category = m_category;
    copy->m_hidden = m_hidden;
    return copy;
}
