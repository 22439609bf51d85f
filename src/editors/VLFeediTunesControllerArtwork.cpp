#include "VLFeediTunesController.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeed.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QMenu>
#include <QToolButton>

using ArtworkCommand = VLImageMenuRules::Command;

QToolButton *VLFeediTunesController::artworkButton()
{
    if (m_artworkButton)
        return m_artworkButton;
    m_artworkButton = new QToolButton;
    m_artworkButton->setText(tr("Artwork"));
    m_artworkButton->setPopupMode(QToolButton::InstantPopup);
    m_artworkMenu = new QMenu(m_artworkButton);
    const std::pair<QString, ArtworkCommand> commands[] = {
        {tr("Choose Image File…"), ArtworkCommand::ChooseImage},
        {tr("Remove Image"), ArtworkCommand::RemoveImage},
        {tr("Copy Image URL"), ArtworkCommand::CopyImageURL}};
    for (const auto &[title, command] : commands) {
        QAction *action = m_artworkMenu->addAction(title);
        action->setCheckable(command == ArtworkCommand::ChooseImage);
        m_artworkCommands.insert(action, command);
    }
    connect(m_artworkMenu, &QMenu::aboutToShow, this, &VLFeediTunesController::menuNeedsUpdate);
    connect(m_artworkMenu, &QMenu::triggered, this, [this](QAction *action) {
        switch (m_artworkCommands.value(action)) {
        case ArtworkCommand::ChooseImage:
            chooseImage();
            break;
        case ArtworkCommand::RemoveImage:
            removeImage();
            break;
        case ArtworkCommand::CopyImageURL:
            copyImageURL();
            break;
        }
    });
    m_artworkButton->setMenu(m_artworkMenu);
    return m_artworkButton;
}

VLImageMenuRules::ImageState VLFeediTunesController::imageState(const VLiTunesChannelAttributes &attributes)
{
    VLImageMenuRules::ImageState state;
    state.url = attributes.imageURL();
    state.isOnlineImage = attributes.isOnlineImage();
    state.isImageUpload = attributes.isImageUpload();
    if (attributes.imageUpload())
        state.fileURLOnServer = attributes.imageUpload()->fileURLOnServer();
    return state;
}

void VLFeediTunesController::menuNeedsUpdate()
{
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    const bool usesExtension = attributes && m_selectedFeed->useiTunesExtension();
    const VLImageMenuRules::ImageState state =
        attributes ? imageState(*attributes) : VLImageMenuRules::ImageState();
    for (auto it = m_artworkCommands.cbegin(); it != m_artworkCommands.cend(); ++it) {
        it.key()->setEnabled(usesExtension && VLImageMenuRules::validateCommand(it.value(), state));
        it.key()->setChecked(VLImageMenuRules::commandIsChecked(it.value(), state));
    }
}

void VLFeediTunesController::chooseImage()
{
    QWidget *window = m_artworkButton ? m_artworkButton->window() : nullptr;
    VLOpenPanel::chooseFile(VLImageMenuRules::imageChooserRequest(window),
                            [weakFeed = std::weak_ptr(m_selectedFeed)](const QString &path) {
                                const auto feed = weakFeed.lock();
                                if (!path.isEmpty() && feed && feed->iTunesAttributes())
                                    feed->iTunesAttributes()->setImageURL(QUrl::fromLocalFile(path));
                            });
}

void VLFeediTunesController::removeImage()
{
    if (const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr)
        attributes->setImageURL({});
}

void VLFeediTunesController::copyImageURL()
{
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    if (!attributes)
        return;
    const VLImageMenuRules::ImageState state = imageState(*attributes);
    if (VLImageMenuRules::validateCommand(ArtworkCommand::CopyImageURL, state))
        VLImageMenuRules::copyURLToClipboard(VLImageMenuRules::urlToCopy(state));
}
