/*
 * Holds the podcast owner's name and email, reads them from the feed's owner element, writes them
 * back and checks them. Both setters run through changeText, which registers undo on the library's
 * undo manager, stores the text and then has the channel attributes save the feed. The link to
 * those attributes is weak, so an owner without them can still be edited but saves nothing.
 * Reading and copying set the fields directly, with neither undo nor save.
 */
#include "VLiTunesOwner.h"

#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringFileNames.h"
#include "model/VLStringText.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QCoreApplication>

namespace {

const QString OwnerNameKey = QStringLiteral("name");
const QString OwnerEmailKey = QStringLiteral("email");

QString ownerTr(const char *text)
{
    return QCoreApplication::translate("VLiTunesOwner", text);
}

} // namespace

VLiTunesOwner::VLiTunesOwner() : m_identifier(VLString::UUIDString()) {}

// Child names are compared with the literal "itunes:" prefix. If an element occurs twice the last
// one wins, and a missing one leaves its text empty.
std::shared_ptr<VLiTunesOwner> VLiTunesOwner::ownerWithElement(const VLXMLElement &element)
{
    auto owner = std::make_shared<VLiTunesOwner>();
    for (const VLXMLElement &child : element.childElements()) {
        const QString name = child.name();
        if (name == u"itunes:name")
            owner->m_name = child.stringValue();
        else if (name == u"itunes:email")
            owner->m_email = child.stringValue();
    }
    return owner;
}

void VLiTunesOwner::setName(const QString &name)
{
    changeText(m_name, name, &VLiTunesOwner::setName,
               QT_TRANSLATE_NOOP("VLiTunesOwner", "Set Podcast Owner Name"));
}

void VLiTunesOwner::setEmail(const QString &email)
{
    changeText(m_email, email, &VLiTunesOwner::setEmail,
               QT_TRANSLATE_NOOP("VLiTunesOwner", "Set Podcast Owner Email"));
}

void VLiTunesOwner::changeText(QString &field, const QString &value,
                               void (VLiTunesOwner::*setter)(const QString &), const char *actionName)
{
    // An unchanged text adds no undo step and does not save the feed.
    if (value == field)
        return;
    // Owner edits belong to the feed, whichever editor makes them.
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager()) {
        // The old text is copied before the field is overwritten. Undo calls the setter again, so
        // going back from "New" to "Old" registers the opposite change and saves the feed too. The
        // weak pointer keeps the undo stack from holding a removed owner alive; its undo step then
        // does nothing.
        undoManager->registerUndo([owner = weak_from_this(), setter, old = field] {
            if (const auto strong = owner.lock())
                ((*strong).*setter)(old);
        });
        undoManager->setActionName(ownerTr(actionName));
    }
    field = value;
    // Must follow the assignment, or the save would still see the old text.
    saveFeed();
}

VLiTunesChannelAttributes *VLiTunesOwner::iTunesAttributes() const
{
    // The cast is unchecked and relies on setITunesAttributes accepting channel attributes only.
    // The returned pointer does not keep them alive.
    return static_cast<VLiTunesChannelAttributes *>(m_iTunesAttributes.lock().get());
}

void VLiTunesOwner::setITunesAttributes(VLiTunesChannelAttributes *attributes)
{
    // weak_from_this is empty until a shared_ptr owns the attributes, so calling this from their
    // constructor would set no link.
    m_iTunesAttributes = attributes ? attributes->weak_from_this() : std::weak_ptr<VLLibraryObject>();
}

void VLiTunesOwner::saveFeed() const
{
    if (const VLiTunesChannelAttributes *attributes = iTunesAttributes())
        attributes->saveFeed();
}

bool VLiTunesOwner::validateName(QString &name, VLError *error)
{
    return VLiTunesAttributes::validateAuthor(name, error);
}

// Applies the same rules as for an author text; whether it holds an email address is checked in
// isValid.
bool VLiTunesOwner::validateEmail(QString &email, VLError *error)
{
    return VLiTunesAttributes::validateAuthor(email, error);
}

