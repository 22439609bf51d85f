#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"

#include <memory>

class VLFeedAttributes;

// A feed's Twitter sharing settings, stored whole inside its per-feed record under "twitterSettings".
// The settings write back every key they were read with. Main thread only.
class VLTwitterSettings : public VLPropertyListKeeping<VLLibraryObject>
{
public:
    // New settings with the same values and a new identifier, without a record.
    std::shared_ptr<VLTwitterSettings> copy() const;

    // The record that holds the settings and writes them; not an owner.
    VLFeedAttributes *feedAttributes() const { return m_feedAttributes; }
    void setFeedAttributes(VLFeedAttributes *feedAttributes) { m_feedAttributes = feedAttributes; }

    // The Twitter account the feed posts with, as stored with the settings; empty when none is set up.
    QString accountIdentifier() const { return keptPropertyList().value(QStringLiteral("accountIdentifier")).toString(); }
    QString accountName() const { return keptPropertyList().value(QStringLiteral("accountName")).toString(); }

    // The settings have no file of their own: the holding record reports the change, unless the settings
    // are being updated.
    void dataDidChange() override;

protected:
    VLTwitterSettings() = default;

    // Settings of an old library's archive, as Twitter settings or as the general sharing settings that
    // preceded them: "sendUpdates", "accountName" and "accountIdentifier".
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;

    VLFeedAttributes *m_feedAttributes = nullptr;
};
