/*
 * Exercises the podcast info pane from its controls to the feed and back. Selecting a feed fills
 * the controls from its attributes; text fields are written back by commitEditing(), while pop-ups
 * and check boxes act through their signals. The tests then read the feed's attributes, undo, or
 * switch from the podcast feed to the plain one, and check that the controls follow.
 */
#include "VLFeedInfoTestFixture.h"

#include "controls/VLDisclosureItemView.h"
#include "controls/VLUploadImageView.h"
#include "editors/VLFeediTunesController.h"
#include "editors/VLiTunesCategoriesController.h"
#include "editors/VLiTunesCategoriesModel.h"
#include "editors/VLiTunesInfoViewController.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesOwner.h"
#include "model/VLFeed.h"
#include "model/VLTemplate.h"
#include "platform/VLUndoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

class VLiTunesInfoPaneTest : public VLFeedInfoTestFixture
{
protected:
    void SetUp() override
    {
        VLFeedInfoTestFixture::SetUp();
        m_pane = std::make_unique<VLiTunesInfoViewController>();
        m_pane->setSelectedFeed(m_podcast);
    }

    void TearDown() override
    {
        // The pane still has a feed selected, so it goes before the base fixture cleans up.
        m_pane.reset();
        VLFeedInfoTestFixture::TearDown();
    }

    // Acts as a user's choice: setCurrentIndex() alone does not emit activated(), so the signal is
    // sent by hand, even for the index already shown. Ending the event closes the undo group.
    void chooseType(int index)
    {
        QComboBox *popUp = m_pane->feediTunesController()->typePopUp();
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
        endEvent();
    }

    std::unique_ptr<VLiTunesInfoViewController> m_pane;
};

TEST_F(VLiTunesInfoPaneTest, PodcastTypeChoosesTheMatchingTemplate)
{
    // The type change below relies on this template, so its absence is reported here first.
    ASSERT_TRUE(m_library->templateWithIdentifier(VLiTunesPodcastSerialTemplate));
    QComboBox *popUp = m_pane->feediTunesController()->typePopUp();
    EXPECT_EQ(popUp->currentIndex(), 0);

    // Choosing the type already set must leave no undo step.
    chooseType(0);
    EXPECT_FALSE(undoManager().canUndo());

    chooseType(1);
    // One choice changes two things, the podcast type and the feed's item template.
    EXPECT_EQ(m_podcast->iTunesAttributes()->podcastType(), VLiTunesChannelAttributes::SerialPodcastType);
    ASSERT_TRUE(m_podcast->feedAttributes()->itemTemplate());
    EXPECT_EQ(m_podcast->feedAttributes()->itemTemplate()->identifier(), VLiTunesPodcastSerialTemplate);

    undoManager().undo();
    EXPECT_EQ(m_podcast->iTunesAttributes()->podcastType(), VLiTunesChannelAttributes::EpisodicPodcastType);
    // The pop-up was not touched after the undo, so it must have followed the feed by itself.
    EXPECT_EQ(popUp->currentIndex(), 0);
}

TEST_F(VLiTunesInfoPaneTest, PaneShowsThePodcastValues)
{
    EXPECT_EQ(m_pane->feediTunesController()->authorField()->text(), QStringLiteral("Jane"));
    EXPECT_EQ(m_pane->categoriesController()->model()->rowCount(), 1);
    QStringList titles;
    for (const auto *section : m_pane->itemViews())
        titles.append(section->title());
    // The comparison covers the order of the sections as well as their titles.
    EXPECT_EQ(titles, (QStringList{"Store Listing", "Store Categories", "Podcast Owner", "Store Options"}));

    m_pane->feediTunesController()->ownerNameField()->setText(QStringLiteral("Jane & Co"));
    // setText() changes only the field; the commit carries the text to the owner, with "&" stored
    // as typed.
    EXPECT_TRUE(m_pane->commitEditing());
    EXPECT_EQ(m_podcast->iTunesAttributes()->owner()->name(), QStringLiteral("Jane & Co"));

    // Switching feeds must replace the old values, so nothing of the podcast remains in the
    // controls.
    m_pane->setSelectedFeed(m_plain);
    EXPECT_EQ(m_pane->categoriesController()->model()->rowCount(), 0);
    EXPECT_TRUE(m_pane->feediTunesController()->ownerNameField()->text().isEmpty());
}

