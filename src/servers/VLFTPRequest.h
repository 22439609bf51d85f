#pragma once

#include "publishing/VLUploadDictionary.h"
#include "servers/VLServerConnection.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <memory>

// One FTP request as the connection's queue runs it. Made on main and not changed after; the queue reads it
// while the main thread may set the cancel flag, which every request of one operation shares.
struct VLFTPRequest
{
    VLServerConnection::ConnectionMode mode = VLServerConnection::ListingMode;
    QString path;
    QString userName;
    QString password;
    // Uploads only: the dictionary and its local file, opened read-only on main.
    VLUploadDictionaryPointer file;
    std::shared_ptr<QFile> localFile;
    std::shared_ptr<std::atomic<bool>> cancelled;
    // An upload after the first of an operation: its URL, worked out and announced to the delegate on main
    // before the request was queued; empty when the queue does both.
    QByteArray announcedURL;

    bool isCancelled() const { return cancelled->load(std::memory_order_relaxed); }
    // Listings and folder creations name a folder: their URL ends with "/".
    bool namesFolder() const
    {
        return mode == VLServerConnection::ListingMode || mode == VLServerConnection::CreatingDirectoryMode;
    }
};
