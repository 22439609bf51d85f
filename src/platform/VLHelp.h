#pragma once

#include <QString>
#include <QUrl>

// The program's help book: HTML pages installed with the program, one per anchor ("download_feed.html"),
// opened in the desktop's browser as local files. Main thread.
namespace VLHelp {

// The user setting that names another folder of help pages; empty: the pages installed with the program.
inline const QString HelpBookFolderKey = QStringLiteral("VLHelpBookFolder");

// The folder the pages are read from.
QString helpBookFolder();
// The local file of the anchor's page.
QUrl URLForAnchor(const QString &anchor);
// Opens the anchor's page; false when it could not be opened.
bool openHelpAnchor(const QString &anchor);

} // namespace VLHelp
