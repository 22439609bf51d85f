#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class VLCategory;
class VLItemEnclosure;

// The values of one item that a preview style shows, each absent when the item has none.
struct VLPreviewItemDict
{
    std::optional<QString> title;
    std::optional<QUrl> link;
    std::optional<QString> author;
    std::optional<QDateTime> pubDate;
    std::optional<QList<std::shared_ptr<VLCategory>>> categories;
    std::optional<QString> descriptionText;
    std::optional<QUrl> comments;
    std::shared_ptr<VLItemEnclosure> enclosure;
    std::optional<QString> source;
    std::optional<QUrl> sourceURL;
};