TEST_F(VLiTunesInfoPaneTest, ArtworkCommandsNeedThePodcastExtension)
{
    VLFeediTunesController *controller = m_pane->feediTunesController();
    // Gives the open, remove and copy commands an image to act on.
    m_podcast->iTunesAttributes()->setImageURL(QUrl(QStringLiteral("https://example.com/art.png")));
    controller->menuNeedsUpdate();
    QStringList enabled;
    for (QAction *action : controller->artworkMenu()->actions()) {
        if (action->isEnabled())
            enabled.append(action->text());
    }
    EXPECT_EQ(enabled,
              (QStringList{"Choose Image File…", "Open Image URL…", "Remove Image", "Copy Image URL"}));
    EXPECT_TRUE(controller->artworkView()->isEditable());

    // The image URL stays set, so the extension alone accounts for the commands being disabled.
    m_podcast->setUseiTunesExtension(false);
    controller->menuNeedsUpdate();
    for (QAction *action : controller->artworkMenu()->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_FALSE(controller->artworkView()->isEditable());
}

TEST_F(VLiTunesInfoPaneTest, TheListingAndOptionsControlsEditThePodcastValues)
{
    VLFeediTunesController *controller = m_pane->feediTunesController();
    VLiTunesChannelAttributes &attributes = *m_podcast->iTunesAttributes();
    // Each row pairs a field's key and new text with a closure that reads the stored value. The
    // closures capture by reference, so they see the value after the commit.
    const struct
    {
        QString key;
        QString text;
        std::function<QString()> stored;
    } fields[] = {
        {QStringLiteral("subtitle"), QStringLiteral("Talks & <tea>"), [&] { return attributes.subtitle(); }},
        {QStringLiteral("summary"), QStringLiteral("Weekly."), [&] { return attributes.summary(); }},
        {QStringLiteral("keywords"), QStringLiteral("tea, talk"), [&] { return attributes.keywords(); }},
        {QStringLiteral("storeNewFeedURL"), QStringLiteral("https://example.com/moved.xml"),
         [&] { return attributes.storeNewFeedURL().toString(); }},
    };
    for (const auto &field : fields) {
        // Fields are committed one at a time, so a failure can be tied to the key it prints.
        controller->fieldForKey(field.key)->setText(field.text);
        EXPECT_TRUE(m_pane->commitEditing());
        EXPECT_EQ(field.stored(), field.text) << field.key.toStdString();
    }

    // The enum value serves as the pop-up index, so the order of the items must match the enum.
    controller->explicitPopUp()->setCurrentIndex(VLiTunesAttributes::Clean);
    emit controller->explicitPopUp()->activated(VLiTunesAttributes::Clean);
    EXPECT_EQ(attributes.explicitFlag(), VLiTunesAttributes::Clean);
    controller->blockBox()->click();
    // Separates the two clicks into two undo groups. Without it the single undo below would take
    // back the block flag too.
    endEvent();
    controller->completeBox()->click();
    EXPECT_TRUE(attributes.blockFlag());
    EXPECT_TRUE(attributes.complete());

    // Undo puts the control back with its value.
    endEvent();
    undoManager().undo();
    EXPECT_FALSE(attributes.complete());
    EXPECT_FALSE(controller->completeBox()->isChecked());
    // The block flag was set in the earlier event, so it survives the undo.
    EXPECT_TRUE(controller->blockBox()->isChecked());

    m_pane->setSelectedFeed(m_plain);
    EXPECT_TRUE(controller->fieldForKey(QStringLiteral("subtitle"))->text().isEmpty());
    // The plain feed's own flag must replace the Clean choice made for the podcast.
    EXPECT_EQ(controller->explicitPopUp()->currentIndex(), int(m_plain->iTunesAttributes()->explicitFlag()));
}
