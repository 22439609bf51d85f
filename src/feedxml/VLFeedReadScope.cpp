#include "VLFeedReadScope.h"

#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLFeedXMLReader.h"
#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"

#include <QCoreApplication>

VLError VLFeedReadScope::readError(qint64 code, const char *description)
{
    return VLError::withDescription(VLFeedXMLReader::ErrorDomain, code,
                                    QCoreApplication::translate("VLFeedXMLReader", description));
}

std::optional<VLXMLDocument> VLFeedReadScope::parse(const QByteArray &data, VLXMLDocument::ParseMode mode,
                                                    VLError *error)
{
    std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, mode, error);
    if (document)
        document->normalizeNamespacePrefixes(VLFeedNamespaces::prefixForNamespaceURI());
    return document;
}

VLFeedReadScope::VLFeedReadScope(VLFeed &feed)
    : m_feed(feed), m_undoRegistrationPause(VLLibraryManager::undoManager())
{
}

VLFeedReadScope::~VLFeedReadScope()
{
    // Runs on every way out, also while an exception passes: the pause ends after this body, and the
    // history is empty then whatever the setters did while it was on.
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->removeAllActions();
    m_feed.setIsLoaded(m_succeeded);
}

VLFeedReadScope::TrustedLookups::TrustedLookups(VLFeed &feed) : m_feed(feed)
{
    // Tables built before may miss a rename made since; the first lookup builds them afresh.
    m_feed.m_itemIndex = {};
    m_feed.m_itemCategoryIndex = {};
    m_feed.m_lookupMissesTrusted = true;
}

VLFeedReadScope::TrustedLookups::~TrustedLookups()
{
    m_feed.m_lookupMissesTrusted = false;
}
