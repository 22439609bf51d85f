#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// An Apache 2.4 of our own on 127.0.0.1, for tests: in the foreground (-X) from a config in a fresh folder,
// serving documentFolder() over http on port() and over https on sslPort() with a certificate made for this
// run (for 127.0.0.1 and localhost). mod_mime serves ".rss" as "application/rss+xml" and ".atom" as
// "application/atom+xml" beside Debian's mime.types; mod_alias, mod_rewrite and mod_auth_basic are loaded
// for the test's own lines. Killed by its process id when destroyed; logs() for a failing test.
class VLApacheServer
{
public:
    VLApacheServer();
    ~VLApacheServer();
    VLApacheServer(const VLApacheServer &) = delete;
    VLApacheServer &operator=(const VLApacheServer &) = delete;

    // Lines added to the server's config; "@PORT@", "@SSLPORT@" and "@ROOT@" (the document folder) are
    // replaced. Before start().
    void addConfiguration(const QString &lines);
    // Adds the user to the password file "@HTPASSWD@" that Basic log-in sections name. Before start().
    bool addUser(const QString &user, const QString &password, QString *problem);
    // Asks for a Basic log-in of a user of the password file (realm as given) for the folder below the
    // document folder; moreLines go into the folder's section (rewrite rules, say). Before start().
    void addLogInFolder(const QString &relativeFolder, const QString &realm, const QString &moreLines = {});

    // Loads mod_dav with mod_dav_fs and turns WebDAV on for each folder below the document folder, made
    // here and writable by the server (given to www-data when run as root). Before start().
    bool addDAVFolders(const QStringList &relativeFolders, QString *problem);

    // Writes the config, starts the server and waits for both ports; false with the reason and the logs.
    bool start(QString *problem);

    quint16 port() const { return m_port; }
    quint16 sslPort() const { return m_sslPort; }
    QString documentFolder() const;
    // The certificate, which also serves as its own CA.
    QString certificateFile() const;
    // http://127.0.0.1:port/path, or https with the TLS port.
    QUrl url(const QString &path, bool secure = false) const;
    // Writes a file below the document folder, readable by the server.
    bool writeDocument(const QString &relativePath, const QByteArray &data) const;
    QString logs() const;
    // The access log so far: one line a request, "<client> \"<request line>\" <status>".
    QString accessLog() const;

private:
    // One attempt on two newly chosen ports; *endedEarly when the server ended before it listened.
    bool startOnce(QString *problem, bool *endedEarly);
    // How the server ended, for the logs; empty while it runs.
    QString endText() const;
    QString expanded(const QString &text) const;

    // Under /tmp, not the test's private folder: the server's own user must reach it.
    QTemporaryDir m_folder{QStringLiteral("/tmp/velmor-apache-XXXXXX")};
    QString m_extraConfiguration;
    quint16 m_port = 0;
    quint16 m_sslPort = 0;
    bool m_hasUsers = false;
    mutable QProcess m_process;
};
