#pragma once

#include "VLFeedInfoViewController.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class VLFlattrFeedAttributes;

// The feed view's Flattr pane: the payment link's account, address, texts, language and category.
class VLFlattrInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLFlattrInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;
    VLValidationErrors subviewErrors() const override;
    // Takes what was typed into the text fields into the feed.
    bool commitEditing() override;

    // "No Category" / "No Language", then the entries sorted by their shown text ignoring case; the feed's
    // entry selected (none when it is not listed), else the first item.
    void updateCategoriesPopup();
    void updateLanguagesPopup();
    QComboBox *categoriesPopup() const { return m_categoriesPopup; }
    QComboBox *languagesPopup() const { return m_languagesPopup; }

protected:
    void selectedFeedDidChange() override;

private:
    struct TextField
    {
        QLineEdit *field;
        std::function<QString(const VLFlattrFeedAttributes &)> value;
        std::function<void(VLFlattrFeedAttributes &, const QString &)> setValue;
    };

    VLFlattrFeedAttributes *flattrAttributes() const;
    void addTextField(const QString &title, const TextField &field);
    void updateFields();

    QWidget *m_detailView = nullptr;
    QList<TextField> m_textFields;
    QComboBox *m_categoriesPopup = nullptr;
    QComboBox *m_languagesPopup = nullptr;
    QCheckBox *m_hiddenBox = nullptr;
};
