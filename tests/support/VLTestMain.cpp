// main() of every test program: points HOME and the XDG folders at a private temporary root, so no test
// touches the real user's files, then runs the tests with a GUI application object on the offscreen platform
// (a widgets application in programs built with VELMOR_TEST_WIDGETS).
//
// Unless VELMOR_TEST_SECRET_SERVICE=1 asks for the desktop's Secret Service, secrets go to an in-memory
// store, so that no test can read or leave an entry in the user's keyring.
//
// A test program started with "--child NAME ARGS..." runs the child routine NAME instead (see VLTestChild.h);
// tests use this to act as a second process on the same files.

#include "VLMemoryKeychain.h"
#include "VLTestChild.h"

#include <QDir>
#include <QTemporaryDir>

#ifdef VELMOR_TEST_WIDGETS
#include "editing/ui/VLPreviewSchemeHandler.h"

#include <QApplication>

#include <unistd.h>
using VLTestApplication = QApplication;
#else
#include <QGuiApplication>
using VLTestApplication = QGuiApplication;
#endif

#include <gtest/gtest.h>

#include <cstring>

#if defined(VELMOR_TEST_WIDGETS) && defined(__SANITIZE_ADDRESS__)
// The web engine's own Chromium code frees some objects with a sized delete of a base class; that is its
// concern, not ours, and would end every program that shows a preview. Every other check stays on, and
// ASAN_OPTIONS still adds to these.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

namespace {

void isolateUserFolders(const QString &root)
{
    const struct
    {
        const char *variable;
        const char *folder;
    } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"},
        {"TMPDIR", "tmp"},
    };
    for (const auto &f : folders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(f.folder);
        QDir().mkpath(path);
        qputenv(f.variable, path.toLocal8Bit());
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_DOCUMENTS_DIR", (root + QStringLiteral("/home/Documents")).toLocal8Bit());
    qputenv("VELMOR_TEST_ROOT", root.toLocal8Bit());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("VELMOR_TEST_SECRET_SERVICE") != "1")
        VLKeychain::setShared(std::make_unique<VLMemoryKeychain>());

#ifdef VELMOR_TEST_WIDGETS
    // The item previews' web engine: its scheme and shared contexts come before the application object.
    // Chromium's sandbox cannot run as root, as the tests do on the build machines.
    VLPreviewSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        // A child inherits the parent's isolated folders through the environment.
        VLTestApplication app(argc, argv);
        return VLTest::runChild(argv[2], QCoreApplication::arguments().mid(3));
    }

    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    isolateUserFolders(root.path());

    VLTestApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmor"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
