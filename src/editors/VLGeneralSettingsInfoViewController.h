#pragma once

#include "VLFeedInfoViewController.h"

#include <QHash>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;
class VLFeedAttributes;
class VLPathControl;

// The settings view's General pane: the feed's name, source address and file, how many items it keeps
// and how their dates follow, and how enclosure addresses are written. Every control edits the feed's
// attributes through their undoable setters. It shares its remembered section states with the Editor
// pane. A double click on a folder or the file of the path shows it in the file manager.
class VLGeneralSettingsInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLGeneralSettingsInfoViewController(QWidget *parent = nullptr);
    ~VLGeneralSettingsInfoViewController() override;

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;
    bool commitEditing() override;

    VLPathControl *pathControl() const { return m_pathControl; }
    // "name", "sourceURL" and "enclosuresRedirectURL".
    QLineEdit *field(const QString &key) const;
    // By the setting's name: "autoUpdateItemPubDates", "limitNumberOfItems", "enablePodTrac",
    // "redirectEnclosureURLs", "allowHTTPSEnclosureURLs", "includeSchemeInRedirectedURLs".
    QCheckBox *flagBox(const QString &key) const;
    QSpinBox *maxNumberOfItemsField() const { return m_maxNumberOfItemsField; }
    // The file manager shows the item selected in its parent folder.
    void pathClicked(const QString &path);

protected:
    void selectedFeedDidChange() override;

private:
    struct FlagSetting
    {
        QCheckBox *box;
        bool (VLFeedAttributes::*getter)() const;
    };

    QWidget *makeFeedView();
    QWidget *makeItemsView();
    QWidget *makeEnclosuresView();
    QLineEdit *addField(QFormLayout *form, const QString &label, const QString &key);
    QCheckBox *addFlagBox(QFormLayout *form, const QString &title, const QString &key,
                          bool (VLFeedAttributes::*getter)() const, void (VLFeedAttributes::*setter)(bool));
    void commitField(const QString &key);
    void updateFields();

    VLPathControl *m_pathControl = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, FlagSetting> m_flags;
    QSpinBox *m_maxNumberOfItemsField = nullptr;
    QList<VLNotificationCenter::Token> m_undoObservers;
};
