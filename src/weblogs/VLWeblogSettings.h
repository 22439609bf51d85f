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
// The Google sign-in of Blogger accounts: "VLGoogleOAuthClientID" and "VLGoogleOAuthClientSecret" (the
// build's registered client; the secret of an installed program protects nothing and is never logged),
// and the addresses of Google's authorization, token and user-info endpoints and of the Blogger API
// ("VLGoogleOAuthAuthorizationURL", "VLGoogleOAuthTokenURL", "VLGoogleUserInfoURL", "VLBloggerAPIURL"; http
// or https addresses, Google's own by default).
QString googleClientID();
QString googleClientSecret();
QUrl googleAuthorizationURL();
QUrl googleTokenURL();
QUrl googleUserInfoURL();
QUrl bloggerAPIURL();
// "WeblogLogging": whether the connections trace every step to the application log.
bool weblogLogging();

} // namespace VLWeblogSettings
