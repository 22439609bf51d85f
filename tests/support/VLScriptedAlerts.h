#pragma once

#include "platform/VLAlert.h"

#include <QList>

// While it lives, alerts are answered with the given button index and kept for inspection.
class VLScriptedAlerts
{
public:
    explicit VLScriptedAlerts(int answer = 0)
        : m_previous(VLAlert::setPresenter([this](const VLAlert &alert) {
              alerts.append(alert);
              return this->answer;
          })),
          answer(answer)
    {
    }
    ~VLScriptedAlerts() { VLAlert::setPresenter(m_previous); }
    VLScriptedAlerts(const VLScriptedAlerts &) = delete;
    VLScriptedAlerts &operator=(const VLScriptedAlerts &) = delete;

private:
    VLAlert::Presenter m_previous;

public:
    int answer;
    QList<VLAlert> alerts;
};
