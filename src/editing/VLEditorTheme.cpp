/*
 * Loads, builds and stores the editor's colour themes in the user defaults. A lookup chooses a
 * key, parses the JSON text stored there and, if that gives no usable theme, builds the built-in
 * one. Building also stores, so a mere lookup can write to the defaults and post the change
 * notification. A theme's name serves as its defaults key, which is how a saved theme is found
 * again.
 */
#include "VLEditorTheme.h"

#include "platform/VLAppearanceExtensions.h"
#include "platform/VLColorExtensions.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUserDefaults.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>

const QString VLEditorTheme::DefaultEditorThemeKey = QStringLiteral("VLDefaultEditorTheme");
const QString VLEditorTheme::DarkEditorThemeKey = QStringLiteral("VLDarkEditorTheme");

namespace {

// Reading and writing share these JSON keys; after a change to one, the values already stored
// under it would no longer be found.
const QString ThemeNameKey = QStringLiteral("name");
const QString TextColorKey = QStringLiteral("textColor");
const QString BackgroundColorKey = QStringLiteral("backgroundColor");
const QString TagsColorKey = QStringLiteral("tagsColor");
const QString TagAttributesColorKey = QStringLiteral("tagAttributesColor");
const QString TagValuesColorKey = QStringLiteral("tagValuesColor");

// A missing or non-text value reaches the parser as an empty string; savedThemeForKey checks the
// resulting colours.
QColor colorIn(const QJsonObject &object, const QString &key)
{
    return VLUserDefaults::fromStoredColorString(object.value(key).toString());
}

} // namespace

QString VLEditorTheme::defaultsKeyForAppearance(const QPalette &palette)
{
    return VLAppearanceExtensions::isDarkAppearance(palette) ? DarkEditorThemeKey : DefaultEditorThemeKey;
}

std::shared_ptr<VLEditorTheme> VLEditorTheme::savedThemeForAppearance(const QPalette &palette)
{
    if (std::shared_ptr<VLEditorTheme> saved = savedThemeForKey(defaultsKeyForAppearance(palette)))
        return saved;
    // The built-in theme is stored under the same key, so it replaces an entry that could not be
    // used.
    return defaultThemeForAppearance(palette);
}

std::shared_ptr<VLEditorTheme> VLEditorTheme::defaultThemeForAppearance(const QPalette &palette)
{
    return VLAppearanceExtensions::isDarkAppearance(palette) ? darkTheme() : defaultTheme(palette);
}

std::shared_ptr<VLEditorTheme> VLEditorTheme::savedDefaultTheme()
{
    // Reads the light key whatever the current appearance is.
    if (std::shared_ptr<VLEditorTheme> saved = savedThemeForKey(DefaultEditorThemeKey))
        return saved;
    return defaultTheme();
}

std::shared_ptr<VLEditorTheme> VLEditorTheme::savedThemeForKey(const QString &key)
{
    const QJsonObject stored =
        QJsonDocument::fromJson(VLUserDefaults::standardUserDefaults().stringForKey(key).toUtf8()).object();
    // Text that is not a JSON object parses to an empty object, so missing, broken and nameless
    // entries all end here.
    if (stored.value(ThemeNameKey).toString().isEmpty())
        return nullptr;
    auto theme = std::make_shared<VLEditorTheme>();
    // Later saves go under this name, not under the key passed in; the two agree for entries
    // written by saveThemeToDefaults.
    theme->m_name = stored.value(ThemeNameKey).toString();
    // The fields are set directly because the setters would write the half-filled theme back and
    // post a notification for each colour.
    theme->m_textColor = colorIn(stored, TextColorKey);
    theme->m_backgroundColor = colorIn(stored, BackgroundColorKey);
    theme->m_tagsColor = colorIn(stored, TagsColorKey);
    theme->m_tagAttributesColor = colorIn(stored, TagAttributesColorKey);
    theme->m_tagValuesColor = colorIn(stored, TagValuesColorKey);
    // A colour that does not parse would draw the editor in black; the built-in theme stands in for it.
    for (const QColor *color : {&theme->m_textColor, &theme->m_backgroundColor, &theme->m_tagsColor,
                                &theme->m_tagAttributesColor, &theme->m_tagValuesColor}) {
        if (!color->isValid())
            return nullptr;
    }
    return theme;
}

