#pragma once

#include <QString>
#include <QVariantMap>

class VLUserDefaults;

// Which sections of the stacks sharing one autosave name are expanded: the user default
// "VLDisclosureView <name>", a map from section identifier to a bool. A section without an entry is expanded.
class VLDisclosureExpandedState
{
public:
    VLDisclosureExpandedState(VLUserDefaults &defaults, const QString &autosaveName);

    static QString defaultsKey(const QString &autosaveName);

    bool isExpanded(const QString &identifier) const;
    // Rereads the stored map and changes only this entry, so that stacks sharing the name keep each other's
    // sections.
    void setExpanded(const QString &identifier, bool expanded);

private:
    QVariantMap storedMap() const;

    VLUserDefaults &m_defaults;
    QString m_key;
};
