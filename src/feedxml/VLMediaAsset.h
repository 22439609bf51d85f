#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <mutex>

// What the container of a media file says about it: its duration, its metadata and its chapters. The
// file is read on first use and closed again; a file that cannot be read has no duration and no data.
class VLMediaAsset
{
public:
    struct Chapter
    {
        double start = 0;
        double end = 0;
        QString title;
    };

    // With preciseDuration the duration is the sum of the packets' durations, else the container's figure.
    VLMediaAsset(QString path, bool preciseDuration);

    const QString &path() const { return m_path; }
    bool isReadable() const;
    // Seconds; 0 when unknown.
    double duration() const;
    // The container's metadata ("title", "artist", "album", "comment", "genre", ...).
    QMap<QString, QString> metadata() const;
    QList<Chapter> chapters() const;
    // The first picture of a chapter-image track, encoded as stored; empty when there is none.
    QByteArray chapterImageData() const;

private:
    void loadIfNeeded() const;

    const QString m_path;
    const bool m_preciseDuration;
    mutable std::once_flag m_loaded;
    mutable bool m_readable = false;
    mutable double m_duration = 0;
    mutable QMap<QString, QString> m_metadata;
    mutable QList<Chapter> m_chapters;
    mutable QByteArray m_chapterImageData;
};
