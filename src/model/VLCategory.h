#pragma once

#include "model/VLValidationErrors.h"
#include "platform/VLCoding.h"

#include <QString>

#include <memory>

class VLError;
class VLFeed;
class VLKeyedArchiver;
class VLKeyedUnarchiver;
class VLUndoManager;
class VLXMLElement;
class VLXMLWriterElement;

// Posted after a category's name changed (object: the category), so that editors showing it follow.
inline const QString VLCategoryNameDidChangeNotification =
    QStringLiteral("VLCategoryNameDidChangeNotification");

// One RSS "category" element of the channel or of an item: a name with an optional domain.
class VLCategory : public VLCoding, public std::enable_shared_from_this<VLCategory>
{
public:
    // "VLCategory", the class name in keyed archives.
    static const QString ClassName;
    // "Category", the domain of validation errors.
    static const QString ErrorDomain;
    static constexpr qint64 ValidationError = 10001;

    // A new category with a fresh identifier and no values.
    VLCategory();
    VLCategory(const VLCategory &) = delete;
    VLCategory &operator=(const VLCategory &) = delete;

    static std::shared_ptr<VLCategory> categoryWithName(const QString &name, const QString &domain);
    // The category of a "category" element: its text as the name, untrimmed, and its "domain" attribute.
    // None for an element without text.
    static std::shared_ptr<VLCategory> categoryWithElement(const VLXMLElement &element);
    // Appends a "category" element with the name as text, with a "domain" attribute only when there is one.
    void writeToElement(VLXMLWriterElement &parent) const;

    // The setters are undoable ("Set Category Name", "Set Category Domain") and save the feed of a
    // channel category; a changed name is then announced with VLCategoryNameDidChangeNotification.
    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const QString &domain() const { return m_domain; }
    void setDomain(const QString &domain);
    // An upper-case UUID string that tells categories apart (also the key of the category's validation
    // errors); never written to the feed file.
    const QString &identifier() const { return m_identifier; }

    // The feed of a channel category; none for an item's categories. Not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }
    // The item editor's undo manager once the owning item handed one over, else the application-wide one.
    VLUndoManager *undoManager() const;
    // How often the name or the domain changed: what the items sharing the category have written of it
    // stays current while this stays the same.
    quint64 changeCount() const { return m_changeCount; }
    void itemValueDidChange() { ++m_changeCount; }
    void setUndoManager(VLUndoManager *undoManager) { m_undoManager = undoManager; }

    // YES when both name and domain are empty.
    bool isEmpty() const;
    // Adds an error under "name" when the name is empty. The dictionary may be null: only the answer counts.
    bool isValid(VLValidationErrors *errors) const;

    // The checks of the editing fields. Each takes line breaks and then control and illegal characters out
    // of the proposed value; a name left empty is refused with the error, a domain is always accepted.
    static bool validateName(QString &name, VLError *error);
    static bool validateDomain(QString &domain, VLError *error);

    // A new category with the same name and domain and an identifier of its own; no feed, no undo manager.
    std::shared_ptr<VLCategory> copy() const;

    QString className() const override { return ClassName; }
    // "name", "domain", "identifier".
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    // Keeps the archived identifier when it is a UUID string (it names the category's validation errors),
    // else makes a new one. No feed, no undo manager.
    static std::shared_ptr<VLCategory> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();

private:
    quint64 m_changeCount = 0;
    void saveFeed() const;

    QString m_name;
    QString m_domain;
    QString m_identifier;
    VLFeed *m_feed = nullptr;
    VLUndoManager *m_undoManager = nullptr;
};
