#pragma once

#include "controls/VLOpenPanel.h"

#include <QHash>
#include <QUrl>

class QAction;
class QMenu;
class QWidget;

// What the artwork menus of the feed panes offer: choosing a file to upload, typing a web address,
// removing the image, copying its address (the web address, or where the upload puts the file on the
// server) and the upload's settings.
namespace VLImageMenuRules {

enum class Command { ChooseImage, OpenImageURL, RemoveImage, CopyImageURL, EditImageUploadSettings };
using MenuCommands = QHash<QAction *, Command>;

// The image as the menu sees it.
struct ImageState
{
    QUrl url;
    bool isOnlineImage = false;
    bool isImageUpload = false;
    QUrl fileURLOnServer;
};

bool validateCommand(Command command, const ImageState &image);
// The chooser's item is checked for an image uploaded with the feed, the address item for a web image.
bool commandIsChecked(Command command, const ImageState &image);
// Adds the five commands to the menu, in menu order, and answers which action is which.
MenuCommands addCommands(QMenu *menu);
// Enables and checks the menu's items for the image; every item is off when the menu is not usable.
void updateMenu(const MenuCommands &commands, const ImageState &image, bool usable);
// The address Copy puts on the clipboard.
QUrl urlToCopy(const ImageState &image);
void copyURLToClipboard(const QUrl &url);
// The extensions of the picture files the program reads, for the upload settings sheet.
QStringList readableImageTypes();
// The chooser of an image file to upload, starting where images were last taken from.
VLOpenPanel::Request imageChooserRequest(QWidget *window);

} // namespace VLImageMenuRules
