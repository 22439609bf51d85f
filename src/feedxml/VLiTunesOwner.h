#pragma once

#include "model/VLValidationErrors.h"

#include <QString>

#include <memory>

class VLLibraryObject;
class VLXMLElement;
class VLXMLWriterElement;
class VLiTunesChannelAttributes;

// The "itunes:owner" of a podcast: the name and e-mail address the directory contacts. Its setters are
// undoable on the application-wide undo manager and save the owning channel's feed. Main thread only.
class VLiTunesOwner : public std::enable_shared_from_this<VLiTunesOwner>
{
public:
    VLiTunesOwner();
    VLiTunesOwner(const VLiTunesOwner &) = delete;
    VLiTunesOwner &operator=(const VLiTunesOwner &) = delete;

    // A new owner from an "itunes:owner" element: "itunes:name" and "itunes:email" children set the name
    // and the address (a later child replaces an earlier one); anything else is ignored.
    static std::shared_ptr<VLiTunesOwner> ownerWithElement(const VLXMLElement &element);

    // "Set Podcast Owner Name", "Set Podcast Owner Email".
    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    // A UUID string made at creation.
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }

    // The channel attributes that own the owner; held weakly.
    VLiTunesChannelAttributes *iTunesAttributes() const;
    void setITunesAttributes(VLiTunesChannelAttributes *attributes);

    // The editors' field cleaners: line breaks, then control and unassigned characters removed.
    static bool validateName(QString &name, VLError *error);
    static bool validateEmail(QString &email, VLError *error);

    // Neither a name nor an address.
    bool isEmpty() const { return m_name.isEmpty() && m_email.isEmpty(); }
    // Appends "itunes:owner" holding "itunes:name" and "itunes:email", each only when not empty.
    void writeToElement(VLXMLWriterElement &channel) const;
    // Adds an error per faulty field (domain "iTunes"); NO when it added any.
    bool isValid(VLValidationErrors &errors) const;

    // A new owner (its own identifier) with the same name and address.
    std::shared_ptr<VLiTunesOwner> copy() const;

private:
    // Stores a different text with an undo step on the application-wide undo manager, then saves the feed.
    void changeText(QString &field, const QString &value, void (VLiTunesOwner::*setter)(const QString &),
                    const char *actionName);
    void saveFeed() const;

    QString m_name;
    QString m_email;
    QString m_identifier;
    std::weak_ptr<VLLibraryObject> m_iTunesAttributes;
};
