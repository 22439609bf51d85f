#pragma once

#include "VLPrefsViewController.h"

#include "platform/VLNotificationCenter.h"

#include <QPalette>

#include <memory>

class QCheckBox;
class QPushButton;
class VLEditorTheme;
class VLFontPreviewView;

// The Fonts & Colors pane: the description editor's font, and the colours of the theme of the appearance
// the editor is drawn in now (light, or dark unless the editor is always drawn light).
class VLFontsPrefsController : public VLPrefsViewController
{
    Q_OBJECT

public:
    // The theme colours the pane edits, in the order of its colour buttons.
    enum ThemeColor {
        TextColor,
        BackgroundColor,
        TagsColor,
        TagAttributesColor,
        TagValuesColor,
        ThemeColorCount
    };

    explicit VLFontsPrefsController(QWidget *prefsWindow);
    ~VLFontsPrefsController() override;

    QString nibName() const override { return identifier(); }
    QString identifier() const override { return QStringLiteral("FontsPrefs"); }
    QString prefsTitle() const override { return tr("Fonts & Colors"); }
    QString helpAnchor() const override { return QStringLiteral("fonts_prefs"); }

    // Whether the editor is drawn dark: the palette is dark and the editor is not always drawn light.
    static bool isDarkEditorAppearance(bool alwaysUseLightColors, const QPalette &applicationPalette);
    bool canChooseAlwaysShowLightColors() const { return true; }

    const std::shared_ptr<VLEditorTheme> &theme() const { return m_theme; }
    // The palette whose theme is edited.
    QPalette editorAppearance() const { return m_editorAppearance; }
    VLFontPreviewView *fontPreview() const { return m_fontPreview; }
    QPushButton *colorButton(ThemeColor color) const { return m_colorButtons[color]; }
    QCheckBox *alwaysUseLightColorsBox() const { return m_alwaysLight; }

    // Chooses the appearance and loads its saved theme.
    void updateEditorAppearance();
    // Asks for a new colour of the theme and stores it there.
    void chooseColor(ThemeColor color);
    void revertToInitialValues() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadFromDefaults();
    void setThemeColor(ThemeColor color, const QColor &value);

    std::shared_ptr<VLEditorTheme> m_theme;
    QPalette m_editorAppearance;
    VLFontPreviewView *m_fontPreview;
    QPushButton *m_colorButtons[ThemeColorCount];
    QCheckBox *m_alwaysLight;
    VLNotificationCenter::Token m_defaultsObserver = 0;
    VLNotificationCenter::Token m_themeObserver = 0;
};
