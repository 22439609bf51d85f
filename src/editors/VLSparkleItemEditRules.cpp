/*
 * Turns values handed in by the caller into the appcast item pane's small decisions, keeping no
 * state between calls.
 */
#include "VLSparkleItemEditRules.h"

#include "feedxml/VLSparkleItemEnclosure.h"
#include "platform/VLUniformType.h"

namespace VLSparkleItemEditRules {

QString systemVersionPlaceholder(const QString &productVersion)
{
    // "10.15.7" gives "10.15" and "14" gives "14.0": value() returns an empty string past the end
    // of the list, and toLongLong() turns that, or text that is no number, into 0.
    const QStringList parts = productVersion.split(u'.');
    const auto part = [&parts](qsizetype index) { return parts.value(index).toLongLong(); };
    return QStringLiteral("%1.%2").arg(part(0)).arg(part(1));
}

bool validateAction(const QByteArray &action, const SigningState &state)
{
    if (action == "generateDSASignatureForFile")
        return state.privateDSAKeyFileExists;
    if (action == "generateDSASignatureForEnclosureUpload")
        return state.enclosureUploadFileExists && state.privateDSAKeyFileExists;
    if (action == "generateEdDSASignatureForEnclosureUpload")
        return state.enclosureUploadFileExists;
    // generateEdDSASignatureForFile ends up here too, since it needs neither the DSA key file nor
    // an upload file.
    return true;
}

QStringList releaseNotesCompletions(QStringList editorValues, const QUrl &feedLink, const QUrl &itemLink)
{
    for (const QUrl *link : {&feedLink, &itemLink}) {
        if (!link->isEmpty())
            editorValues.append(link->toString());
    }
    return editorValues;
}

QStringList operatingSystemCompletions(const QStringList &editorValues)
{
    QStringList completions;
    for (const QString &value : editorValues + VLSparkleItemEnclosure::operatingSystemValues()) {
        if (!completions.contains(value))
            completions.append(value);
    }
    return completions;
}

bool acceptsReleaseNotesFiles(const QStringList &paths)
{
    // The count is tested first, so first() is not reached with an empty list.
    return paths.size() == 1 && VLUniformType::fileConformsToType(paths.first(), VLUniformType::HTML);
}

} // namespace VLSparkleItemEditRules
