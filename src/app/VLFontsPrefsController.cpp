/*
 * Builds the pane for the editor's font and theme colours and keeps it in step with the user
 * defaults and the stored theme. Controls write to the defaults or to m_theme; two notification
 * observers then bring the values back through reloadFromDefaults(), which fills the controls.
 * updateEditorAppearance() comes before that whenever light or dark may have changed, since it
 * decides which theme m_theme is. Loading therefore needs m_theme to be set, which the constructor
 * sees to at its end.
 */
#include "VLFontsPrefsController.h"

#include "VLFontPreviewView.h"

#include "editing/VLEditorFont.h"
#include "editing/VLEditorTheme.h"
#include "platform/VLAppearanceExtensions.h"
#include "platform/VLUserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString AlwaysUseLightColorsKey = QStringLiteral("VLEditorAlwaysUseLightColors");
constexpr double DefaultFontSize = 12.0;

VLUserDefaults &fontsDefaults()
{
    return VLUserDefaults::standardUserDefaults();
}

// An invalid colour gives a transparent swatch, since a pixmap starts with undefined content and
// has to be filled with something.
QIcon swatch(const QColor &color)
{
    QPixmap pixmap(28, 14);
    pixmap.fill(color.isValid() ? color : QColor(Qt::transparent));
    return QIcon(pixmap);
}

} // namespace

VLFontsPrefsController::VLFontsPrefsController(QWidget *prefsWindow)
    : VLPrefsViewController(prefsWindow), m_fontPreview(new VLFontPreviewView),
      m_alwaysLight(new QCheckBox(tr("Always use light colors in the editor")))
{
    m_fontPreview->setObjectName(QStringLiteral("fontPreview"));
    m_fontPreview->setFontNamePrefsKey(VLEditorFont::FontNameKey);
    m_fontPreview->setFontSizePrefsKey(VLEditorFont::FontSizeKey);

    auto *form = new QFormLayout;
    form->addRow(tr("Editor font:"), m_fontPreview);
    const char *const titles[ThemeColorCount] = {QT_TR_NOOP("Text:"), QT_TR_NOOP("Background:"),
                                                 QT_TR_NOOP("Tags:"), QT_TR_NOOP("Attributes:"),
                                                 QT_TR_NOOP("Values:")};
    // The index is at once the ThemeColor value, the place in m_colorButtons and the place in
    // titles, so the titles must follow the order of the enum.
    for (int color = 0; color < ThemeColorCount; ++color) {
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("color%1").arg(color));
        button->setIconSize(QSize(28, 14));
        button->setFixedWidth(64);
        // The index is captured by value, so each button keeps its own: the button "color2" asks
        // for TagsColor.
        connect(button, &QPushButton::clicked, this, [this, color] { chooseColor(ThemeColor(color)); });
        m_colorButtons[color] = button;
        form->addRow(tr(titles[color]), button);
    }
    m_alwaysLight->setObjectName(AlwaysUseLightColorsKey);
    m_alwaysLight->setEnabled(canChooseAlwaysShowLightColors());
    connect(m_alwaysLight, &QCheckBox::toggled, this,
            [](bool alwaysLight) { fontsDefaults().setObject(alwaysLight, AlwaysUseLightColorsKey); });
    form->addRow(m_alwaysLight);

    auto *layout = new QVBoxLayout(this);
    // The widgets were created without a parent; adding the form to the pane's layout makes them
    // children of the pane, which then deletes them.
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(makeButtonRow());

    VLUserDefaults *standard = &fontsDefaults();
    // The key decides how much is redone: the light-colours key may change the theme, the two font
    // keys only need the controls filled again, and other keys are ignored.
    m_defaultsObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLUserDefaultsDidChangeNotification, standard, [this](const VLNotification &notification) {
            const QString key = notification.userInfo.value(QStringLiteral("key")).toString();
            if (key == AlwaysUseLightColorsKey)
                updateEditorAppearance();
            else if (key == VLEditorFont::FontNameKey || key == VLEditorFont::FontSizeKey)
                reloadFromDefaults();
        });
    m_themeObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLEditorThemeDidChangeNotification, nullptr, [this](const VLNotification &notification) {
            // A theme stored elsewhere (another window, a reset) is read back; the pane's own is shown.
            if (notification.object != m_theme.get())
                m_theme = VLEditorTheme::savedThemeForAppearance(m_editorAppearance);
            reloadFromDefaults();
        });
    qApp->installEventFilter(this);
    // m_theme is null until this call, and reloadFromDefaults() dereferences it.
    updateEditorAppearance();
}

// The callbacks hold a bare pointer to the pane, so they must be gone before it is.
VLFontsPrefsController::~VLFontsPrefsController()
{
    VLNotificationCenter::defaultCenter().removeObserver(m_defaultsObserver);
    VLNotificationCenter::defaultCenter().removeObserver(m_themeObserver);
}

