#pragma once

#include <QByteArray>
#include <QStringList>
#include <QUrl>

// What the Media RSS item pane works out without a window: which thumbnail commands may run, the
// thumbnail address's completions and which dropped files make a thumbnail.
namespace VLMediaItemEditRules {

// The addresses a thumbnail can be copied from, and its upload.
struct ThumbnailSources
{
    bool usesITunes = false;
    // The item's podcast artwork.
    QUrl itemITunesImageURL;
    // The feed's podcast artwork, as edited and as published.
    QUrl feedITunesImageURL;
    QUrl feedITunesOnlineImageURL;
    QUrl feedImageURL;
    bool hasUpload = false;
};

// Whether the pane's command (a slot's name) may run.
bool validateAction(const QByteArray &action, const ThumbnailSources &sources);
// The editor's values, then (podcast feeds only) the item's artwork and the feed's published artwork,
// then the feed image, each when set.
QStringList thumbnailCompletions(QStringList editorValues, const ThumbnailSources &sources);
// A drop makes a thumbnail when its first file is an image; that file is used.
bool acceptsThumbnailFiles(const QStringList &paths);

} // namespace VLMediaItemEditRules
