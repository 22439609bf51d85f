#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class VLError;
class VLServer;

// The one publish log: the transcript of every server connection, shown by the log window. Holds the text,
// which starts with the application's version line; the window (when one exists) observes it.
class VLPublishLogController
{
public:
    // Made on first use. Main thread only.
    static VLPublishLogController &sharedLogController();

    // Writes the header of a new section for the server (the record's name and protocol, web address, and
    // per kind the address, port, user name and options, or the site folder). Main thread only.
    void startLogForServer(const VLServer &server);
    // Appends the line and a line feed. Any thread: handed to the main queue in call order; returns at once.
    void writeLineToLog(const QString &line);
    // Appends the text unchanged; with the user default "ServerDebug" also to the application log. Main
    // thread only.
    void writeStringToLog(const QString &text);

    // The whole log so far. Main thread only.
    const QString &text() const { return m_text; }
    // Empties the log, the version line included. Main thread only.
    void clear();
    // Writes the whole log as UTF-8 to the local file, replacing it atomically: a failed write leaves the
    // file as it was. Main thread only.
    bool writePublishLogToURL(const QUrl &url, VLError *error) const;

    // Called on main after every change with the text appended (empty after clear, and only then); a token
    // for removal.
    int addObserver(std::function<void(const QString &appended)> observer);
    void removeObserver(int token);

private:
    VLPublishLogController();
    void append(const QString &text);

    QString m_text;
    int m_nextToken = 1;
    std::vector<std::pair<int, std::function<void(const QString &)>>> m_observers;
};
