#include "VLImageMenuRules.h"

#include "platform/VLUserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMimeData>

namespace VLImageMenuRules {

bool validateCommand(Command command, const ImageState &image)
{
    switch (command) {
    case Command::CopyImageURL:
        return !image.url.isEmpty() && (image.isOnlineImage || !image.fileURLOnServer.isEmpty());
    case Command::RemoveImage:
        return !image.url.isEmpty();
    case Command::ChooseImage:
        return true;
    }
    return true;
}

bool commandIsChecked(Command command, const ImageState &image)
{
    return command == Command::ChooseImage && image.isImageUpload;
}

QUrl urlToCopy(const ImageState &image)
{
    return image.isOnlineImage ? image.url : image.fileURLOnServer;
}

void copyURLToClipboard(const QUrl &url)
{
    auto *data = new QMimeData;
    data->setUrls({url});
    data->setText(url.toString());
    QApplication::clipboard()->setMimeData(data);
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
