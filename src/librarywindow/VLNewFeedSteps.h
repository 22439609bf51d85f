#pragma once

#include <QString>
#include <QStringList>

class VLTemplate;

// What the New Feed sheet shows at each step for the template chosen: where Choose leads, which sections
// the information step lists, the instruction text, the button titles and the help page.
namespace VLNewFeedSteps {

enum Step {
    TemplateStep = 0,
    StandardFeedStep = 1,
    SparkleAppcastStep = 2,
    PodcastStep = 3,
};

// The section identifiers.
inline const QString StandardFeedItem = QStringLiteral("VLStandardFeedItem");
inline const QString iTunesRequiredItem = QStringLiteral("VLiTunesRequiredItem");
inline const QString iTunesOwnerItem = QStringLiteral("VLiTunesOwnerItem");
inline const QString SparkleSettingsItem = QStringLiteral("VLSparkleSettingsItem");
inline const QString FilenameItem = QStringLiteral("VLFilenameItem");

// The information step after the template step: an appcast template first, then a podcast one; no
// template at all gives the standard feed step.
Step stepForTemplate(const VLTemplate *itemTemplate);

// A template of both extensions is entered as a podcast with its appcast settings.
bool showsPodcastSections(const VLTemplate *itemTemplate);
bool showsSparkleSettings(const VLTemplate *itemTemplate);
QStringList visibleSectionIdentifiers(const VLTemplate *itemTemplate);

QString instructionText(int step, const VLTemplate *itemTemplate);
QString nextButtonTitle(int step);
// The first-run form quits from the template step; the normal form only goes back, and has nowhere to go
// back to from there.
QString prevButtonTitle(int step, bool firstRun);
bool canGoBack(int step, bool firstRun);
QString helpAnchor(int step, bool firstRun);

} // namespace VLNewFeedSteps
