/*
 * Lays out a feed's podcast settings in four sections, using widgets supplied by two child
 * controllers, one for the fields and one for the categories. When the selected feed changes,
 * selectedFeedDidChange passes it to the first and its podcast attributes to the second. Commits
 * go to the base class and the field controller, while validation errors are read straight from
 * the feed's attributes.
 */
#include "VLiTunesInfoViewController.h"

#include "VLFeediTunesController.h"
#include "VLiTunesCategoriesController.h"
#include "controls/VLUploadImageView.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeed.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

VLiTunesInfoViewController::VLiTunesInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent), m_feediTunesController(new VLFeediTunesController(this)),
      m_categoriesController(new VLiTunesCategoriesController(this))
{
    auto *listing = new QWidget;
    auto *listingForm = new QFormLayout(listing);
    listingForm->addRow(tr("Author:"), m_feediTunesController->authorField());
    // Fields are fetched by string key, so a misspelt key would not be caught at compile time.
    listingForm->addRow(tr("Subtitle:"), m_feediTunesController->fieldForKey(QStringLiteral("subtitle")));
    listingForm->addRow(tr("Summary:"), m_feediTunesController->fieldForKey(QStringLiteral("summary")));
    listingForm->addRow(tr("Keywords:"), m_feediTunesController->fieldForKey(QStringLiteral("keywords")));
    listingForm->addRow(tr("Advisory:"), m_feediTunesController->explicitPopUp());
    listingForm->addRow(tr("Artwork:"), m_feediTunesController->artworkView());

    auto *categories = new QWidget;
    auto *categoriesLayout = new QVBoxLayout(categories);
    // The layout makes the view a child of this container, so the widget tree may delete it before
    // its controller does; the controller's QPointer allows for either order.
    categoriesLayout->addWidget(m_categoriesController->view());

    auto *owner = new QWidget;
    auto *ownerForm = new QFormLayout(owner);
    ownerForm->addRow(tr("Name:"), m_feediTunesController->ownerNameField());
    ownerForm->addRow(tr("E-mail:"), m_feediTunesController->ownerEmailField());

    auto *options = new QWidget;
    auto *optionsForm = new QFormLayout(options);
    optionsForm->addRow(tr("Podcast Type:"), m_feediTunesController->typePopUp());
    optionsForm->addRow(tr("New Feed URL:"),
                        m_feediTunesController->fieldForKey(QStringLiteral("storeNewFeedURL")));
    optionsForm->addRow(QString(), m_feediTunesController->blockBox());
    optionsForm->addRow(QString(), m_feediTunesController->completeBox());

    addSection(tr("Store Listing"), QStringLiteral("itunes-store"), listing, 100);
    addSection(tr("Store Categories"), QStringLiteral("itunes-categories"), categories, 100);
    addSection(tr("Podcast Owner"), QStringLiteral("itunes-owner"), owner, 100);
    addSection(tr("Store Options"), QStringLiteral("itunes-options"), options, 100);
    finishSections(QStringLiteral("iTunesFeed"));
}

QString VLiTunesInfoViewController::displayName() const
{
    return tr("Apple Podcasts");
}

QIcon VLiTunesInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("iTunesPodcast"));
}

QIcon VLiTunesInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("iTunesPodcastBullet"));
}

VLValidationErrors VLiTunesInfoViewController::subviewErrors() const
{
    const auto &feed = selectedFeed();
    // Without a feed, or for a feed without podcast attributes, the pane reports no errors.
    return feed && feed->iTunesAttributes() ? feed->iTunesAttributes()->errors() : VLValidationErrors();
}

bool VLiTunesInfoViewController::commitEditing()
{
    // The base result is stored first and tested last, so the field controller commits its edits
    // even when the base class fails; both must succeed for true.
    const bool committed = VLFeedInfoViewController::commitEditing();
    return m_feediTunesController->commitEditing() && committed;
}

void VLiTunesInfoViewController::selectedFeedDidChange()
{
    const auto &feed = selectedFeed();
    m_feediTunesController->setSelectedFeed(feed);
    // Null attributes, used when no feed is selected, leave the outline empty and the category
    // menu's items disabled.
    m_categoriesController->setITunesAttributes(feed ? feed->iTunesAttributes() : nullptr);
}
