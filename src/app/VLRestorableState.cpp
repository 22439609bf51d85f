/*
 * Converts the state to a JSON object and back, and carries that JSON to and from a file.
 * writeToFile() goes through toJSON() and readFromFile() through fromJSON(), and both directions
 * share one set of key constants. Reading is lenient: a value of the wrong type leaves the field's
 * default, and a bad window entry is dropped alone. hasLibrary has no key of its own; an empty
 * object stands for false.
 */
#include "VLRestorableState.h"

#include "platform/VLAtomicFileWriter.h"
#include "platform/VLLog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// These strings are the file's format. Renaming one makes the matching value in files already
// written read as absent.
const QString SelectedFeedKey = QStringLiteral("selectedFeedIdentifier");
const QString SelectedViewKey = QStringLiteral("selectedView");
const QString OpenWindowsKey = QStringLiteral("openWindows");
const QString FeedIdentifierKey = QStringLiteral("feedIdentifier");
const QString ItemIdentifierKey = QStringLiteral("itemIdentifier");
const QString IsDraftKey = QStringLiteral("isDraft");
const QString WindowFrameKey = QStringLiteral("windowFrame");
const QString EditingModeKey = QStringLiteral("editingMode");

bool openWindowFromJSON(const QJsonValue &value, VLRestorableState::OpenWindow *window)
{
    // A value that is no object gives an empty one here, so it fails the checks below. All five
    // keys are checked before the first assignment, so a refused entry leaves *window untouched.
    const QJsonObject entry = value.toObject();
    if (!entry.value(FeedIdentifierKey).isString() || !entry.value(ItemIdentifierKey).isString() ||
        !entry.value(IsDraftKey).isBool() || !entry.value(WindowFrameKey).isString() ||
        !entry.value(EditingModeKey).isDouble())
        return false;
    window->feedIdentifier = entry.value(FeedIdentifierKey).toString();
    window->itemIdentifier = entry.value(ItemIdentifierKey).toString();
    window->isDraft = entry.value(IsDraftKey).toBool();
    // The geometry is binary, which JSON text cannot hold, hence Base64. An empty frame is written
    // as an empty string and reads back as empty.
    window->windowFrame = QByteArray::fromBase64(entry.value(WindowFrameKey).toString().toLatin1());
    // toInt() gives 0 for a number with a fraction, which is also the field's default.
    window->editingMode = entry.value(EditingModeKey).toInt();
    return true;
}

} // namespace

QByteArray VLRestorableState::toJSON() const
{
    // Without a library the other fields are not written, even if they are set, so they do not
    // survive a round trip.
    if (!hasLibrary)
        return QByteArrayLiteral("{}");
    QJsonArray windows;
    for (const OpenWindow &window : openWindows) {
        windows.append(QJsonObject{{FeedIdentifierKey, window.feedIdentifier},
                                   {ItemIdentifierKey, window.itemIdentifier},
                                   {IsDraftKey, window.isDraft},
                                   {WindowFrameKey, QString::fromLatin1(window.windowFrame.toBase64())},
                                   {EditingModeKey, window.editingMode}});
    }
    // No selected feed is written as null, not as an empty string; fromJSON() accepts null without
    // a log line and leaves the identifier empty.
    return QJsonDocument(QJsonObject{{SelectedFeedKey, selectedFeedIdentifier.isEmpty()
                                                           ? QJsonValue(QJsonValue::Null)
                                                           : QJsonValue(selectedFeedIdentifier)},
                                     {SelectedViewKey, selectedView},
                                     {OpenWindowsKey, windows}})
        .toJson();
}

VLRestorableState VLRestorableState::fromJSON(const QByteArray &json)
{
    VLRestorableState state;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Broken JSON and a root that is no object, such as a list, both end here with the default
    // state, where hasLibrary is false.
    if (!document.isObject()) {
        VLLog::log("The restorable state does not read: %@", parseError.errorString());
        return state;
    }
    const QJsonObject object = document.object();
    state.hasLibrary = !object.isEmpty();
    const QJsonValue selectedFeed = object.value(SelectedFeedKey);
    // Null and a missing key are both ordinary and pass silently; only another type, such as a
    // number, is logged.
    if (selectedFeed.isString())
        state.selectedFeedIdentifier = selectedFeed.toString();
    else if (!selectedFeed.isNull() && !selectedFeed.isUndefined())
        VLLog::log("Ignoring the restorable state's selected feed, which is no identifier.");
    const QJsonValue selectedView = object.value(SelectedViewKey);
    if (selectedView.isDouble())
        state.selectedView = selectedView.toInteger();
    else if (!selectedView.isUndefined())
        VLLog::log("Ignoring the restorable state's selected view, which is no number.");
    const QJsonValue windows = object.value(OpenWindowsKey);
    if (!windows.isArray() && !windows.isUndefined())
        VLLog::log("Ignoring the restorable state's open windows, which are no list.");
    // toArray() gives an empty list for a missing key or a wrong type, so the loop then does
    // nothing. Entries that read keep their order.
    for (const QJsonValue value : windows.toArray()) {
        OpenWindow window;
        if (openWindowFromJSON(value, &window))
            state.openWindows.append(window);
        else
            VLLog::log("Ignoring an entry of the restorable state's open windows that does not read.");
    }
    return state;
}

QString VLRestorableState::filePath()
{
    return VLLog::applicationLogDirectory() + QStringLiteral("/Restorable State.json");
}

bool VLRestorableState::writeToFile(const QString &path) const
{
    VLError error;
    if (VLAtomicFileWriter::writeData(toJSON(), path, &error)) {
        // The permissions apply to the file now at the path, so they are set after each write. The
        // returned true speaks for the data alone and does not depend on this call.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return true;
    }
    VLLog::log("Could not write the restorable state: %@", error);
    return false;
}

VLRestorableState VLRestorableState::readFromFile(const QString &path)
{
    QFile file(path);
    // A file that does not open gives the default state without a log line, as on a first launch;
    // an empty file opens and is logged by fromJSON().
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromJSON(file.readAll());
}