void VLiTunesOwner::writeToElement(VLXMLWriterElement &channel) const
{
    using VLFeedNamespaces::iTunesPrefix;
    // Added before either text is looked at, so an owner with both texts empty still yields an
    // element, without children.
    VLXMLWriterElement owner = channel.addElementWithPrefix(iTunesPrefix, QStringLiteral("owner"));
    if (!m_name.isEmpty())
        owner.addElementWithPrefix(iTunesPrefix, OwnerNameKey, m_name);
    if (!m_email.isEmpty())
        owner.addElementWithPrefix(iTunesPrefix, OwnerEmailKey, m_email);
}

// Runs every check instead of stopping at the first failure, so the caller gets all the errors
// together. An owner with both texts empty is valid, and so is an email without a name.
bool VLiTunesOwner::isValid(VLValidationErrors &errors) const
{
    bool valid = true;
    const auto fail = [&](const QString &key, const VLError &error) {
        VLValidation::addError(errors, key, error);
        valid = false;
    };
    const auto error = [](const char *description, const char *failureReason) {
        return VLiTunesAttributes::validationError(ownerTr(description), ownerTr(failureReason));
    };
    // The text's %1 is the maximum and %2 the current length. QString::size counts UTF-16 units,
    // so an emoji can count as two or more.
    const auto tooLong = [](const char *description, const char *failureReason, const QString &value) {
        return VLiTunesAttributes::tooLongError(ownerTr(description), ownerTr(failureReason),
                                                VLiTunesAttributes::MaximumFieldLength, value.size());
    };

    if (!m_name.isEmpty() && m_email.isEmpty()) {
        const VLError missing =
            error(QT_TRANSLATE_NOOP("VLiTunesOwner", "Podcast Owner Email is not specified."),
                  QT_TRANSLATE_NOOP("VLiTunesOwner",
                                    "Enter an email address for the owner or remove the owner name."));
        // The same error goes to both fields because changing either one resolves it: adding an
        // email or removing the name. The address check below skips an empty email, so it adds no
        // second error.
        fail(OwnerNameKey, missing);
        fail(OwnerEmailKey, missing);
    }
    if (!m_email.isEmpty() && !VLString::containsEmailAddress(m_email))
        fail(OwnerEmailKey,
             error(QT_TRANSLATE_NOOP("VLiTunesOwner",
                                     "Podcast Owner Email does not contain a valid email address."),
                   QT_TRANSLATE_NOOP("VLiTunesOwner", "Enter a valid email address for the owner.")));
    // A text of exactly the maximum length passes.
    if (m_name.size() > VLiTunesAttributes::MaximumFieldLength)
        fail(OwnerNameKey,
             tooLong(QT_TRANSLATE_NOOP("VLiTunesOwner", "Podcast Owner Name is too long."),
                     QT_TRANSLATE_NOOP("VLiTunesOwner",
                                       "The Podcast Owner Name field can contain a maximum of %1 "
                                       "characters but the current length of this field is %2 "
                                       "characters."),
                     m_name));
    if (m_email.size() > VLiTunesAttributes::MaximumFieldLength)
        fail(OwnerEmailKey,
             tooLong(QT_TRANSLATE_NOOP("VLiTunesOwner", "Podcast Owner Email is too long."),
                     QT_TRANSLATE_NOOP("VLiTunesOwner",
                                       "The Podcast Owner Email field can contain a maximum of "
                                       "%1 characters but the current length of this field is %2 "
                                       "characters."),
                     m_email));
    return valid;
}

// The constructor gives the copy a new identifier. It has no channel attributes, so its edits save
// nothing until setITunesAttributes is called.
std::shared_ptr<VLiTunesOwner> VLiTunesOwner::copy() const
{
    auto copy = std::make_shared<VLiTunesOwner>();
    copy->m_name = m_name;
    copy->m_email = m_email;
    return copy;
}
