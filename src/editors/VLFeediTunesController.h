#pragma once

#include "VLImageMenuRules.h"
#include "controls/VLUploadImageViewDelegate.h"
#include "platform/VLNotificationCenter.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QStringListModel;
class VLFeed;
class VLOpenImageURLPanel;
class VLUploadSettingsPanel;
class VLiTunesChannelAttributes;

// Edits a podcast feed's channel values in the podcast pane: the author, the owner's name and address
// (with completion from the address book), the artwork and the podcast type, which also picks the
// matching item template of the library.
class VLFeediTunesController : public QObject, private VLUploadImageViewDelegate
{
    Q_OBJECT

public:
    explicit VLFeediTunesController(QObject *parent = nullptr);
    ~VLFeediTunesController() override;

    const std::shared_ptr<VLFeed> &selectedFeed() const { return m_selectedFeed; }
    // The fields show the feed's values; the type pop-up its podcast type.
    void setSelectedFeed(const std::shared_ptr<VLFeed> &feed);

    // Made on first use; the pane places them.
    QLineEdit *authorField();
    QLineEdit *ownerNameField();
    QLineEdit *ownerEmailField();
    // Any of the text fields: "author", "subtitle", "summary", "keywords", "storeNewFeedURL", "owner.name"
    // and "owner.email".
    QLineEdit *fieldForKey(const QString &key);
    QComboBox *typePopUp();
    // The advisory, in flag order.
    QComboBox *explicitPopUp();
    QCheckBox *blockBox();
    QCheckBox *completeBox();
    // The artwork well, with its menu; editable only for a feed that uses the podcast extension.
    VLUploadImageView *artworkView();
    QMenu *artworkMenu() const { return m_artworkMenu; }
    const VLImageMenuRules::MenuCommands &artworkCommands() const { return m_artworkCommands; }
    // Made on first use.
    VLOpenImageURLPanel *openImageURLPanel();
    VLUploadSettingsPanel *uploadSettingsPanel();

    // The pop-up's choice: a different type is set (one undo step) and the library's template of that
    // type becomes the feed's item template when there is one.
    void chooseEpisodeType();
    // "author" and "owner.name": the address book's names; "owner.email": its e-mail addresses.
    static QStringList completionsForField(const QString &key, const QString &text);
    // Writes every field's text to the feed; YES.
    bool commitEditing();

    // The artwork as its menu sees it.
    static VLImageMenuRules::ImageState imageState(const VLiTunesChannelAttributes &attributes);
    // Enables and checks the artwork menu's items: all of them are off for a feed without the podcast
    // extension.
    void menuNeedsUpdate();
    void chooseImage();
    // The address sheet starts with the artwork's address; for a local file, where its upload puts it.
    void openImageURL();
    // The address is cleared; the well fades the old picture.
    void removeImage();
    void copyImageURL();
    void editImageUploadSettings();

private:
    QLineEdit *makeField(const QString &key);
    QCheckBox *makeFlagBox(QPointer<QCheckBox> &box, const QString &title,
                           void (VLiTunesChannelAttributes::*setter)(bool));
    void updateFields();
    void commitField(const QString &key);
    void podcastTypeDidChange(const VLNotification &notification);
    void observeAttributes();
    void updateArtworkView();
    void uploadImageViewDidAcceptFile(VLUploadImageView *, const QString &path) override;
    void uploadImageViewDidRemoveImage(VLUploadImageView *) override;
    void uploadImageViewDidLoadImage(VLUploadImageView *, const QImage &image) override;
    void uploadImageViewDidFailToLoadImage(VLUploadImageView *) override;

    std::shared_ptr<VLFeed> m_selectedFeed;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QStringListModel *> m_completions;
    QComboBox *m_typePopUp = nullptr;
    QPointer<QComboBox> m_explicitPopUp;
    QPointer<QCheckBox> m_blockBox;
    QPointer<QCheckBox> m_completeBox;
    // Owned by the pane that places it.
    QPointer<VLUploadImageView> m_artworkView;
    QMenu *m_artworkMenu = nullptr;
    VLImageMenuRules::MenuCommands m_artworkCommands;
    bool m_removingImage = false;
    QPointer<VLOpenImageURLPanel> m_openImageURLPanel;
    QPointer<VLUploadSettingsPanel> m_uploadSettingsPanel;
    std::weak_ptr<VLiTunesChannelAttributes> m_observedAttributes;
    qint64 m_attributesObserver = 0;
    QList<VLNotificationCenter::Token> m_observers;
};
