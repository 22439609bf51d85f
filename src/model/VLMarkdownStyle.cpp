/*
 * Reads the Markdown settings from the user defaults, with fallbacks for bullet and rule only.
 */
#include "VLMarkdownStyle.h"

#include "platform/VLUserDefaults.h"

VLMarkdownStyle VLMarkdownStyle::fromPreferences()
{
    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    const auto orDefault = [](const QString &value, const QString &fallback) {
        return value.isEmpty() ? fallback : value;
    };
    // The braces fill by position, so the order must follow the struct's fields.
    return {orDefault(defaults.stringForKey(PreferredBulletKey), QStringLiteral("*")),
            defaults.stringForKey(PreferredStrongKey), defaults.stringForKey(PreferredEmphasisKey),
            orDefault(defaults.stringForKey(HardReturnKey), QStringLiteral("***"))};
}
