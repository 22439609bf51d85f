#pragma once

#include "platform/VLAlert.h"

#include <QList>
#include <QObject>

// While it lives, window-modal alerts wait until the test answers them, oldest first; answered ones stay
// for inspection.
class VLPendingSheets
{
public:
    struct Sheet
    {
        VLAlert alert;
        QObject *window = nullptr;
        VLAlert::CompletionHandler handler;
    };

    VLPendingSheets()
        : m_previous(VLAlert::setSheetPresenter(
              [this](const VLAlert &alert, QObject *window, VLAlert::CompletionHandler handler) {
                  pending.append({alert, window, std::move(handler)});
                  asked.append(alert);
              }))
    {
    }
    ~VLPendingSheets() { VLAlert::setSheetPresenter(m_previous); }
    VLPendingSheets(const VLPendingSheets &) = delete;
    VLPendingSheets &operator=(const VLPendingSheets &) = delete;

    // Answers the oldest open sheet with the button (and the check box, when it has one: as it was shown
    // unless given).
    void answer(int button, std::optional<bool> checkboxState = std::nullopt)
    {
        Sheet sheet = pending.takeFirst();
        // An alert that only informs has no handler.
        if (sheet.handler)
            sheet.handler({button, checkboxState.value_or(sheet.alert.checkboxState)});
    }

private:
    VLAlert::SheetPresenter m_previous;

public:
    QList<Sheet> pending;
    QList<VLAlert> asked;
};
