#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a relaunch restores: the selected feed, the library window's detail view and the open item editors
// with their frames and modes. Kept as a JSON file in the state folder; a file that does not read (wrong
// types, a missing key in an entry) restores what reads and drops the rest with a log line.
struct VLRestorableState
{
    struct OpenWindow
    {
        QString feedIdentifier;
        // The libraryObjectIdentifier of the item's record.
        QString itemIdentifier;
        bool isDraft = false;
        // QWidget::saveGeometry(); empty when the item had no editor.
        QByteArray windowFrame;
        int editingMode = 0;

        bool operator==(const OpenWindow &) const = default;
    };

    // False for the state of a program without a library: the file holds "{}".
    bool hasLibrary = false;
    QString selectedFeedIdentifier;
    // The Items view (1) when the file has none.
    qint64 selectedView = 1;
    QList<OpenWindow> openWindows;

    bool operator==(const VLRestorableState &) const = default;

    QByteArray toJSON() const;
    static VLRestorableState fromJSON(const QByteArray &json);

    // "Restorable State.json" in VLLog::applicationLogDirectory().
    static QString filePath();
    // Written atomically, readable by the user only; a failure is logged.
    bool writeToFile(const QString &path) const;
    // Nothing to restore when the file is missing or unreadable.
    static VLRestorableState readFromFile(const QString &path);
};
