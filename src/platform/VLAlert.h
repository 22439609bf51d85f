#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QObject;

// A question to the user: a message, an informative text and the buttons to answer with, optionally a
// check box and a help button. The engine asks; whoever shows windows answers (a message box in the
// program, a script in tests).
struct VLAlert
{
    VLAlert() = default;
    VLAlert(QString messageText, QString informativeText = {}, QStringList buttonTitles = {})
        : messageText(std::move(messageText)), informativeText(std::move(informativeText)),
          buttonTitles(std::move(buttonTitles))
    {
    }

    QString messageText;
    QString informativeText;
    QStringList buttonTitles;
    // A check box under the texts when it has a title; its state is shown and handed back with the answer.
    QString checkboxTitle;
    bool checkboxState = false;
    // The help page a help button opens (VLHelp); no help button when empty. Opening it answers nothing.
    QString helpAnchor;
    // The index of the button Escape answers; none given: "Cancel" or "Quit" when the alert has one.
    int escapeButton = -1;

    // The index of the button chosen; NoAnswer when nobody can be asked.
    static constexpr int NoAnswer = -1;
    int runModal() const;

    using Presenter = std::function<int(const VLAlert &)>;
    // Installs who answers alerts; answers the one installed before.
    static Presenter setPresenter(Presenter presenter);

    struct Response
    {
        int button = NoAnswer;
        bool checkboxState = false;
    };
    using CompletionHandler = std::function<void(const Response &response)>;
    // Asks on the window without blocking: only that window waits for the answer, and the call returns at
    // once. The handler runs once, on the main thread, with the answer. Without a sheet presenter the alert
    // is asked modally through the presenter above and the handler runs before the call returns.
    void beginSheetModalForWindow(QObject *window, CompletionHandler handler) const;

    using SheetPresenter = std::function<void(const VLAlert &alert, QObject *window, CompletionHandler)>;
    // Installs who shows window-modal alerts; answers the one installed before.
    static SheetPresenter setSheetPresenter(SheetPresenter presenter);
};
