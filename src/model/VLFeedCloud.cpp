/*
 * Reads, edits, checks and writes the five values of a channel's cloud element. Values come in
 * from XML or from another cloud, in both cases through the public setters. Each setter hands its
 * change to VLUndoableChange::changeValue, with itself as the way back, and saves the owning feed
 * when that returns true. A cloud that has no feed yet saves nothing, so reading and copying do
 * not write a feed. The five values belong together: isEmpty tells whether all are blank, and
 * isValid demands all of them, so a wholly empty cloud fails isValid and callers have to ask
 * isEmpty first if they accept one.
 */
#include "VLFeedCloud.h"

#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"
#include "model/VLUndoableChange.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QCoreApplication>

const QString VLFeedCloud::ErrorDomain = QStringLiteral("Feed Cloud");

namespace {

// These names are the XML attributes for both reading and writing, and also the keys under which
// isValid files its errors.
const QString CloudDomainKey = QStringLiteral("domain");
const QString PortKey = QStringLiteral("port");
const QString PathKey = QStringLiteral("path");
const QString RegisterProcedureKey = QStringLiteral("registerProcedure");
const QString ProtocolKey = QStringLiteral("protocol");

} // namespace

std::shared_ptr<VLFeedCloud> VLFeedCloud::feedCloudWithElement(const VLXMLElement &element)
{
    auto cloud = std::make_shared<VLFeedCloud>();
    cloud->setDomain(element.attributeValue(CloudDomainKey));
    bool isNumber = false;
    const qint64 port = element.attributeValue(PortKey).trimmed().toLongLong(&isNumber);
    // " 80 " reads as 80, while "80a" or a missing attribute gives 0, which isValid later reports
    // as a missing port.
    cloud->setPort(isNumber ? port : 0);
    cloud->setPath(element.attributeValue(PathKey));
    cloud->setRegisterProcedure(element.attributeValue(RegisterProcedureKey));
    cloud->setProtocol(element.attributeValue(ProtocolKey));
    return cloud;
}

// All five attributes are set without a test, a port of 0 as "0". Leaving out an empty cloud is up
// to the caller.
void VLFeedCloud::writeToElement(VLXMLWriterElement &parent) const
{
    VLXMLWriterElement element = parent.addElementWithName(QStringLiteral("cloud"));
    element.setAttribute(CloudDomainKey, m_domain);
    element.setAttribute(PortKey, QString::number(m_port));
    element.setAttribute(PathKey, m_path);
    element.setAttribute(RegisterProcedureKey, m_registerProcedure);
    element.setAttribute(ProtocolKey, m_protocol);
}

void VLFeedCloud::setDomain(const QString &domain)
{
    // The setter passes itself along, so that undoing comes back through it and saves the feed
    // again. QT_TRANSLATE_NOOP only marks the action name for translation and passes on the
    // English text.
    if (VLUndoableChange::changeValue(*this, m_domain, domain, &VLFeedCloud::setDomain,
                                      QT_TRANSLATE_NOOP("VLItemAttributes", "Set Cloud Domain")))
        saveFeed();
}

// No range is checked: a negative number or one above 65535 is stored as given.
void VLFeedCloud::setPort(qint64 port)
{
    if (VLUndoableChange::changeValue(*this, m_port, port, &VLFeedCloud::setPort,
                                      QT_TRANSLATE_NOOP("VLItemAttributes", "Set Cloud Port")))
        saveFeed();
}

void VLFeedCloud::setPath(const QString &path)
{
    if (VLUndoableChange::changeValue(*this, m_path, path, &VLFeedCloud::setPath,
                                      QT_TRANSLATE_NOOP("VLItemAttributes", "Set Cloud Path")))
        saveFeed();
}

void VLFeedCloud::setRegisterProcedure(const QString &registerProcedure)
{
    if (VLUndoableChange::changeValue(*this, m_registerProcedure, registerProcedure,
                                      &VLFeedCloud::setRegisterProcedure,
                                      QT_TRANSLATE_NOOP("VLItemAttributes", "Set Cloud Register Procedure")))
        saveFeed();
}

