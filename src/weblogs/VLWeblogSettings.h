#pragma once

#include <QString>
#include <QUrl>

// The user defaults the weblog connections read, with the build's defaults where a value is missing or
// malformed.
namespace VLWeblogSettings {

// "VLBloggerAppKey": the appkey that Blogger-API calls send first, 16 upper-case hexadecimal digits.
QString bloggerAppKey();
// "VLBloggerServiceURL": the Blogger service's web address, without a trailing "/".
QString bloggerServiceURL();
// "WeblogLogging": whether the connections trace every step to the application log.
bool weblogLogging();

// "VLBloggerCategoryScheme": the scheme of the categories of Blogger's Atom entries.
QString bloggerCategoryScheme();
// "VLGoogleAccountsURL": scheme and host of the account sign-in service of Blogger weblogs on Atom.
QUrl googleAccountsURL();
// "VLBloggerAPIURL": the base address of Blogger's API (version 3), without a trailing "/".
QUrl bloggerAPIURL();
// "VLGoogleOAuthTokenURL": where OAuth 2 access tokens are refreshed.
QUrl googleOAuthTokenURL();
// "VLGoogleOAuthClientID", "VLGoogleOAuthClientSecret": the program's OAuth 2 client; empty when the
// build names none. The secret of an installed program protects nothing and is never logged.
QString googleOAuthClientID();
QString googleOAuthClientSecret();
// "VLGoogleOAuthAuthorizationURL", "VLGoogleUserInfoURL": the page of the Blogger sign-in in the user's
// browser, and the address that names the signed-in account.
QUrl googleOAuthAuthorizationURL();
QUrl googleUserInfoURL();

} // namespace VLWeblogSettings
