#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

class VLKeyedArchiver;

// An object that a keyed archive can hold. Decoding is not a member: the class's factory, registered with
// VLCodingRegistry, builds the object from a VLKeyedUnarchiver.
class VLCoding
{
public:
    virtual ~VLCoding() = default;
    // The name written to and looked up in the archive's "$classes"; must be registered.
    virtual QString className() const = 0;
    virtual void encodeWithCoder(VLKeyedArchiver &coder) const = 0;
};

// How archived objects travel inside QVariant arrays and dictionaries.
using VLCodingPointer = std::shared_ptr<VLCoding>;
