/*
 * Builds a pane of five settings whose controls read and write user defaults through the pane's
 * binding. Values are stored as they change, so leaving the pane only has to settle the artwork
 * size field, the one control here that can hold an unfinished entry. A reset drops that entry
 * before the defaults are written back.
 */
#include "VLPodcastPrefsController.h"

#include "VLPrefsDefaultsBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>

VLPodcastPrefsController::VLPodcastPrefsController(QWidget *prefsWindow)
    : VLDefaultsPrefsController(prefsWindow)
{
    form()->addRow(binding()->checkBox(tr("Write tags and artwork into media files"),
                                       QStringLiteral("VLAutoUpdatePodcastTags")));
    form()->addRow(binding()->checkBox(tr("Resize podcast artwork when uploading"),
                                       QStringLiteral("VLAutoResizePodcastArtwork")));
    // No values are passed, so the stored number is the row: 0 for Crop, 1 for Scale, 2 for Leave
    // As Is.
    form()->addRow(tr("New artwork:"), binding()->popUp({tr("Crop"), tr("Scale"), tr("Leave As Is")},
                                                        QStringLiteral("VLPodcastDefaultImageSizeMode")));
    QSpinBox *dimension =
        binding()->spinBox(QStringLiteral("VLPodcastArtworkDimension"), minArtworkSize, maxArtworkSize);
    dimension->setSuffix(tr(" pixels"));
    form()->addRow(tr("Artwork size:"), dimension);
    form()->addRow(binding()->checkBox(tr("Measure media durations precisely"),
                                       QStringLiteral("VLMediaFilePreferPreciseDuration")));
}

QList<VLDefaultsPrefsController::ResetValue> VLPodcastPrefsController::resetValues() const
{
    return {{QStringLiteral("VLAutoUpdatePodcastTags"), true},
            {QStringLiteral("VLAutoResizePodcastArtwork"), true},
            {QStringLiteral("VLPodcastDefaultImageSizeMode"), 0},
            {QStringLiteral("VLPodcastArtworkDimension"), 3000},
            {QStringLiteral("VLMediaFilePreferPreciseDuration"), false}};
}

bool VLPodcastPrefsController::endShowPrefs()
{
    // 900 typed as the artwork size is below the minimum of 1400, so this answers false.
    return binding()->commitEditing();
}

void VLPodcastPrefsController::revertToInitialValues()
{
    binding()->discardEditing();
    VLDefaultsPrefsController::revertToInitialValues();
}
