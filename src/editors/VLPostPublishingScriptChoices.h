#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The scripts a feed can run after publishing, as its script popup lists them: the files of the user
// scripts folder that would be allowed to run, titled without their extension, in name order ignoring case. A script the
// feed names that is not among them (deleted, or not on this computer) is listed as missing rather than
// dropped, so that viewing the pane never changes the feed.
struct VLPostPublishingScriptChoices
{
    struct Choice
    {
        QString title;
        QUrl url;
        bool missing = false;
    };

    static VLPostPublishingScriptChoices listScripts(const QUrl &scriptsFolder, const QUrl &feedScript);

    QList<Choice> choices;
    // The choice of the feed's script; -1 when the feed has none.
    int selectedIndex = -1;
};
