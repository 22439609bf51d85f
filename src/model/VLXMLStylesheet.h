#pragma once

#include "model/VLValidationErrors.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class VLFeed;
class VLUndoManager;
class VLXMLWriter;
struct VLXMLProcessingInstruction;

// One "xml-stylesheet" processing instruction of a feed file: the CSS or XSL stylesheet a browser uses to
// show the raw feed.
class VLXMLStylesheet : public std::enable_shared_from_this<VLXMLStylesheet>
{
public:
    // "Stylesheet", the domain of validation errors.
    static const QString ErrorDomain;
    static constexpr qint64 ValidationError = 10001;

    enum StylesheetType : qint32 {
        CSSType = 0,
        // Any value other than CSSType is written as "text/xsl".
        XSLType = 1,
    };

    // A new stylesheet with a fresh identifier: CSS, media "all", no URL.
    VLXMLStylesheet();
    VLXMLStylesheet(const VLXMLStylesheet &) = delete;
    VLXMLStylesheet &operator=(const VLXMLStylesheet &) = delete;

    // The stylesheet of an "xml-stylesheet" instruction's type, href and media pseudo-attributes; none
    // without an href. An href that is no URL gives a stylesheet without URL.
    static std::shared_ptr<VLXMLStylesheet> stylesheetFromNode(const VLXMLProcessingInstruction &instruction);
    // Puts the instruction before the document's root element, after the instructions already there, so
    // that a feed's stylesheets are written in list order.
    void writeToDocument(VLXMLWriter &document) const;

    // The setters are undoable ("Set Stylesheet URL", "Set Stylesheet Type", "Set Stylesheet Media") and
    // save the feed.
    // The stylesheet's address (the "href" pseudo-attribute). Setting a URL whose path extension is "css"
    // or "xsl" also sets the type, as an undo step of its own.
    const QUrl &URL() const { return m_URL; }
    void setURL(const QUrl &URL);
    qint32 type() const { return m_type; }
    void setType(qint32 type);
    // Index into the media list ("all", "screen", "tty", ...); -1 when the value read was not listed.
    qint32 media() const { return m_media; }
    void setMedia(qint32 media);
    // The index of the media name in the list (exact comparison); -1 for none or a name not listed.
    static qint32 mediaFromString(const QString &media);
    // The media name at the index; "all" for an index outside the list.
    QString mediaString() const;
    // The media names in index order.
    static QStringList mediaNames();
    // An upper-case UUID string that tells stylesheets apart (also the key of the stylesheet's validation
    // errors); never written to the feed file.
    const QString &identifier() const { return m_identifier; }

    // The owning feed; not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }
    // Always the application-wide one.
    VLUndoManager *undoManager() const;

    // YES when there is no URL.
    bool isEmpty() const;
    // Adds an error under "URL" when there is no URL. The dictionary may be null: only the answer counts.
    bool isValid(VLValidationErrors *errors) const;
    // A new stylesheet with the same URL, type and media, an identifier of its own and no feed.
    std::shared_ptr<VLXMLStylesheet> copy() const;

private:
    void saveFeed() const;

    QUrl m_URL;
    qint32 m_type = CSSType;
    qint32 m_media = 0;
    QString m_identifier;
    VLFeed *m_feed = nullptr;
};
