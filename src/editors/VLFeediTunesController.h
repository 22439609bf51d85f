#pragma once

#include "VLImageMenuRules.h"
#include "platform/VLNotificationCenter.h"

#include <QHash>
#include <QObject>

#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;
class QStringListModel;
class VLFeed;
class VLiTunesChannelAttributes;

// Edits a podcast feed's channel values in the podcast pane: the author, the owner's name and address
// (with completion from the address book) and the podcast type, which also picks the matching item
// template of the library.
class VLFeediTunesController : public QObject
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
    QComboBox *typePopUp();
    // The button of the artwork menu.
    QToolButton *artworkButton();
    QMenu *artworkMenu() const { return m_artworkMenu; }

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
    void removeImage();
    void copyImageURL();

private:
    QLineEdit *makeField(const QString &key);
    void updateFields();
    void commitField(const QString &key);
    void podcastTypeDidChange(const VLNotification &notification);

    std::shared_ptr<VLFeed> m_selectedFeed;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QStringListModel *> m_completions;
    QComboBox *m_typePopUp = nullptr;
    QToolButton *m_artworkButton = nullptr;
    QMenu *m_artworkMenu = nullptr;
    QHash<QAction *, VLImageMenuRules::Command> m_artworkCommands;
    QList<VLNotificationCenter::Token> m_observers;
};
