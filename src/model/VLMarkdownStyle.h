#pragma once

#include <QString>

// The user's Markdown writing preferences, which the conversion from HTML follows.
struct VLMarkdownStyle
{
    inline static const QString PreferredBulletKey = QStringLiteral("VLMarkdownPreferredBullet");
    inline static const QString PreferredStrongKey = QStringLiteral("VLMarkdownPreferredStrong");
    inline static const QString PreferredEmphasisKey = QStringLiteral("VLMarkdownPreferredEmphasis");
    inline static const QString HardReturnKey = QStringLiteral("VLMarkdownHardReturn");

    // The marker of an unordered list item; "*" when the setting is empty.
    QString bullet;
    // Written before and after bold and emphasised text; empty settings stay empty.
    QString strong;
    QString emphasis;
    // The line of a horizontal rule; "***" when the setting is empty.
    QString hardReturn;

    // The settings as they stand now.
    static VLMarkdownStyle fromPreferences();
};