bool VLFontsPrefsController::isDarkEditorAppearance(bool alwaysUseLightColors,
                                                    const QPalette &applicationPalette)
{
    return !alwaysUseLightColors && VLAppearanceExtensions::isDarkAppearance(applicationPalette);
}

// With a dark desktop and the box checked, dark is false and forcedLight true, so the white
// palette picks the theme. With the box unchecked, or on a light desktop, the application's
// palette is used as it is.
void VLFontsPrefsController::updateEditorAppearance()
{
    const QPalette application = QApplication::palette();
    const bool dark =
        isDarkEditorAppearance(fontsDefaults().boolForKey(AlwaysUseLightColorsKey), application);
    // A plain light palette stands for the light appearance while the desktop is dark.
    const bool forcedLight = !dark && VLAppearanceExtensions::isDarkAppearance(application);
    m_editorAppearance = forcedLight ? QPalette(QColor(Qt::white)) : application;
    m_theme = VLEditorTheme::savedThemeForAppearance(m_editorAppearance);
    reloadFromDefaults();
}

void VLFontsPrefsController::reloadFromDefaults()
{
    m_fontPreview->setFontNameAndSize(fontsDefaults().stringForKey(VLEditorFont::FontNameKey),
                                      fontsDefaults().doubleForKey(VLEditorFont::FontSizeKey));
    m_fontPreview->setTextColor(m_theme->textColor());
    m_fontPreview->setBackgroundColor(m_theme->backgroundColor());
    // Indexed by ThemeColor, so the order must be that of the enum; a swapped pair would put a
    // colour on the wrong button.
    const QColor colors[ThemeColorCount] = {m_theme->textColor(), m_theme->backgroundColor(),
                                            m_theme->tagsColor(), m_theme->tagAttributesColor(),
                                            m_theme->tagValuesColor()};
    for (int color = 0; color < ThemeColorCount; ++color)
        m_colorButtons[color]->setIcon(swatch(colors[color]));
    // Without the blocker, setChecked() would emit toggled(), and its handler would write to the
    // defaults the value just read from them.
    const QSignalBlocker blocker(m_alwaysLight);
    m_alwaysLight->setChecked(fontsDefaults().boolForKey(AlwaysUseLightColorsKey));
}

void VLFontsPrefsController::chooseColor(ThemeColor color)
{
    const QColor current[ThemeColorCount] = {m_theme->textColor(), m_theme->backgroundColor(),
                                             m_theme->tagsColor(), m_theme->tagAttributesColor(),
                                             m_theme->tagValuesColor()};
    QColorDialog dialog(current[color], window());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Cancelling leaves the theme as it was.
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid())
        setThemeColor(color, dialog.selectedColor());
}

// Changes the theme only; filling the controls again is left to the observer of the theme
// notification.
void VLFontsPrefsController::setThemeColor(ThemeColor color, const QColor &value)
{
    switch (color) {
    case TextColor:
        m_theme->setTextColor(value);
        break;
    case BackgroundColor:
        m_theme->setBackgroundColor(value);
        break;
    case TagsColor:
        m_theme->setTagsColor(value);
        break;
    case TagAttributesColor:
        m_theme->setTagAttributesColor(value);
        break;
    case TagValuesColor:
        m_theme->setTagValuesColor(value);
        break;
    // The number of colours, not a colour: listed so that the switch names every value of the
    // enum, and changes nothing.
    case ThemeColorCount:
        break;
    }
}

void VLFontsPrefsController::revertToInitialValues()
{
    // No row of the form shows this setting or the link target, yet the pane's reset covers both.
    fontsDefaults().setObject(true, QStringLiteral("VLEditorAskWhenSaving"));
    fontsDefaults().removeObjectForKey(QStringLiteral("VLEditorDefaultLinkTarget"));
    // Written before the theme is chosen below, because the observer of this key sets
    // m_editorAppearance anew.
    fontsDefaults().setObject(false, AlwaysUseLightColorsKey);
    fontsDefaults().setObject(QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                              VLEditorFont::FontNameKey);
    fontsDefaults().setObject(float(DefaultFontSize), VLEditorFont::FontSizeKey);
    m_theme = VLEditorTheme::defaultThemeForAppearance(m_editorAppearance);
    // The null sender differs from m_theme, so this pane's own observer reads the saved theme
    // back, as for a change made elsewhere.
    VLNotificationCenter::defaultCenter().postNotification(VLEditorThemeDidChangeNotification, nullptr);
}

bool VLFontsPrefsController::eventFilter(QObject *watched, QEvent *event)
{
    // The desktop switched its colours, maybe between light and dark: the theme of that appearance is edited.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        updateEditorAppearance();
    // A filter on the application object sees the events of other objects too, so all of them are
    // passed on to the base class.
    return VLPrefsViewController::eventFilter(watched, event);
}
