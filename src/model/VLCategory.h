#pragma once

#include "platform/VLCoding.h"

#include <QString>

#include <memory>

class VLFeed;
class VLKeyedArchiver;
class VLKeyedUnarchiver;
class VLUndoManager;

// One RSS "category" element of the channel or of an item: a name with an optional domain.
class VLCategory : public VLCoding
{
public:
    // "VLCategory", the class name in keyed archives.
    static const QString ClassName;

    // A new category with a fresh identifier and no values.
    VLCategory();
    VLCategory(const VLCategory &) = delete;
    VLCategory &operator=(const VLCategory &) = delete;

    static std::shared_ptr<VLCategory> categoryWithName(const QString &name, const QString &domain);

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &domain() const { return m_domain; }
    void setDomain(const QString &domain) { m_domain = domain; }
    // An upper-case UUID string that tells categories apart (also the key of the category's validation
    // errors); never written to the feed file.
    const QString &identifier() const { return m_identifier; }

    // The feed of a channel category; none for an item's categories. Not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }
    // The item editor's undo manager once the owning item handed one over, else the application-wide one.
    VLUndoManager *undoManager() const;
    void setUndoManager(VLUndoManager *undoManager) { m_undoManager = undoManager; }

    // YES when both name and domain are empty.
    bool isEmpty() const;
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
    QString m_name;
    QString m_domain;
    QString m_identifier;
    VLFeed *m_feed = nullptr;
    VLUndoManager *m_undoManager = nullptr;
};
