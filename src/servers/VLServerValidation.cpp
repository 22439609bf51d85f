/*
 * Finds the first reason why a server record cannot be used yet and returns it as translated alert
 * text. firstFailure picks a checker by the record's runtime class; the checker tests its fields
 * in turn and returns at the first that fails, so the order of the tests decides which alert the
 * user sees. An empty optional means that no test failed. Only the local folder check looks beyond
 * the record, at the file system.
 */
#include "VLServerValidation.h"

#include "servers/VLAmazonS3Server.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLMobileMeServer.h"
#include "servers/VLWebDAVServer.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The lookup context is a fixed name that differs from this namespace. Translations are filed by
// context, so another string here would miss the entries filed under this one and show the source
// text.
QString validationTr(const char *text)
{
    return QCoreApplication::translate("VLServerObjectController", text);
}

// Takes source texts and translates both. Alerts that contain a %1 are built by hand instead,
// because the argument has to be filled in after the translation.
VLServerValidation::Failure validationFailure(const char *message, const char *informative)
{
    return {validationTr(message), validationTr(informative)};
}

std::optional<VLServerValidation::Failure> ftpFailure(const VLFTPServer &server)
{
    // "FTP Address" for all three FTP kinds; the password is not required (it may be asked for later).
    if (server.name().isEmpty())
        return validationFailure("No Name entered.", "Enter a descriptive name for the server and try again.");
    if (server.webAddress().isEmpty())
        return validationFailure("Website is empty.", "Enter the address of the web site for this server and try again.");
    if (server.address().isEmpty())
        return validationFailure("No FTP Address entered.", "Enter an FTP address for the server and try again.");
    if (server.userName().isEmpty())
        return validationFailure("No User Name entered.", "Enter a user name and try again.");
    return std::nullopt;
}

// Unlike the other checks for remote servers with a login, this one does not ask for a web
// address.
std::optional<VLServerValidation::Failure> mobileMeFailure(const VLMobileMeServer &server)
{
    if (server.name().isEmpty())
        return validationFailure("No Nickname entered.", "Enter a name for the server and try again.");
    if (server.userName().isEmpty())
        return validationFailure("No MobileMe member name entered.", "Enter a MobileMe member name.");
    if (server.password().isEmpty())
        return validationFailure("No password entered.", "Enter a password.");
    return std::nullopt;
}

std::optional<VLServerValidation::Failure> fileServerFailure(const VLFileServer &server)
{
    // Kept untranslated: validationFailure translates what it is given, and the two alerts built
    // by hand translate it themselves.
    const char *chooseFolder = "Choose the folder where this web site is served.";
    if (server.name().isEmpty())
        return validationFailure("No Nickname entered.", "Enter a name for the server and try again.");
    if (server.webAddress().isEmpty())
        return validationFailure("No Website entered.",
                                 "Enter the URL of the web site to which this feed will be published.");
    const QString path = server.path();
    // Tested before the file system is asked, because an empty path also counts as not existing
    // and would give an alert with nothing between its quotes.
    if (path.isEmpty())
        return validationFailure("No Site Folder chosen.", chooseFolder);
    const QFileInfo info(path);
    // Existence comes before isDir(), which is false for a missing path too; the other order would
    // call a missing folder "not a folder". Both tests follow symbolic links, so a link to a
    // folder passes and a dangling link counts as missing.
    if (!info.exists())
        return VLServerValidation::Failure{validationTr("The site folder \"%1\" does not exist.").arg(path),
                                           validationTr(chooseFolder)};
    if (!info.isDir())
        return VLServerValidation::Failure{validationTr("The site folder specified \"%1\" is not a folder.").arg(path),
                                           validationTr(chooseFolder)};
    return std::nullopt;
}

// The general fields are reused here: the access key is read from userName and the secret key from
// password.
std::optional<VLServerValidation::Failure> amazonS3Failure(const VLAmazonS3Server &server)
{
    if (server.name().isEmpty())
        return validationFailure("No Name entered.", "Enter a descriptive name for the server and try again.");
    if (server.userName().isEmpty())
        return validationFailure("No Access Key entered.", "Enter your Access Key ID and try again.");
    if (server.password().isEmpty())
        return validationFailure("No Secret Key entered.", "Enter your Secret Access Key and try again.");
    if (server.bucket().isEmpty())
        return validationFailure("No Bucket chosen.", "Choose a bucket and try again.");
    return std::nullopt;
}

std::optional<VLServerValidation::Failure> webDAVFailure(const VLWebDAVServer &server)
{
    if (server.name().isEmpty())
        return validationFailure("No Name entered.", "Enter a descriptive name for the server and try again.");
    if (server.webAddress().isEmpty())
        return validationFailure("Website is empty.", "Enter the address of the web site for this server and try again.");
    if (server.addressURL().isEmpty())
        return validationFailure("No WebDAV URL entered.", "Enter an WebDAV URL for the server and try again.");
    if (server.userName().isEmpty())
        return validationFailure("No User Name entered.", "Enter a user name and try again.");
    // Comes last because password() can fall back on the keychain, which is searched by address
    // and user name; both are known to be filled by now.
    if (server.password().isEmpty())
        return validationFailure("No Password entered.", "Enter a password and try again.");
    return std::nullopt;
}

} // namespace

// A cast also succeeds for subclasses, so a class derived from one of these gets the checks of its
// base. A more derived class would need its branch above that of its base to be checked by its own
// rules.
std::optional<VLServerValidation::Failure> VLServerValidation::firstFailure(const VLServer &server)
{
    if (const auto *ftp = dynamic_cast<const VLFTPServer *>(&server))
        return ftpFailure(*ftp);
    if (const auto *mobileMe = dynamic_cast<const VLMobileMeServer *>(&server))
        return mobileMeFailure(*mobileMe);
    if (const auto *file = dynamic_cast<const VLFileServer *>(&server))
        return fileServerFailure(*file);
    if (const auto *s3 = dynamic_cast<const VLAmazonS3Server *>(&server))
        return amazonS3Failure(*s3);
    if (const auto *webDAV = dynamic_cast<const VLWebDAVServer *>(&server))
        return webDAVFailure(*webDAV);
    return std::nullopt;
}