void VLFeedCloud::setProtocol(const QString &protocol)
{
    if (VLUndoableChange::changeValue(*this, m_protocol, protocol, &VLFeedCloud::setProtocol,
                                      QT_TRANSLATE_NOOP("VLItemAttributes", "Set Cloud Protocol")))
        saveFeed();
}

void VLFeedCloud::setNilValueForKey(const QString &key)
{
    // Goes through setPort, so clearing the field is undoable and saved like any other port
    // change.
    if (key == PortKey)
        setPort(0);
}

void VLFeedCloud::saveFeed() const
{
    // The null argument means that no error is asked for, so a setter does not tell its caller
    // that saving failed.
    if (m_feed)
        m_feed->saveData(nullptr);
}

VLUndoManager *VLFeedCloud::undoManager() const
{
    return VLLibraryManager::undoManager();
}

// A single value is enough to make the cloud count as filled in. With only port 80 set this is
// false, and isValid then reports the four missing strings.
bool VLFeedCloud::isEmpty() const
{
    return m_domain.isEmpty() && m_port == 0 && m_path.isEmpty() && m_registerProcedure.isEmpty() &&
           m_protocol.isEmpty();
}

bool VLFeedCloud::isValid(VLValidationErrors *errors) const
{
    struct Check
    {
        bool isMissing;
        const QString &key;
        const char *description;
        const char *failureReason;
    };
    // The table must not be made static: isMissing is worked out from the current values while the
    // array is built. Its order is also the order in which errors are added.
    const Check checks[] = {
        {m_domain.isEmpty(), CloudDomainKey, QT_TRANSLATE_NOOP("VLFeedCloud", "Cloud Domain is empty."),
         QT_TRANSLATE_NOOP("VLFeedCloud",
                           "Enter a domain for the cloud or remove the contents of the other cloud fields.")},
        {m_port == 0, PortKey, QT_TRANSLATE_NOOP("VLFeedCloud", "Cloud Port not specified."),
         QT_TRANSLATE_NOOP("VLFeedCloud",
                           "Enter a port for the cloud or remove the contents of the other cloud fields.")},
        {m_path.isEmpty(), PathKey, QT_TRANSLATE_NOOP("VLFeedCloud", "Cloud Path is empty."),
         QT_TRANSLATE_NOOP("VLFeedCloud",
                           "Enter a path for the cloud or remove the contents of the other cloud fields.")},
        {m_registerProcedure.isEmpty(), RegisterProcedureKey,
         QT_TRANSLATE_NOOP("VLFeedCloud", "Cloud Procedure is empty."),
         QT_TRANSLATE_NOOP(
             "VLFeedCloud",
             "Enter a procedure for the cloud or remove the contents of the other cloud fields.")},
        {m_protocol.isEmpty(), ProtocolKey, QT_TRANSLATE_NOOP("VLFeedCloud", "Cloud Protocol is empty."),
         QT_TRANSLATE_NOOP(
             "VLFeedCloud",
             "Choose a protocol for the cloud or remove the contents of the other cloud fields.")},
    };
    bool valid = true;
    // The loop does not stop at the first missing value, so the user sees all of them at once.
    for (const Check &check : checks) {
        if (!check.isMissing)
            continue;
        valid = false;
        // The table's texts are only marked for translation; they are looked up here, and the
        // context has to be the one they were marked with.
        if (errors)
            VLValidation::addError(
                *errors, check.key,
                VLError::withDescription(ErrorDomain, ValidationError,
                                         QCoreApplication::translate("VLFeedCloud", check.description),
                                         QCoreApplication::translate("VLFeedCloud", check.failureReason)));
    }
    return valid;
}

// The new cloud has no feed while its setters run, so copying saves nothing. The caller sets the
// feed afterwards.
std::shared_ptr<VLFeedCloud> VLFeedCloud::copy() const
{
    auto cloud = std::make_shared<VLFeedCloud>();
    cloud->setDomain(m_domain);
    cloud->setPort(m_port);
    cloud->setPath(m_path);
    cloud->setRegisterProcedure(m_registerProcedure);
    cloud->setProtocol(m_protocol);
    return cloud;
}
