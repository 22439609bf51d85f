#pragma once

#include "feedxml/VLFeedExtensionItemAttributes.h"

#include <QUrl>

// The item-level appcast values: the release notes link, the minimum system version and the critical-update
// flag.
class VLSparkleItemAttributes : public VLFeedExtensionItemAttributes
{
public:
    // "VLSparkleItemAttributes", the class name in keyed archives.
    static const QString ClassName;

    VLSparkleItemAttributes() = default;

    // Undoable: "Set Release Notes Link", "Set Minimum System Version", "Set Criticial Update".
    const QUrl &releaseNotesLink() const { return m_releaseNotesLink; }
    void setReleaseNotesLink(const QUrl &link);
    const QString &minimumSystemVersion() const { return m_minimumSystemVersion; }
    void setMinimumSystemVersion(const QString &version);
    bool isCriticalUpdate() const { return m_isCriticalUpdate; }
    void setIsCriticalUpdate(bool isCriticalUpdate);

    // "sparkle:releaseNotesLink", "sparkle:minimumSystemVersion" (each when set), then "sparkle:tags" holding
    // one empty "sparkle:criticalUpdate" when the update is critical.
    void writeToElement(VLXMLWriterElement &item) const override;
    // "releaseNotesLink" (line breaks removed), "minimumSystemVersion", and "tags", which clears the flag
    // without an undo step and sets it for each "sparkle:criticalUpdate" inside; other names are ignored.
    void readElementWithName(const QString &name, const QString &value, const VLXMLElement &element) override;
    // A release notes link must be http or https: "Sparkle" 10002 under "releaseNotesLink" otherwise.
    bool isValid(VLValidationErrors &errors) override;
    static constexpr qint64 InvalidReleaseNotesLinkError = 10002;

    // No link, no minimum system version and not critical.
    bool isEmpty() const override;
    // "releaseNotesLink", "minimumSystemVersion", "isCriticalUpdate".
    void setValueForKey(const QString &key, const QVariant &value) override;

    // A new object with the three values, the item and the undo manager.
    std::shared_ptr<VLSparkleItemAttributes> copy() const;

    QString className() const override { return ClassName; }
    // "releaseNotesLink", "minimumSystemVersion", "criticalUpdate" (a boolean).
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static std::shared_ptr<VLSparkleItemAttributes> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();

private:
    QUrl m_releaseNotesLink;
    QString m_minimumSystemVersion;
    bool m_isCriticalUpdate = false;
};
