#pragma once

#include <QString>

// Pictures of the desktop for files, as files the preview's web view can show.
namespace VLWorkspaceExtensions {

// The path of a PNG file of the desktop's icon for the file type (an extension such as "mp3", or a MIME
// type name such as "audio/mpeg"), kept in the application's private temporary folder and written there on
// first use. A type that is not one plain file name is stored under a name made from its hash, so no type
// can lead outside that folder. Empty, with the reason logged, when the file cannot be written.
QString pathToIconForFileType(const QString &type);

} // namespace VLWorkspaceExtensions
