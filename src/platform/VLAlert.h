#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A modal question to the user: a message, an informative text and the buttons to answer with. The
// engine asks; whoever shows windows answers (a message box in the program, a script in tests).
struct VLAlert
{
    QString messageText;
    QString informativeText;
    QStringList buttonTitles;

    // The index of the button chosen; NoAnswer when nobody can be asked.
    static constexpr int NoAnswer = -1;
    int runModal() const;

    using Presenter = std::function<int(const VLAlert &)>;
    // Installs who answers alerts; answers the one installed before.
    static Presenter setPresenter(Presenter presenter);
};
