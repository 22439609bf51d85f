#pragma once

#include <QString>

// The page that offers the bookmarklet posting the current web page to the program: worded for the user's
// default browser, written with the program's icon into the program's private temporary folder, and opened
// there. Main thread.
namespace VLBookmarkletsPage {

// The desktop's default web browser as "xdg-settings" names it, lower-cased and without ".desktop";
// empty when there is none or the tool cannot say.
QString defaultBrowserIdentifier();
// How to install the bookmarklet in that browser.
QString messageForBrowser(const QString &browserIdentifier);
// The page's text with every "%message-text%" replaced by the message.
QString pageText(const QString &page, const QString &message);
// The file the page goes to in the folder: "<browser>.html", "default.html" without a browser.
QString pageFileName(const QString &browserIdentifier);
// Writes the page (and the icon, the first time) into the application's temporary folder and opens it;
// a failure is logged and nothing is shown.
bool show();

} // namespace VLBookmarkletsPage
