/*
 * Maps a step number and a template to the sections, texts and help page of the New Feed sheet.
 * The functions keep no state, so the answers depend only on the arguments, and a null template
 * counts as one with no extension.
 */
#include "VLNewFeedSteps.h"

#include "model/VLTemplate.h"

#include <QCoreApplication>

namespace {

QString stepsTr(const char *text)
{
    return QCoreApplication::translate("VLNewFeedPanel", text);
}

} // namespace

namespace VLNewFeedSteps {

// Sparkle is tested first, so a template with both extensions gets the appcast step although its
// sections and instruction are those of a podcast.
Step stepForTemplate(const VLTemplate *itemTemplate)
{
    if (itemTemplate && itemTemplate->useSparkleExtension())
        return SparkleAppcastStep;
    if (itemTemplate && itemTemplate->useiTunesExtension())
        return PodcastStep;
    return StandardFeedStep;
}

bool showsPodcastSections(const VLTemplate *itemTemplate)
{
    return itemTemplate && itemTemplate->useiTunesExtension();
}

bool showsSparkleSettings(const VLTemplate *itemTemplate)
{
    return itemTemplate && itemTemplate->useSparkleExtension();
}

// The podcast sections replace the standard one, while the Sparkle section is an addition to
// either. File name is always last.
QStringList visibleSectionIdentifiers(const VLTemplate *itemTemplate)
{
    QStringList sections;
    if (showsPodcastSections(itemTemplate))
        sections << iTunesRequiredItem << iTunesOwnerItem;
    else
        sections << StandardFeedItem;
    if (showsSparkleSettings(itemTemplate))
        sections << SparkleSettingsItem;
    sections << FilenameItem;
    return sections;
}

QString instructionText(int step, const VLTemplate *itemTemplate)
{
    if (step == TemplateStep)
        return stepsTr("Choose a template for the feed...");
    // Same precedence as the sections: podcast before appcast.
    if (showsPodcastSections(itemTemplate))
        return stepsTr("Enter the following information about this podcast...");
    if (showsSparkleSettings(itemTemplate))
        return stepsTr("Enter the following information about this appcast...");
    return stepsTr("Enter the following information about this feed...");
}

QString nextButtonTitle(int step)
{
    return step == TemplateStep ? stepsTr("Choose") : stepsTr("Create");
}

QString prevButtonTitle(int step, bool firstRun)
{
    return step == TemplateStep && firstRun ? stepsTr("Quit") : stepsTr("Previous");
}

bool canGoBack(int step, bool firstRun)
{
    return step != TemplateStep || firstRun;
}

QString helpAnchor(int step, bool firstRun)
{
    switch (step) {
    case StandardFeedStep:
        return QStringLiteral("new_standard_feed");
    case SparkleAppcastStep:
        return QStringLiteral("new_sparkle_feed");
    case PodcastStep:
        return QStringLiteral("new_itunes_feed");
    // The template step lands here, as does a number outside the enum.
    default:
        return firstRun ? QStringLiteral("getting_started") : QStringLiteral("new_feed");
    }
}

} // namespace VLNewFeedSteps
