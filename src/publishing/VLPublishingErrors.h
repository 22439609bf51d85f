#pragma once

#include <QString>

// Error domains and codes of the server connections and the publishing that uses them.
extern const QString VLPublishingErrorDomain;
// Errors raised while a file is copied into a local site folder.
extern const QString VLFileCopyOperationErrorDomain;

enum VLPublishingErrorCode : qint64 {
    // The connection or the transfer failed, or the request was refused before it started.
    VLPublishingErrorConnectionFailed = 10001,
    // The local file to upload cannot be found or opened.
    VLPublishingErrorLocalFileUnavailable = 10002,
};

enum VLFileCopyOperationErrorCode : qint64 {
    // An exception escaped the copy; the description is the exception's text.
    VLFileCopyOperationErrorException = 1001,
};
