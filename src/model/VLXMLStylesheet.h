#pragma once

#include <QString>
#include <QUrl>

#include <memory>

class VLFeed;

// One "xml-stylesheet" processing instruction of a feed file: the CSS or XSL stylesheet a browser uses to
// show the raw feed.
class VLXMLStylesheet
{
public:
    enum StylesheetType : qint32 {
        CSSType = 0,
        // Any value other than CSSType is written as "text/xsl".
        XSLType = 1,
    };

    // A new stylesheet with a fresh identifier: CSS, media "all", no URL.
    VLXMLStylesheet();
    VLXMLStylesheet(const VLXMLStylesheet &) = delete;
    VLXMLStylesheet &operator=(const VLXMLStylesheet &) = delete;

    // The stylesheet's address (the "href" pseudo-attribute). Setting a URL whose path extension is "css"
    // or "xsl" also sets the type.
    const QUrl &URL() const { return m_URL; }
    void setURL(const QUrl &URL);
    qint32 type() const { return m_type; }
    void setType(qint32 type) { m_type = type; }
    // Index into the media list ("all", "screen", "tty", ...); -1 when the value read was not listed.
    qint32 media() const { return m_media; }
    void setMedia(qint32 media) { m_media = media; }
    // An upper-case UUID string that tells stylesheets apart (also the key of the stylesheet's validation
    // errors); never written to the feed file.
    const QString &identifier() const { return m_identifier; }

    // The owning feed; not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }

    // YES when there is no URL.
    bool isEmpty() const;
    // A new stylesheet with the same URL, type and media, an identifier of its own and no feed.
    std::shared_ptr<VLXMLStylesheet> copy() const;

private:
    QUrl m_URL;
    qint32 m_type = CSSType;
    qint32 m_media = 0;
    QString m_identifier;
    VLFeed *m_feed = nullptr;
};
