#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <vector>

// The observers of one key of an object: callbacks registered under tokens and called in the order they
// were added. An observer may add or remove observers, itself included, while it is called; one removed
// meanwhile is not called again.
template <typename... Arguments> class VLObserverList
{
public:
    using Observer = std::function<void(Arguments...)>;

    // The answer is the token that removes the observer.
    qint64 add(Observer observer)
    {
        const qint64 token = m_nextToken++;
        m_observers.emplace(token, std::move(observer));
        return token;
    }
    void remove(qint64 token) { m_observers.erase(token); }

    void notify(const Arguments &...arguments) const
    {
        if (m_observers.empty())
            return;
        std::vector<qint64> tokens;
        tokens.reserve(m_observers.size());
        for (const auto &entry : m_observers)
            tokens.push_back(entry.first);
        for (const qint64 token : tokens) {
            const auto found = m_observers.find(token);
            if (found == m_observers.end())
                continue;
            // A copy: the observer may remove itself while it runs.
            const Observer observer = found->second;
            observer(arguments...);
        }
    }

private:
    std::map<qint64, Observer> m_observers;
    qint64 m_nextToken = 1;
};
