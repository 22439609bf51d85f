#pragma once

#include "platform/VLError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

// The newest release an appcast (an RSS feed of releases) announces: its version, the version shown to
// people, and the page to open for it.
struct VLAppcast
{
    static const QString ErrorDomain; // "VLAppcastErrorDomain"
    enum ErrorCode : qint64 {
        NoChannel = 1,
        NoVersionedItem = 2,
    };

    QVersionNumber version;
    QString displayVersion;
    QString title;
    // An http or https page only: the release notes, else the item's link, else its download. A link of
    // any other scheme (file:, javascript:...) is never offered, since the appcast comes from the network.
    QUrl link;

    // The item with the highest version among those that give one (in the enclosure's "sparkle:version"
    // attribute or a "sparkle:version" element), whatever their order in the file. None with the parse
    // error, or when no item carries a version.
    static std::optional<VLAppcast> newestReleaseInData(const QByteArray &data, VLError *error);
};
