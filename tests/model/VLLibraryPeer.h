#pragma once

#include "VLChildHome.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// Another computer's installation on the same library package, as a synchronised folder brings it: a
// second process with user folders of its own, so its own device record, whose custom library location
// names the package. Each run loads the library, does the actions in order through the model, saves,
// waits for its writes and closes the library.
//
// Actions: "renameDevice=NAME", "addServer=NAME", "removeServer=NAME", "draft=FEED,GUID,TITLE" (a draft of
// the feed's item with the new title), "markdown=FEED,GUID,TEXT" (the item's record), "move=FEED,FOLDER"
// (the feed to the end of the folder), "title=FEED,TITLE" (the feed's title, and its file saved); feeds and
// folders by library object identifier. "killAt=STAGE,END" waits for the writes queued so far, then has
// the process killed with SIGKILL when the next atomic write of a file whose path ends with END reaches the
// stage ("WillCreateTemporary", "DidWriteTemporary", "DidSyncTemporary" or "DidReplaceTarget").
class VLLibraryPeer
{
public:
    explicit VLLibraryPeer(const QString &packagePath);

    // Runs the actions in the peer's process; answers its device identifier, or an empty string with a
    // test failure.
    QString run(const QStringList &actions = {}) const;
    // Runs actions that end with the process killed (see "killAt"); answers whether it was.
    bool runUntilKilled(const QStringList &actions) const;

private:
    void start(QProcess &peer, const QStringList &actions) const;

    VLChildHome m_home;
};
