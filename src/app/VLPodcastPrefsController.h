#pragma once

#include "VLDefaultsPrefsController.h"

// The Podcasts pane: media tags, artwork size and durations.
class VLPodcastPrefsController : public VLDefaultsPrefsController
{
    Q_OBJECT

public:
    explicit VLPodcastPrefsController(QWidget *prefsWindow);

    QString nibName() const override { return identifier(); }
    QString identifier() const override { return QStringLiteral("PodcastPrefs"); }
    QString prefsTitle() const override { return tr("Podcasts"); }
    QString helpAnchor() const override { return QStringLiteral("podcast_prefs"); }
    QList<ResetValue> resetValues() const override;

    static constexpr int minArtworkSize = 1400;
    static constexpr int maxArtworkSize = 3000;

    // Commits the artwork field; false keeps the pane shown.
    bool endShowPrefs() override;
    // Drops the field's pending edit before writing.
    void revertToInitialValues() override;
};
