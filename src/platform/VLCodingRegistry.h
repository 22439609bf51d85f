#pragma once

#include "VLCoding.h"

#include <QStringList>

#include <functional>
#include <optional>

class VLKeyedUnarchiver;

// The classes keyed archives may name: for each, the chain written to "$classes" (the class itself first,
// "NSObject" last, so other installations see the ancestry they expect) and the factory that decodes it.
// Registration is the first gate of decoding; each decode call then names which of these it accepts.
class VLCodingRegistry
{
public:
    // Answers null, with the unarchiver's error set, when the archived values do not make an object.
    using Factory = std::function<VLCodingPointer(VLKeyedUnarchiver &)>;
    struct Entry
    {
        QStringList classChain;
        Factory factory;
    };

    // classChain starts with className. A second registration of a name replaces the first.
    static void registerClass(const QString &className, const QStringList &classChain, Factory factory);
    static std::optional<Entry> entryForClassName(const QString &className);
};
