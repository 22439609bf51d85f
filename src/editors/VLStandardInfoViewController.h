#pragma once

#include "VLFeedInfoViewController.h"
#include "VLImageMenuRules.h"
#include "controls/VLUploadImageViewDelegate.h"

#include <QHash>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QSpinBox;
class QStringListModel;
class QPushButton;
class VLCategoryArrayController;
class VLFeedImage;
class VLOpenImageURLPanel;
class VLTableView;
class VLUploadImageView;
class VLUploadSettingsPanel;
class VLFeedSkipDay;
class VLFeedSkipHour;
class VLStandardInfoErrorController;
class VLStylesheetsArrayController;

// The feed view's Standard RSS pane: the plain RSS 2.0 channel elements of the selected feed (overview,
// image, categories, skip days and hours, cloud, stylesheets). Every field edits the feed through its
// undoable setter when editing ends.
class VLStandardInfoViewController : public VLFeedInfoViewController, private VLUploadImageViewDelegate
{
    Q_OBJECT

public:
    explicit VLStandardInfoViewController(QWidget *parent = nullptr);
    ~VLStandardInfoViewController() override;

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;
    VLValidationErrors subviewErrors() const override;
    bool commitEditing() override;

    // The channel image as its menu sees it.
    static VLImageMenuRules::ImageState imageState(const VLFeedImage &image);

    // Undoable on the application's undo manager ("Change Skip Days", "Change Skip Hours"); nothing for
    // the list the feed has. During an undo or redo of the selected feed the grid shows the result.
    void setSkipDaysForFeed(const QList<std::shared_ptr<VLFeedSkipDay>> &days,
                            const std::shared_ptr<VLFeed> &feed);
    void setSkipHoursForFeed(const QList<std::shared_ptr<VLFeedSkipHour>> &hours,
                             const std::shared_ptr<VLFeed> &feed);

    // The address book's e-mail addresses that begin with the text, then for "webMaster" the managing
    // editor and for "managingEditor" the web master, when not empty.
    QStringList completionsForField(const QString &key, const QString &text) const;

    // The check boxes' actions, run after the box changed the setting.
    void chooseAutoUpdatePubDate();
    void chooseAutoUpdateLastBuildDate();

    // The image menu's commands.
    void chooseImage();
    // The address sheet starts with the web address; empty for a local picture.
    void openImageURL();
    // A new, empty image; the well fades the old picture.
    void removeImage();
    void copyImageURL();
    void editImageUploadSettings();

    QButtonGroup *skipDaysGroup() const { return m_skipDaysGroup; }
    QButtonGroup *skipHoursGroup() const { return m_skipHoursGroup; }
    QMenu *feedImageMenu() const { return m_feedImageMenu; }
    const VLImageMenuRules::MenuCommands &imageCommands() const { return m_imageCommands; }
    VLUploadImageView *feedImageView() const { return m_feedImageView; }
    // Made on first use.
    VLOpenImageURLPanel *openImageURLPanel();
    VLUploadSettingsPanel *uploadSettingsPanel();
    VLCategoryArrayController *categoriesArrayController() const { return m_categoriesArrayController; }
    VLTableView *categoriesTable() const { return m_categoriesTable; }
    // None while no feed is shown.
    VLStylesheetsArrayController *stylesheetsArrayController() const { return m_stylesheetsArrayController; }
    VLTableView *stylesheetsTable() const { return m_stylesheetsTable; }
    QCheckBox *autoUpdatePubDateBox() const { return m_autoUpdatePubDateBox; }
    QCheckBox *autoUpdateLastBuildDateBox() const { return m_autoUpdateLastBuildDateBox; }
    QLineEdit *field(const QString &key) const { return m_fields.value(key); }
    QComboBox *languagePopUp() const { return m_languagePopUp; }

protected:
    void selectedFeedDidChange() override;

private:
    QWidget *makeChannelView();
    QWidget *makeImageView();
    // A table with add and remove buttons under it.
    QWidget *makeTableView(VLTableView *&table, QPushButton *&removeButton, const QString &addToolTip,
                           const QString &removeToolTip, const std::function<void()> &add,
                           const std::function<void()> &remove);
    // Gives the table a controller for the shown feed, or none.
    template <class Controller>
    void replaceTableController(Controller *&controller, VLTableView *table, QPushButton *removeButton);
    QWidget *makeCategoriesView();
    QWidget *makeSkipView();
    QWidget *makeCloudView();
    QLineEdit *addField(class QFormLayout *form, const QString &label, const QString &key,
                        const QString &errorOutlet = {});
    void updateFields();
    void updateImageWell();
    void updateCategoriesTable();
    QWidget *makeStylesheetsView();
    void updateStylesheetsTable();
    void uploadImageViewDidAcceptFile(VLUploadImageView *, const QString &path) override;
    void uploadImageViewDidRemoveImage(VLUploadImageView *) override;
    void commitField(const QString &key);
    void updateCompletions(const QString &key);
    void updateSkipHoursAndDays();
    void changeSkipDays();
    void changeSkipHours();
    void menuNeedsUpdate();
    void feedDidLoad(const VLNotification &notification);

    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QStringListModel *> m_completions;
    QComboBox *m_languagePopUp = nullptr;
    QSpinBox *m_ttlField = nullptr;
    QCheckBox *m_autoUpdatePubDateBox = nullptr;
    QCheckBox *m_autoUpdateLastBuildDateBox = nullptr;
    QButtonGroup *m_skipDaysGroup = nullptr;
    QButtonGroup *m_skipHoursGroup = nullptr;
    VLUploadImageView *m_feedImageView = nullptr;
    QMenu *m_feedImageMenu = nullptr;
    VLImageMenuRules::MenuCommands m_imageCommands;
    // Set while the menu's Remove plays the well's fade, whose own report would clear the address again.
    bool m_removingImage = false;
    QPointer<VLOpenImageURLPanel> m_openImageURLPanel;
    QPointer<VLUploadSettingsPanel> m_uploadSettingsPanel;
    VLTableView *m_categoriesTable = nullptr;
    QPushButton *m_removeCategoryButton = nullptr;
    VLCategoryArrayController *m_categoriesArrayController = nullptr;
    VLTableView *m_stylesheetsTable = nullptr;
    QPushButton *m_removeStylesheetButton = nullptr;
    VLStylesheetsArrayController *m_stylesheetsArrayController = nullptr;
    VLStandardInfoErrorController *m_errorController = nullptr;
    QList<VLNotificationCenter::Token> m_observers;
};
