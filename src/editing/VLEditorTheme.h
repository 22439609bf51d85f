#pragma once

#include <QColor>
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
    // The user default of the light theme.
    static const QString DefaultEditorThemeKey;

    // The light theme stored in the user defaults; the built-in one (stored at once) when none is stored
    // or the stored one has no name.
    static std::shared_ptr<VLEditorTheme> savedDefaultTheme();
    // A new built-in light theme: the palette's text and text background colours and the default HTML
    // colours. Stored at once, replacing the saved light theme.
    static std::shared_ptr<VLEditorTheme> defaultTheme();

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
    QString m_name;
    QColor m_textColor;
    QColor m_backgroundColor;
    QColor m_tagsColor;
    QColor m_tagAttributesColor;
    QColor m_tagValuesColor;
};
