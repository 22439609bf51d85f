/*
 * Works the Fonts pane of the preferences as a user would and checks what reaches the stored
 * defaults, the light and dark editor themes, the font preview and an open editor. Those parts
 * meet in the shared user defaults: a value written there is expected to show in a preview or
 * editor that already exists. Which theme the pane edits depends on the application palette and on
 * VLEditorAlwaysUseLightColors, so tests that start dark set the palette before they open the
 * pane. The fixture clears the themes and stores a known font before each test.
 */
#include "VLModalWidgets.h"
#include "VLPrefsTestFixture.h"
#include "VLScriptedAlerts.h"

#include "VLTestSupport.h"
#include "app/VLFontPreviewView.h"
#include "app/VLFontsPrefsController.h"
#include "editing/VLEditorTheme.h"
#include "editing/ui/VLHTMLTextView.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QPushButton>
#include <QTest>

namespace {

VLUserDefaults &fontsDefaults()
{
    return VLUserDefaults::standardUserDefaults();
}

// QPalette derives its other colours from the one it is constructed with; the four roles that
// matter for light text on a dark ground are then set outright.
QPalette darkPalette()
{
    QPalette palette(QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    return palette;
}

// The application palette for the life of a test.
class ApplicationPalette
{
public:
    // The old palette is saved before the body replaces it, and the destructor puts it back even
    // when a failed ASSERT leaves the test early.
    explicit ApplicationPalette(const QPalette &palette) : m_saved(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ApplicationPalette() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

} // namespace

class VLFontsPrefsTest : public VLPrefsTestFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, then this one's own starting values.
        VLPrefsTestFixture::SetUp();
        for (const QString &key : {VLEditorTheme::DefaultEditorThemeKey, VLEditorTheme::DarkEditorThemeKey,
                                   QStringLiteral("VLEditorAlwaysUseLightColors")})
            fontsDefaults().removeObjectForKey(key);
        fontsDefaults().setObject(QStringLiteral("DejaVu Sans Mono"), QStringLiteral("VLEditFontName"));
        fontsDefaults().setObject(12.0, QStringLiteral("VLEditFontSizeName"));
    }
    // The cast is not checked at run time; it holds because showFontsPrefs has just made the Fonts
    // pane the current one.
    VLFontsPrefsController *pane()
    {
        controller().showFontsPrefs();
        return static_cast<VLFontsPrefsController *>(currentPane());
    }
};

// The palette is passed in, so all four combinations can be tried without touching the
// application's own.
TEST(VLFontsPrefsLogicTests, TheEditorIsDarkOnlyInADarkPaletteWithoutAlwaysLight)
{
    const QPalette light(QColor(Qt::white));
    EXPECT_TRUE(VLFontsPrefsController::isDarkEditorAppearance(false, darkPalette()));
    EXPECT_FALSE(VLFontsPrefsController::isDarkEditorAppearance(true, darkPalette()));
    EXPECT_FALSE(VLFontsPrefsController::isDarkEditorAppearance(false, light));
    EXPECT_FALSE(VLFontsPrefsController::isDarkEditorAppearance(true, light));
}

TEST_F(VLFontsPrefsTest, TheFontPreviewShowsTheStoredFontOrTheApplicationFont)
{
    VLFontPreviewView *preview = pane()->fontPreview();
    EXPECT_EQ(preview->previewText(), QStringLiteral("DejaVu Sans Mono 12.0"));

    // The preview already exists, so it has to follow the stored values. When the family is not
    // installed the stored size is dropped too: the preview shows the application font's size, not
    // 15, while both stored values stay as they are.
    fontsDefaults().setObject(QStringLiteral("No Such Family Anywhere"), QStringLiteral("VLEditFontName"));
    fontsDefaults().setObject(15.0, QStringLiteral("VLEditFontSizeName"));
    EXPECT_EQ(preview->fontName(), QApplication::font().family());
    EXPECT_EQ(preview->fontSize(), QApplication::font().pointSizeF());
    EXPECT_EQ(fontsDefaults().stringForKey("VLEditFontName"), QStringLiteral("No Such Family Anywhere"));
    EXPECT_EQ(fontsDefaults().doubleForKey("VLEditFontSizeName"), 15.0);
}

TEST_F(VLFontsPrefsTest, APickedFontWritesItsFamilyAndFractionalSize)
{
    VLFontPreviewView *preview = pane()->fontPreview();
    controller().showPrefsWindow();
    // Set up before the click, because the click opens the dialog and this handler is what fills
    // it in and accepts it.
    VLTest::whenDialogShown<QFontDialog>([](QFontDialog &dialog) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(14);
        dialog.setCurrentFont(font);
        dialog.accept();
    });
    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_EQ(fontsDefaults().stringForKey("VLEditFontName"), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(fontsDefaults().doubleForKey("VLEditFontSizeName"), 14.0);
    EXPECT_EQ(preview->previewText(), QStringLiteral("DejaVu Sans 14.0"));

    // The dialog offers whole sizes only; a size with a fraction, as a font change may bring, is kept as it
    // is.
    QFont fractional(QStringLiteral("DejaVu Sans Mono"));
    fractional.setPointSizeF(12.5);
    preview->changeFont(fractional);
    EXPECT_EQ(fontsDefaults().stringForKey("VLEditFontName"), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_DOUBLE_EQ(fontsDefaults().doubleForKey("VLEditFontSizeName"), 12.5);
    EXPECT_EQ(preview->previewText(), QStringLiteral("DejaVu Sans Mono 12.5"));
}

TEST_F(VLFontsPrefsTest, AnOpenDescriptionEditorTakesTheNewFont)
{
    // The editor takes the stored font when it is made, and later changes reach it with no call
    // from the test.
    VLHTMLTextView editor;
    EXPECT_EQ(editor.font().family(), QStringLiteral("DejaVu Sans Mono"));
    fontsDefaults().setObject(QStringLiteral("DejaVu Serif"), QStringLiteral("VLEditFontName"));
    fontsDefaults().setObject(17.5, QStringLiteral("VLEditFontSizeName"));
    EXPECT_EQ(editor.font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(editor.font().pointSizeF(), 17.5);
    // A family that is not installed leaves the editor's own font.
    fontsDefaults().setObject(QStringLiteral("No Such Family Anywhere"), QStringLiteral("VLEditFontName"));
    EXPECT_NE(editor.font().family(), QStringLiteral("No Such Family Anywhere"));
}

TEST_F(VLFontsPrefsTest, ADarkPaletteEditsTheDarkThemeUntilAlwaysLightIsOn)
{
    ApplicationPalette dark(darkPalette());
    VLFontsPrefsController *fonts = pane();
    EXPECT_EQ(fonts->theme()->name(), VLEditorTheme::DarkEditorThemeKey);

    VLTest::whenDialogShown<QColorDialog>([](QColorDialog &dialog) {
        dialog.setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog.accept();
    });
    fonts->colorButton(VLFontsPrefsController::TagsColor)->click();
    // The picked colour must land in the dark theme alone; the light one is checked to be without
    // it.
    EXPECT_EQ(VLEditorTheme::savedThemeForAppearance(darkPalette())->tagsColor(), QColor(0x12, 0x34, 0x56));
    EXPECT_NE(VLEditorTheme::savedDefaultTheme()->tagsColor(), QColor(0x12, 0x34, 0x56));

    // The fixture removed this setting, so the box starts off and one click turns it on. The pane
    // then moves to the light theme although the palette is still dark.
    fonts->alwaysUseLightColorsBox()->click();
    EXPECT_TRUE(fontsDefaults().boolForKey("VLEditorAlwaysUseLightColors"));
    EXPECT_EQ(fonts->theme()->name(), VLEditorTheme::DefaultEditorThemeKey);
}

TEST_F(VLFontsPrefsTest, ALightThemeMadeOnADarkDesktopIsLight)
{
    ApplicationPalette dark(darkPalette());
    fontsDefaults().setObject(true, "VLEditorAlwaysUseLightColors");
    VLFontsPrefsController *fonts = pane();
    EXPECT_EQ(fonts->theme()->name(), VLEditorTheme::DefaultEditorThemeKey);
    // A theme that took its colours from the dark palette would have #eeeeee text on a #181818
    // ground and fail here.
    EXPECT_GT(fonts->theme()->backgroundColor().lightness(), fonts->theme()->textColor().lightness());
}

TEST_F(VLFontsPrefsTest, APaletteChangeSwitchesTheThemeShown)
{
    VLFontsPrefsController *fonts = pane();
    EXPECT_EQ(fonts->theme()->name(), VLEditorTheme::DefaultEditorThemeKey);
    // Here the pane is open before the palette changes. The test waits because the change may
    // reach the pane only through the event loop.
    ApplicationPalette dark(darkPalette());
    ASSERT_TRUE(
        VLTest::waitUntil([&] { return fonts->theme()->name() == VLEditorTheme::DarkEditorThemeKey; }));
    EXPECT_EQ(fonts->fontPreview()->backgroundColor(), fonts->theme()->backgroundColor());
}

TEST_F(VLFontsPrefsTest, AResetInDarkReplacesOnlyTheDarkTheme)
{
    ApplicationPalette dark(darkPalette());
    // The light and the dark theme each get a tags colour of their own, so the end of the test can
    // tell which of them the reset replaced.
    auto light = VLEditorTheme::savedDefaultTheme();
    light->setTagsColor(QColor(0x01, 0x02, 0x03));
    VLFontsPrefsController *fonts = pane();
    fonts->theme()->setTagsColor(QColor(0x0a, 0x0b, 0x0c));
    fontsDefaults().setObject(false, "VLEditorAskWhenSaving");
    fontsDefaults().setObject("_blank", "VLEditorDefaultLinkTarget");
    fontsDefaults().setObject(true, "VLEditorAlwaysUseLightColors");
    fontsDefaults().setObject(QStringLiteral("DejaVu Serif"), QStringLiteral("VLEditFontName"));
    // With the setting off again, the dark theme is the one being edited when revert runs.
    fontsDefaults().setObject(false, "VLEditorAlwaysUseLightColors");

    int themeChanges = 0;
    // Added after the preparation, so only changes made by the reset count, and of those only the
    // ones that name no particular object.
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLEditorThemeDidChangeNotification, nullptr, [&](const VLNotification &notification) {
            if (!notification.object)
                ++themeChanges;
        });
    // Answers with the first button, 0, so that the reset goes ahead.
    VLScriptedAlerts alerts(0);
    fonts->revert();
    // The observer refers to a local counter, so it must be gone before the test returns.
    VLNotificationCenter::defaultCenter().removeObserver(token);

    EXPECT_EQ(themeChanges, 1);
    EXPECT_TRUE(fontsDefaults().boolForKey("VLEditorAskWhenSaving"));
    // The reset leaves this key without any value, which is not the same as storing an empty one.
    EXPECT_FALSE(fontsDefaults().objectForKey("VLEditorDefaultLinkTarget").isValid());
    EXPECT_FALSE(fontsDefaults().boolForKey("VLEditorAlwaysUseLightColors"));
    EXPECT_EQ(fontsDefaults().stringForKey("VLEditFontName"),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_DOUBLE_EQ(fontsDefaults().doubleForKey("VLEditFontSizeName"), 12.0);
    EXPECT_NE(VLEditorTheme::savedThemeForAppearance(darkPalette())->tagsColor(), QColor(0x0a, 0x0b, 0x0c));
    EXPECT_EQ(VLEditorTheme::savedDefaultTheme()->tagsColor(), QColor(0x01, 0x02, 0x03));
}

TEST_F(VLFontsPrefsTest, AStoredThemeWhoseColoursDoNotParseGivesTheBuiltInTheme)
{
    // Only the text colour is malformed: "red" is not in the #rrggbbaa form of the others. That
    // one field is enough for the built-in theme to be used, whose text colour comes from the
    // application palette.
    fontsDefaults().setObject(
        QStringLiteral(R"({"name":"VLDefaultEditorTheme","textColor":"red","backgroundColor":)"
                       R"("#ffffffff","tagsColor":"#000000ff","tagAttributesColor":"#000000ff",)"
                       R"("tagValuesColor":"#000000ff"})"),
        VLEditorTheme::DefaultEditorThemeKey);
    EXPECT_TRUE(VLEditorTheme::savedDefaultTheme()->textColor().isValid());
    EXPECT_EQ(pane()->theme()->textColor(), QApplication::palette().color(QPalette::Text));
}
