#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <memory>

// Posted (sender: the theme) after a theme was stored in the user defaults.
inline const QString VLEditorThemeDidChangeNotification =
    QStringLiteral("VLEditorThemeDidChangeNotification");

// The colours the description editor draws HTML with. A theme is stored in the user defaults under its
// name, as a JSON object with the keys "name", "textColor", "backgroundColor", "tagsColor",
// "tagAttributesColor" and "tagValuesColor", each colour as "#rrggbbaa" text.
class VLEditorTheme
{
public:
    // The user defaults of the light and the dark theme.
    static const QString DefaultEditorThemeKey;
    static const QString DarkEditorThemeKey;

    // The user default of the theme for a light or a dark palette.
    static QString defaultsKeyForAppearance(const QPalette &palette);
    // The theme stored for the palette's appearance; its built-in theme (stored at once) when none is
    // stored there or the stored one has no name.
    static std::shared_ptr<VLEditorTheme> savedThemeForAppearance(const QPalette &palette);
    // A new built-in theme for the palette's appearance, stored at once.
    static std::shared_ptr<VLEditorTheme> defaultThemeForAppearance(const QPalette &palette);

    // The light theme stored in the user defaults; the built-in one (stored at once) when none is stored
    // or the stored one has no name or a colour that does not parse.
    static std::shared_ptr<VLEditorTheme> savedDefaultTheme();
    // A new built-in light theme: the palette's text and text background colours and the default HTML
    // colours. Stored at once, replacing the saved light theme.
    static std::shared_ptr<VLEditorTheme> defaultTheme();
    // The same with the text colours of the palette: the light theme of an editor drawn light on a dark
    // desktop takes them from a light palette.
    static std::shared_ptr<VLEditorTheme> defaultTheme(const QPalette &palette);
    // A new built-in dark theme with the dark HTML colours, stored at once under DarkEditorThemeKey.
    static std::shared_ptr<VLEditorTheme> darkTheme();

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QColor &textColor() const { return m_textColor; }
    const QColor &backgroundColor() const { return m_backgroundColor; }
    const QColor &tagsColor() const { return m_tagsColor; }
    const QColor &tagAttributesColor() const { return m_tagAttributesColor; }
    const QColor &tagValuesColor() const { return m_tagValuesColor; }
    // Each setter stores the theme.
    void setTextColor(const QColor &color);
    void setBackgroundColor(const QColor &color);
    void setTagsColor(const QColor &color);
    void setTagAttributesColor(const QColor &color);
    void setTagValuesColor(const QColor &color);

    // Writes the theme under its name and posts VLEditorThemeDidChangeNotification; a nameless theme is not
    // stored.
    void saveThemeToDefaults();

private:
    static std::shared_ptr<VLEditorTheme> savedThemeForKey(const QString &key);
    static std::shared_ptr<VLEditorTheme> builtInTheme(const QString &key, const QPalette &palette,
                                                       const QColor &tagsColor, const QColor &attributesColor,
                                                       const QColor &valuesColor);

    QString m_name;
    QColor m_textColor;
    QColor m_backgroundColor;
    QColor m_tagsColor;
    QColor m_tagAttributesColor;
    QColor m_tagValuesColor;
};
