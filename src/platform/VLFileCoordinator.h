#pragma once

#include "VLError.h"

#include <QUrl>

#include <functional>
#include <memory>

class VLFilePresenter;

// Coordinates reading, writing and deleting files that several processes share, and tells registered
// presenters of changes that others make.
//
// Between processes, an advisory flock() guards each operation: shared for reading, exclusive for writing
// and deleting. The lock is taken on the library package folder ("*.vllib") that holds the file (or is the
// file), or on the file's own folder when it lies outside a package; when that folder does not exist yet, on
// its nearest existing ancestor. No lock file is ever created, so nothing extra appears in a synchronised
// folder. Threads of one process exclude each other the same way; a coordination nested in another on the
// same folder and thread runs under the outer lock (but cannot turn a shared lock into an exclusive one).
//
// Changes are watched with inotify on folders, one watch per folder however many files in it are presented.
// A write or deletion made through a coordinator that names a presenter is not reported to that presenter;
// other presenters of the file are told. A coordinator naming a presenter also refreshes the presenter's
// path from presentedItemURL() and, if the presented file's folder has appeared meanwhile, watches it.
class VLFileCoordinator
{
public:
    enum WritingOption { WritingNormally, WritingForDeleting };

    using Accessor = std::function<bool(const QUrl &url, VLError *error)>;

    static void addFilePresenter(const std::shared_ptr<VLFilePresenter> &presenter);
    static void removeFilePresenter(const VLFilePresenter *presenter);

    explicit VLFileCoordinator(VLFilePresenter *presenter = nullptr);

    // Runs the accessor under the lock. The result is the accessor's; NO with the coordination error
    // (and the accessor not run) when the lock cannot be had.
    bool coordinateReadingItemAtURL(const QUrl &url, VLError *error, const Accessor &reader);
    bool coordinateWritingItemAtURL(const QUrl &url, WritingOption option, VLError *error,
                                    const Accessor &writer);

private:
    bool coordinate(const QUrl &url, bool exclusive, VLError *error, const Accessor &accessor);

    VLFilePresenter *m_presenter;
};
