#pragma once

#include "platform/VLKeychain.h"

#include <QString>
#include <QUrl>

// The program's secrets in the user's secret store (platform/VLKeychain): server passwords, SSH key
// passphrases, S3 secret keys, blog passwords and the link shortener's key. Plain functions without state,
// callable from any thread. Finders answer none (a null string) and storers NO on every failure: no item,
// access refused, a locked or missing store, stored bytes that are not UTF-8. Nothing raises or shows a
// window. Strings go to the store as UTF-8.
//
// Storing the value already stored writes nothing; a changed value replaces the stored one in place.

// 21 for FTP and FTP over TLS, 22 for SFTP, 0 for every other protocol.
int VLDefaultPortForProtocol(int protocol);

// FTP-kind items: host and path of the URL, the port (0: the protocol's default port), the account and the
// protocol number, so that a secret kept for a TLS or SSH login is never offered to plain FTP.
QString VLKeychainFTPPassword(const QUrl &url, qint64 port, const QString &account, int protocol);
bool VLKeychainSetFTPPassword(const QUrl &url, qint64 port, const QString &account, const QString &password,
                              int protocol);

// HTTP-kind items: scheme, host and path of the URL and the account; any port.
QString VLKeychainHTTPPassword(const QUrl &url, const QString &account);
bool VLKeychainSetHTTPPassword(const QUrl &url, const QString &account, const QString &password);

// Generic items of service "iTools".
QString VLKeychainMobileMePassword(const QString &account);
bool VLKeychainSetMobileMePassword(const QString &account, const QString &password);

// Generic items: service and account.
QString VLKeychainGenericPassword(const QString &service, const QString &account);
// The same search answering the store's status, for callers that tell the user why nothing was found. The
// password is set only when the item was found; stored bytes that are not UTF-8 give a null string.
VLKeychain::Status VLKeychainFindGenericPassword(const QString &service, const QString &account,
                                                 QString *password);
bool VLKeychainSetGenericPassword(const QString &service, const QString &account, const QString &password);
// YES when an item was found and removed.
bool VLKeychainRemoveGenericPassword(const QString &service, const QString &account);
