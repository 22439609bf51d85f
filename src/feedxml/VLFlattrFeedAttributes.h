#pragma once

#include "platform/VLError.h"

#include "model/VLValidationErrors.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class VLFeed;
class VLFlattrCategory;
class VLFlattrLanguage;
class VLXMLElement;
class VLXMLWriterElement;

// A channel's Flattr payment link: the details of the thing being paid for. Every feed has one; it reaches
// the feed file only when the feed uses the Flattr extension, as an "atom:link" with rel "payment" whose
// address is the service's auto-submit endpoint with the details in its query.
class VLFlattrFeedAttributes : public std::enable_shared_from_this<VLFlattrFeedAttributes>
{
public:
    // "VLFlattrErrorDomain": 10001 a missing value, 10002 a link without a query.
    static const QString ErrorDomain;
    enum ErrorCode : qint64 { MissingValueError = 10001, InvalidLinkError = 10002 };
    // "VLFlattrServiceHost": the setting naming the service's host, "flattr.com" when not set.
    static const QString ServiceHostDefaultsKey;
    // The auto-submit endpoint: "https://", the host, "/submit/auto".
    static QString autoSubmitEndpoint();

    VLFlattrFeedAttributes() = default;
    VLFlattrFeedAttributes(const VLFlattrFeedAttributes &) = delete;
    VLFlattrFeedAttributes &operator=(const VLFlattrFeedAttributes &) = delete;

    // Each setter does nothing for the stored value; otherwise it registers its inverse on the application's
    // undo manager, stores the value and saves the feed: "Set Flattr Username", "Set URL", "Set Title",
    // "Set Description", "Set Language", "Set Tags", "Set Category", "Set Hidden".
    const QString &userName() const { return m_userName; }
    void setUserName(const QString &userName);
    // The address of the thing being paid for.
    const QUrl &URL() const { return m_URL; }
    void setURL(const QUrl &URL);
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &descriptionText);
    const std::shared_ptr<const VLFlattrLanguage> &language() const { return m_language; }
    void setLanguage(const std::shared_ptr<const VLFlattrLanguage> &language);
    const QString &tags() const { return m_tags; }
    void setTags(const QString &tags);
    const std::shared_ptr<const VLFlattrCategory> &category() const { return m_category; }
    void setCategory(const std::shared_ptr<const VLFlattrCategory> &category);
    // Hide the thing on the service.
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden);

    // The owning feed; set by the feed, not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }

    // The last result of validate.
    const VLValidationErrors &errors() const { return m_errors; }
    // Empties errors; YES when the feed does not use the Flattr extension, else isValid into errors.
    bool validate();
    // A user name ("userName") and a URL ("URL") are needed: VLFlattrErrorDomain 10001 for each missing.
    bool isValid(VLValidationErrors *errors) const;

    // Appends the payment link: the query holds "user_id", "url", "title", "description", "language",
    // "tags", "hidden" ("1") and "category" in this order, each only when set, every character but the
    // unreserved ones of RFC 3986 percent-encoded.
    void writeToElement(VLXMLWriterElement &channel) const;
    // An "atom:link" with rel "payment" whose href begins with the auto-submit endpoint.
    static bool atomElementIsFlattrPaymentURL(const VLXMLElement &element);
    // Takes the values of a recognised link through the setters; NO with 10002 (no query) or the form
    // parser's error, both logged, and nothing changed.
    bool readAtomLinkElement(const VLXMLElement &element, VLError *error);

    // A new object with the same values and no feed.
    std::shared_ptr<VLFlattrFeedAttributes> copy() const;

private:
    // Compares, registers the inverse, stores and saves the feed.
    template <typename V, typename Setter>
    void changeValue(V &field, const V &value, Setter setter, const char *actionName);

    QString m_userName;
    QUrl m_URL;
    QString m_title;
    QString m_descriptionText;
    std::shared_ptr<const VLFlattrLanguage> m_language;
    QString m_tags;
    std::shared_ptr<const VLFlattrCategory> m_category;
    bool m_hidden = false;
    VLFeed *m_feed = nullptr;
    VLValidationErrors m_errors;
};