std::shared_ptr<VLEditorTheme> VLEditorTheme::defaultTheme()
{
    return defaultTheme(QGuiApplication::palette());
}

std::shared_ptr<VLEditorTheme> VLEditorTheme::defaultTheme(const QPalette &palette)
{
    return builtInTheme(DefaultEditorThemeKey, palette, VLColorExtensions::defaultHTMLTagsColor(),
                        VLColorExtensions::defaultHTMLAttributesColor(),
                        VLColorExtensions::defaultHTMLValuesColor());
}

std::shared_ptr<VLEditorTheme> VLEditorTheme::darkTheme()
{
    return builtInTheme(
        DarkEditorThemeKey, QGuiApplication::palette(), VLColorExtensions::defaultDarkHTMLTagsColor(),
        VLColorExtensions::defaultDarkHTMLAttributesColor(), VLColorExtensions::defaultDarkHTMLValuesColor());
}

std::shared_ptr<VLEditorTheme> VLEditorTheme::builtInTheme(const QString &key, const QPalette &palette,
                                                           const QColor &tagsColor,
                                                           const QColor &attributesColor,
                                                           const QColor &valuesColor)
{
    auto theme = std::make_shared<VLEditorTheme>();
    // The key becomes the name, so the save below lands where savedThemeForKey looks; without a
    // name nothing would be stored.
    theme->m_name = key;
    theme->m_textColor = palette.color(QPalette::Text);
    theme->m_backgroundColor = palette.color(QPalette::Base);
    theme->m_tagsColor = tagsColor;
    theme->m_tagAttributesColor = attributesColor;
    theme->m_tagValuesColor = valuesColor;
    // Observers are notified during this call, before the caller has received the theme.
    theme->saveThemeToDefaults();
    return theme;
}

void VLEditorTheme::setTextColor(const QColor &color)
{
    // The old value is not compared, so setting the same colour again still writes and posts; the
    // other setters behave alike.
    m_textColor = color;
    saveThemeToDefaults();
}

void VLEditorTheme::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    saveThemeToDefaults();
}

void VLEditorTheme::setTagsColor(const QColor &color)
{
    m_tagsColor = color;
    saveThemeToDefaults();
}

void VLEditorTheme::setTagAttributesColor(const QColor &color)
{
    m_tagAttributesColor = color;
    saveThemeToDefaults();
}

void VLEditorTheme::setTagValuesColor(const QColor &color)
{
    m_tagValuesColor = color;
    saveThemeToDefaults();
}

void VLEditorTheme::saveThemeToDefaults()
{
    // Without a name there is no key to write under, and the notification is skipped too.
    if (m_name.isEmpty())
        return;
    const QJsonObject archived{
        {ThemeNameKey, m_name},
        {TextColorKey, VLUserDefaults::storedColorString(m_textColor)},
        {BackgroundColorKey, VLUserDefaults::storedColorString(m_backgroundColor)},
        {TagsColorKey, VLUserDefaults::storedColorString(m_tagsColor)},
        {TagAttributesColorKey, VLUserDefaults::storedColorString(m_tagAttributesColor)},
        {TagValuesColorKey, VLUserDefaults::storedColorString(m_tagValuesColor)}};
    // Stored as text, since savedThemeForKey reads it back with stringForKey.
    VLUserDefaults::standardUserDefaults().setObject(
        QString::fromUtf8(QJsonDocument(archived).toJson(QJsonDocument::Compact)), m_name);
    // Posted after the write, so an observer that reads the defaults finds the new colours. An
    // observer that calls a setter on the theme would cause another post.
    VLNotificationCenter::defaultCenter().postNotification(VLEditorThemeDidChangeNotification, this);
}
