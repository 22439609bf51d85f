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

} // namespace VLWeblogSettings
