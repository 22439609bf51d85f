#pragma once

#include "platform/VLError.h"

#include "model/VLValidationErrors.h"

#include <QString>
#include <QUrl>

#include <memory>

class VLFeed;
class VLXMLElement;

// A channel's Flattr payment link: the details of the thing being paid for. Every feed has one; it reaches
// the feed file only when the feed uses the Flattr extension.
class VLFlattrFeedAttributes
{
public:
    VLFlattrFeedAttributes() = default;
    VLFlattrFeedAttributes(const VLFlattrFeedAttributes &) = delete;
    VLFlattrFeedAttributes &operator=(const VLFlattrFeedAttributes &) = delete;

    const QString &userName() const { return m_userName; }
    void setUserName(const QString &userName) { m_userName = userName; }
    // The address of the thing being paid for.
    const QUrl &URL() const { return m_URL; }
    void setURL(const QUrl &URL) { m_URL = URL; }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &descriptionText) { m_descriptionText = descriptionText; }
    const QString &tags() const { return m_tags; }
    void setTags(const QString &tags) { m_tags = tags; }
    // Hide the thing on the service.
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    // The owning feed; set by the feed, not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }

    // Filled by validate; the feed reports them only while it uses the Flattr extension.
    const VLValidationErrors &errors() const { return m_errors; }
    // Empties errors. The payment link has no checks of its own yet, so every feed passes.
    bool validate()
    {
        m_errors.clear();
        return true;
    }

    // The payment link is an "atom:link" of the channel. Until the Flattr pane exists no link is written
    // or recognised: isValid answers NO and atomElementIsFlattrPaymentURL NO.
    static bool atomElementIsFlattrPaymentURL(const VLXMLElement &element);
    bool readAtomLinkElement(const VLXMLElement &element, VLError *error);
    bool isValid(VLValidationErrors *errors) const;
    void writeToElement(VLXMLElement &channel) const;

    // A new object with the same values and no feed.
    std::shared_ptr<VLFlattrFeedAttributes> copy() const;

private:
    QString m_userName;
    QUrl m_URL;
    QString m_title;
    QString m_descriptionText;
    QString m_tags;
    bool m_hidden = false;
    VLFeed *m_feed = nullptr;
    VLValidationErrors m_errors;
};
