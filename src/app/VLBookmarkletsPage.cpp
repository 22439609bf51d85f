/*
 * Builds the bookmarklets page in the application's temporary folder and has the desktop open it.
 * show() asks xdg-settings for the default browser, and the answer selects both the installation
 * text and the page's file name. The text is put into a template from the program's resources, and
 * page and icon are written before the page is opened. A browser that cannot be determined is no
 * failure and gets the general text; a failure in a later step is logged and makes show() return
 * false.
 */
#include "VLBookmarkletsPage.h"

#include "model/VLFileManager.h"
#include "model/VLStringFileNames.h"
#include "platform/VLAtomicFileWriter.h"
#include "platform/VLLog.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QUrl>

namespace {

constexpr int BrowserQueryTimeoutMilliseconds = 5000;
const QString IconFileName = QStringLiteral("Velmor.png");

QString pageTr(const char *text)
{
    return QCoreApplication::translate("VLBookmarkletsPage", text);
}

bool writeFile(const QString &path, const QByteArray &data)
{
    return VLAtomicFileWriter::writeData(data, path, nullptr);
}

bool writeIcon(const QString &path)
{
    QIcon icon = QApplication::windowIcon();
    // A program without a window icon falls back to an image from the resources.
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/images/NewFeedTemplate.svg"));
    QByteArray png;
    QBuffer buffer(&png);
    return icon.pixmap(128, 128).save(&buffer, "PNG") && writeFile(path, png);
}

bool fail(const QString &reason)
{
    VLLog::log("The bookmarklets page could not be shown: %@", reason);
    return false;
}

} // namespace

namespace VLBookmarkletsPage {

// Blocks the caller for up to five seconds. "Google-Chrome.desktop" followed by a line break comes
// back as "google-chrome", the form messageForBrowser() compares with.
QString defaultBrowserIdentifier()
{
    QProcess process;
    process.start(QStringLiteral("xdg-settings"),
                  {QStringLiteral("get"), QStringLiteral("default-web-browser")});
    if (!process.waitForFinished(BrowserQueryTimeoutMilliseconds) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // Reached on a timeout, a failed start, a crash or a nonzero exit code. A process still
        // running is killed and waited for, so that it has ended before the QProcess object is
        // destroyed.
        process.kill();
        process.waitForFinished();
        return {};
    }
    QString identifier = QString::fromUtf8(process.readAllStandardOutput()).trimmed().toLower();
    if (identifier.endsWith(QStringLiteral(".desktop")))
        identifier.chop(int(qstrlen(".desktop")));
    return identifier;
}

// Identifiers must match exactly: "chromium-browser", for one, gets the general text at the end.
QString messageForBrowser(const QString &browserIdentifier)
{
    if (browserIdentifier == QStringLiteral("chromium") ||
        browserIdentifier == QStringLiteral("google-chrome"))
        return pageTr("To install, drag this bookmarklets to your web browser's Bookmarks Bar.");
    if (browserIdentifier == QStringLiteral("opera"))
        return pageTr("To install, drag this bookmarklets to your web browser's Personal Bar.");
    return pageTr("To install, drag this bookmarklet to your web browser's Bookmarks Toolbar:");
}

QString pageText(const QString &page, const QString &message)
{
    QString text = page;
    return text.replace(QStringLiteral("%message-text%"), message, Qt::CaseSensitive);
}

QString pageFileName(const QString &browserIdentifier)
{
    const QString name = VLString::stringSanitizedForFileName(browserIdentifier);
    // Covers an unknown browser and an identifier of which sanitizing leaves nothing.
    return (name.isEmpty() ? QStringLiteral("default") : name) + QStringLiteral(".html");
}

bool show()
{
    const QString browser = defaultBrowserIdentifier();
    QFile resource(QStringLiteral(":/Bookmarklets.html"));
    if (!resource.open(QIODevice::ReadOnly))
        return fail(resource.errorString());
    const QString page = pageText(QString::fromUtf8(resource.readAll()), messageForBrowser(browser));

    const QString folder = VLFileManager::temporaryDirectoryForApplication();
    if (folder.isEmpty())
        return fail(pageTr("There is no temporary folder."));
    const QString pagePath = QDir(folder).filePath(pageFileName(browser));
    // The page is written anew on each call, replacing one of the same name.
    if (!writeFile(pagePath, page.toUtf8()))
        return fail(pagePath);
    const QString iconPath = QDir(folder).filePath(IconFileName);
    // The icon is the same for all browsers, so one already in the folder is reused.
    if (!QFile::exists(iconPath) && !writeIcon(iconPath))
        return fail(iconPath);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(pagePath)))
        return fail(pagePath);
    return true;
}

} // namespace VLBookmarkletsPage
