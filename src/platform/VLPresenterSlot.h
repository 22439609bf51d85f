#pragma once

#include <mutex>
#include <utility>

// Who answers one kind of modal question for the process (an alert, a log-in request): installed by the program
// at start, by scripts in tests. Any thread may read it.
template <typename Presenter> class VLPresenterSlot
{
public:
    // The presenter installed now; empty when nobody can be asked.
    Presenter current()
    {
        std::lock_guard lock(m_mutex);
        return m_presenter;
    }
    // Installs the presenter; answers the one installed before.
    Presenter exchange(Presenter presenter)
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_presenter, std::move(presenter));
    }

private:
    std::mutex m_mutex;
    Presenter m_presenter;
};
