/*
 * Checks that a settings store bound to a file in a temporary folder keeps typed values and gives
 * them back. Each test builds its own store and writes through its setters, then reads keys back
 * or follows the notifications the store posts as sender. An absent key reads as an invalid colour
 * or as 0.0.
 */
#include "platform/VLNotificationCenter.h"
#include "platform/VLUserDefaults.h"

#include "VLTestSupport.h"

#include <gtest/gtest.h>

TEST(VLUserDefaults, KeepsColoursAsRGBAText)
{
    VLUserDefaults defaults(VLTest::makeTemporaryFolder() + QStringLiteral("/Velmor.conf"));
    // The text holds red, green, blue, then alpha, two hexadecimal digits apiece: 136 is 88, 18 is
    // 12, 128 is 80 and 64 is 40.
    const QColor translucent(136, 18, 128, 64);
    defaults.setColor(translucent, QStringLiteral("VLEditTagsColor"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("VLEditTagsColor")), QStringLiteral("#88128040"));
    EXPECT_EQ(defaults.colorForKey(QStringLiteral("VLEditTagsColor")), translucent);
    EXPECT_EQ(VLUserDefaults::fromStoredColorString(QStringLiteral("#FFFFFFFF")), QColor(Qt::white));

    // The last three have the right length of nine but a bad digit; a lenient number parser would
    // accept the sign or the 0x prefix.
    for (const char *malformed :
         {"", "#fff", "#ffffff", "#ffffffff0", "ffffffffff", "#fffffffg", "#+fffffff", "#0xffffff"})
        EXPECT_FALSE(VLUserDefaults::fromStoredColorString(QString::fromLatin1(malformed)).isValid())
            << malformed;
    EXPECT_FALSE(defaults.colorForKey(QStringLiteral("absent")).isValid());
}

TEST(VLUserDefaults, ReadsFloatsBackAsNumbers)
{
    VLUserDefaults defaults(VLTest::makeTemporaryFolder() + QStringLiteral("/Velmor.conf"));
    defaults.setObject(12.5, QStringLiteral("VLEditFontSizeName"));
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("VLEditFontSizeName")), 12.5);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("absent")), 0.0);
}

TEST(VLUserDefaults, TellsObserversOfEveryChangedKey)
{
    VLUserDefaults defaults(VLTest::makeTemporaryFolder() + QStringLiteral("/Velmor.conf"));
    QStringList changed;
    // The callback writes to a local list, so the observer has to be removed before the test
    // returns.
    const VLNotificationCenter::Token observer = VLNotificationCenter::defaultCenter().addObserver(
        VLUserDefaultsDidChangeNotification, &defaults,
        [&](const VLNotification &notification) { changed.append(notification.userInfo.value(QStringLiteral("key")).toString()); });
    defaults.setObject(true, QStringLiteral("VLAutoCheckSpelling"));
    // A removal is announced like a change, which is why the key is expected twice.
    defaults.removeObjectForKey(QStringLiteral("VLAutoCheckSpelling"));
    defaults.setColor(Qt::red, QStringLiteral("VLEditTagsColor"));
    VLNotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_EQ(changed, (QStringList{QStringLiteral("VLAutoCheckSpelling"), QStringLiteral("VLAutoCheckSpelling"),
                                    QStringLiteral("VLEditTagsColor")}));
}
