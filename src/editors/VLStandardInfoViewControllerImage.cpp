#include "VLStandardInfoViewController.h"

#include "model/VLFeed.h"
#include "model/VLFeedImage.h"
#include "publishing/VLFeedImageUpload.h"

#include <QFormLayout>
#include <QMenu>
#include <QToolButton>

using ImageCommand = VLImageMenuRules::Command;

QWidget *VLStandardInfoViewController::makeImageView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    addField(form, tr("URL:"), QStringLiteral("image.url"), QStringLiteral("imageUrlButton"));
    addField(form, tr("Title:"), QStringLiteral("image.title"), QStringLiteral("imageTitleButton"));
    addField(form, tr("Link:"), QStringLiteral("image.link"), QStringLiteral("imageLinkButton"));
    addField(form, tr("Width:"), QStringLiteral("image.width"), QStringLiteral("imageWidthButton"));
    addField(form, tr("Height:"), QStringLiteral("image.height"), QStringLiteral("imageHeightButton"));

    m_feedImageMenu = new QMenu(view);
    const std::pair<QString, ImageCommand> commands[] = {
        {tr("Choose Image File…"), ImageCommand::ChooseImage},
        {tr("Remove Image"), ImageCommand::RemoveImage},
        {tr("Copy Image URL"), ImageCommand::CopyImageURL}};
    for (const auto &[title, command] : commands) {
        QAction *action = m_feedImageMenu->addAction(title);
        action->setCheckable(command == ImageCommand::ChooseImage);
        m_imageCommands.insert(action, command);
    }
    connect(m_feedImageMenu, &QMenu::aboutToShow, this, &VLStandardInfoViewController::menuNeedsUpdate);
    connect(m_feedImageMenu, &QMenu::triggered, this, [this](QAction *action) {
        switch (m_imageCommands.value(action)) {
        case ImageCommand::ChooseImage:
            chooseImage();
            break;
        case ImageCommand::RemoveImage:
            removeImage();
            break;
        case ImageCommand::CopyImageURL:
            copyImageURL();
            break;
        }
    });
    m_feedImageButton = new QToolButton(view);
    m_feedImageButton->setText(tr("Image"));
    m_feedImageButton->setMenu(m_feedImageMenu);
    m_feedImageButton->setPopupMode(QToolButton::InstantPopup);
    form->addRow(QString(), m_feedImageButton);
    return view;
}

VLImageMenuRules::ImageState VLStandardInfoViewController::imageState(const VLFeedImage &image)
{
    VLImageMenuRules::ImageState state;
    state.url = image.url();
    state.isOnlineImage = image.isOnlineImage();
    state.isImageUpload = image.isImageUpload();
    if (image.imageUpload())
        state.fileURLOnServer = image.imageUpload()->fileURLOnServer();
    return state;
}

void VLStandardInfoViewController::menuNeedsUpdate()
{
    const auto feed = selectedFeed();
    const VLImageMenuRules::ImageState state =
        feed ? imageState(*feed->image()) : VLImageMenuRules::ImageState();
    for (auto it = m_imageCommands.cbegin(); it != m_imageCommands.cend(); ++it) {
        it.key()->setEnabled(feed && VLImageMenuRules::validateCommand(it.value(), state));
        it.key()->setChecked(VLImageMenuRules::commandIsChecked(it.value(), state));
    }
}

void VLStandardInfoViewController::chooseImage()
{
    VLOpenPanel::chooseFile(VLImageMenuRules::imageChooserRequest(this),
                            [this, weakFeed = std::weak_ptr(selectedFeed())](const QString &path) {
                                const auto feed = weakFeed.lock();
                                if (path.isEmpty() || !feed)
                                    return;
                                feed->image()->setUrl(QUrl::fromLocalFile(path));
                                if (feed == selectedFeed())
                                    updateFields();
                            });
}

void VLStandardInfoViewController::removeImage()
{
    if (const auto feed = selectedFeed()) {
        feed->setImage(std::make_shared<VLFeedImage>());
        updateFields();
    }
}

void VLStandardInfoViewController::copyImageURL()
{
    const auto feed = selectedFeed();
    if (!feed)
        return;
    const VLImageMenuRules::ImageState state = imageState(*feed->image());
    if (VLImageMenuRules::validateCommand(ImageCommand::CopyImageURL, state))
        VLImageMenuRules::copyURLToClipboard(VLImageMenuRules::urlToCopy(state));
}
