#pragma once

#include "controls/VLOpenPanel.h"

#include <QUrl>

class QWidget;

// What the artwork menus of the feed panes offer: choosing a file to upload, removing the image and
// copying its address (the web address, or where the upload puts the file on the server).
namespace VLImageMenuRules {

enum class Command { ChooseImage, RemoveImage, CopyImageURL };

// The image as the menu sees it.
struct ImageState
{
    QUrl url;
    bool isOnlineImage = false;
    bool isImageUpload = false;
    QUrl fileURLOnServer;
};

bool validateCommand(Command command, const ImageState &image);
// The chooser's item is checked for an image uploaded with the feed.
bool commandIsChecked(Command command, const ImageState &image);
// The address Copy puts on the clipboard.
QUrl urlToCopy(const ImageState &image);
void copyURLToClipboard(const QUrl &url);
// The chooser of an image file to upload, starting where images were last taken from.
VLOpenPanel::Request imageChooserRequest(QWidget *window);

} // namespace VLImageMenuRules
