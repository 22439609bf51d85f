#pragma once

#include <QString>

// The application's name, version strings and User-Agent, and its per-user folders. Holds no state;
// every function may be called from any thread.
class VLApplicationInfo
{
public:
    // "Velmor", the name the folders of the application are named after.
    static QString applicationName();
    // "Velmor 4.1(412)": the product name, the short version and the build number.
    static QString applicationNameAndVersion();
    // "Velmor 4.1(412); Linux <system>": the generator text of feeds, logs and media tags.
    static QString versionString();
    // "Velmor/412 (Linux; <web address>)": the User-Agent of HTTP requests.
    static QString userAgent();

    // The XDG data folder plus the application name; not created.
    static QString applicationSupportFolder();
    // The XDG cache folder plus the application name; created when missing, failures ignored.
    static QString cacheDirectory();
    static QString documentsFolder();
};
