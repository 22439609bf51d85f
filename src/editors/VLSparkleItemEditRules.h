#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// What the appcast item pane works out without a window: the minimum system version's placeholder,
// which signing commands may run, the completions of its fields and which dropped files are release
// notes.
namespace VLSparkleItemEditRules {

// "<major>.<minor>" of a version such as QSysInfo::productVersion(); a missing part counts 0.
QString systemVersionPlaceholder(const QString &productVersion);

struct SigningState
{
    // The feed's appcast settings name a private DSA key file that exists.
    bool privateDSAKeyFileExists = false;
    // The item's enclosure upload has a local file that exists.
    bool enclosureUploadFileExists = false;
};
// Whether the pane's command (a slot's name) may run; every command but the signing ones may.
bool validateAction(const QByteArray &action, const SigningState &state);

// The editor's values for the release-notes link, then the feed's link and the item's, each when set.
QStringList releaseNotesCompletions(QStringList editorValues, const QUrl &feedLink, const QUrl &itemLink);
// The editor's values for the operating system and the known systems, once each, in the order first met.
QStringList operatingSystemCompletions(const QStringList &editorValues);

// Release notes are dropped one HTML file at a time.
bool acceptsReleaseNotesFiles(const QStringList &paths);

} // namespace VLSparkleItemEditRules
