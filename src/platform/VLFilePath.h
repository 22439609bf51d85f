#pragma once

#include <QUrl>

#include <string>

// Paths as file coordination compares them: clean, absolute and in the file system's own encoding, so that
// one file always has one spelling (links are not resolved).
namespace VLFilePath {

// The path of a file URL; empty for any other URL.
std::string ofURL(const QUrl &url);

// The folder holding the path; "/" for "/" itself.
std::string parentFolder(const std::string &path);

std::string child(const std::string &folder, const std::string &name);

// Whether the path lies somewhere below the folder.
bool isBelow(const std::string &path, const std::string &folder);

} // namespace VLFilePath
