/*
 * Prepares a dark palette, an editor font and a set of templates, then shows two panes in turn and
 * saves a picture of the window for each. It fails if a picture cannot be taken or saved, but does
 * not judge how the picture looks. Both are taken before the old palette returns.
 */
#include "VLPrefsTestFixture.h"

#include "app/VLItemTemplatePrefsController.h"
#include "model/VLTemplate.h"

#include <QDir>
#include <QTest>

using VLPrefsScreenshotTest = VLPrefsTestFixture;

// The Fonts & Colors pane in a dark palette and the Templates pane, saved to build/screenshots/ for a look by
// eye. On a real X server: QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/app/app_tests
// --gtest_filter='*PrefsScreenshot*'
TEST_F(VLPrefsScreenshotTest, FontsAndTemplatesPanes)
{
    // The palette belongs to the whole application and would carry over into later tests, so it is
    // kept and put back at the end.
    const QPalette saved = QApplication::palette();
    QPalette dark(QColor(0x35, 0x35, 0x38));
    dark.setColor(QPalette::Window, QColor(0x28, 0x28, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    QApplication::setPalette(dark);
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("DejaVu Sans Mono"),
                                                     QStringLiteral("VLEditFontName"));
    VLUserDefaults::standardUserDefaults().setObject(12.0, QStringLiteral("VLEditFontSizeName"));
    m_library->defaultTemplate();
    // Standard templates already in the library are skipped by identifier, so none is added twice.
    for (const std::shared_ptr<VLTemplate> &standard : VLTemplate::standardTemplates()) {
        if (!m_library->templateWithIdentifier(standard->identifier()))
            m_library->addTemplate(standard);
    }

    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    controller().showPrefsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    for (const auto &[show, name] :
         {std::pair{&VLPrefsController::showFontsPrefs, QStringLiteral("prefs-fonts-dark.png")},
          std::pair{&VLPrefsController::showItemTemplatePrefs, QStringLiteral("prefs-templates.png")}}) {
        (controller().*show)();
        // A picture taken during the switch would show the window between two panes and sizes. The
        // short pause after it lets outstanding paint events run.
        ASSERT_TRUE(VLTest::waitUntil([this] { return !controller().isAnimating(); }));
        QTest::qWait(100);
        ASSERT_TRUE(window().grab().save(folder + u'/' + name)) << name.toStdString();
    }
    QApplication::setPalette(saved);
}
