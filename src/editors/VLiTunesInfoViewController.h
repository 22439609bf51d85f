#pragma once

#include "VLFeedInfoViewController.h"

class VLFeediTunesController;
class VLiTunesCategoriesController;

// The feed view's Apple Podcasts pane: the store listing, directory categories, owner and store options
// of a podcast feed.
class VLiTunesInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLiTunesInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;
    // The podcast values' validation errors.
    VLValidationErrors subviewErrors() const override;
    bool commitEditing() override;

    VLFeediTunesController *feediTunesController() const { return m_feediTunesController; }
    VLiTunesCategoriesController *categoriesController() const { return m_categoriesController; }

protected:
    void selectedFeedDidChange() override;

private:
    VLFeediTunesController *m_feediTunesController = nullptr;
    VLiTunesCategoriesController *m_categoriesController = nullptr;
};
