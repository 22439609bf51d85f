/*
 * Works out which artwork commands are enabled and checked for an image, and supplies the address
 * to copy, the clipboard contents and the file chooser's setup. addCommands fills a menu once and
 * returns the map from action to command; the caller keeps that map and passes it to updateMenu
 * with the current ImageState whenever the image changes. No state is held here between calls.
 */
#include "VLImageMenuRules.h"

#include "platform/VLUserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>

namespace VLImageMenuRules {

bool validateCommand(Command command, const ImageState &image)
{
    switch (command) {
    case Command::CopyImageURL:
        // Copying needs an address that others can open. An image that is not online qualifies
        // once its place on the server is known; with a local url and an empty fileURLOnServer the
        // command is off.
        return !image.url.isEmpty() && (image.isOnlineImage || !image.fileURLOnServer.isEmpty());
    case Command::RemoveImage:
        return !image.url.isEmpty();
    case Command::EditImageUploadSettings:
        return image.isImageUpload;
    case Command::ChooseImage:
    case Command::OpenImageURL:
        return true;
    }
    // Each enumerator returns inside the switch, which has no default so that a compiler can warn
    // when a new command is not handled.
    return true;
}

bool commandIsChecked(Command command, const ImageState &image)
{
    switch (command) {
    case Command::ChooseImage:
        return image.isImageUpload;
    case Command::OpenImageURL:
        return image.isOnlineImage;
    default:
        return false;
    }
}

MenuCommands addCommands(QMenu *menu)
{
    // QT_TRANSLATE_NOOP marks the titles for translation but leaves them as they are; the lookup
    // happens in the loop. The context must be the same string in both places, or the translations
    // are not found.
    const std::pair<const char *, Command> items[] = {
        {QT_TRANSLATE_NOOP("VLImageMenuRules", "Choose Image File…"), Command::ChooseImage},
        {QT_TRANSLATE_NOOP("VLImageMenuRules", "Open Image URL…"), Command::OpenImageURL},
        {QT_TRANSLATE_NOOP("VLImageMenuRules", "Remove Image"), Command::RemoveImage},
        {QT_TRANSLATE_NOOP("VLImageMenuRules", "Copy Image URL"), Command::CopyImageURL},
        {QT_TRANSLATE_NOOP("VLImageMenuRules", "Upload Settings…"), Command::EditImageUploadSettings}};
    MenuCommands commands;
    for (const auto &[title, command] : items) {
        QAction *action = menu->addAction(QCoreApplication::translate("VLImageMenuRules", title));
        // These are the two commands for which commandIsChecked can answer true.
        action->setCheckable(command == Command::ChooseImage || command == Command::OpenImageURL);
        commands.insert(action, command);
    }
    return commands;
}

void updateMenu(const MenuCommands &commands, const ImageState &image, bool usable)
{
    for (auto it = commands.cbegin(); it != commands.cend(); ++it) {
        // Usability affects enabling alone, so an unusable menu still shows by its check mark
        // where the image comes from.
        it.key()->setEnabled(usable && validateCommand(it.value(), image));
        it.key()->setChecked(commandIsChecked(it.value(), image));
    }
}

QUrl urlToCopy(const ImageState &image)
{
    // Matches the condition in validateCommand, so the result is not empty while the copy command
    // is enabled for the same image.
    return image.isOnlineImage ? image.url : image.fileURLOnServer;
}

void copyURLToClipboard(const QUrl &url)
{
    // The clipboard takes ownership of the data object, so it is not deleted here. It carries the
    // address both as a URL and as plain text, for targets that accept just one of them.
    auto *data = new QMimeData;
    data->setUrls({url});
    data->setText(url.toString());
    QApplication::clipboard()->setMimeData(data);
}

QStringList readableImageTypes()
{
    QStringList types;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        types.append(QString::fromLatin1(format));
    return types;
}

VLOpenPanel::Request imageChooserRequest(QWidget *window)
{
    VLOpenPanel::Request request;
    request.window = window;
    request.imagesOnly = true;
    request.message = QCoreApplication::translate("VLImageMenuRules", "Choose the image to upload:");
    request.prompt = QCoreApplication::translate("VLImageMenuRules", "Choose");
    // This chooser does not move the folder it starts in.
    request.startFolder =
        VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("VLLastImageDirectory"));
    return request;
}

} // namespace VLImageMenuRules
