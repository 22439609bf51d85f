/*
 * Keeps observers by notification name and calls the matching ones when a notification is posted.
 * Two maps, changed together under one mutex, lead from a name to its observers and from a token
 * back to its name. Posting copies the matches under the lock and calls them without it, so blocks
 * can use the center themselves.
 */
#include "VLNotificationCenter.h"

#include "VLMainQueue.h"

#include <vector>

VLNotificationCenter &VLNotificationCenter::defaultCenter()
{
    // Never destroyed: objects that outlive main() still remove their observers on the way out.
    static VLNotificationCenter *center = new VLNotificationCenter;
    return *center;
}

VLNotificationCenter::Token VLNotificationCenter::addObserver(const QString &name, const void *sender,
                                                              Block block)
{
    std::lock_guard lock(m_mutex);
    // Tokens only grow, so the map sorted by token also gives the order of adding.
    const Token token = m_nextToken++;
    m_observersByName[name].emplace(token, Observer{sender, std::make_shared<Block>(std::move(block))});
    m_nameOfToken.insert(token, name);
    return token;
}

void VLNotificationCenter::removeObserver(Token token)
{
    // Released only after the lock: the block may hold the last reference to objects whose destructors
    // remove observers of their own.
    std::shared_ptr<Block> removed;
    std::lock_guard lock(m_mutex);
    const auto name = m_nameOfToken.find(token);
    // An unknown or already removed token is ignored.
    if (name == m_nameOfToken.end())
        return;
    auto observers = m_observersByName.find(*name);
    const auto observer = observers->find(token);
    removed = std::move(observer->second.block);
    observers->erase(observer);
    if (observers->empty())
        m_observersByName.erase(observers);
    m_nameOfToken.erase(name);
}

bool VLNotificationCenter::isRegistered(const QString &name, Token token) const
{
    std::lock_guard lock(m_mutex);
    const auto observers = m_observersByName.constFind(name);
    return observers != m_observersByName.constEnd() && observers->count(token) != 0;
}

void VLNotificationCenter::postNotification(const QString &name, const void *sender,
                                            const QVariantMap &userInfo)
{
    // Shared pointers keep a block alive even if it removes itself while running. Observers added
    // during the post are not in this list and miss the notification.
    std::vector<std::pair<Token, std::shared_ptr<Block>>> matching;
    {
        std::lock_guard lock(m_mutex);
        const auto observers = m_observersByName.constFind(name);
        if (observers == m_observersByName.constEnd())
            return;
        matching.reserve(observers->size());
        for (const auto &[token, observer] : *observers) {
            if (!observer.sender || observer.sender == sender)
                matching.emplace_back(token, observer.block);
        }
    }
    const VLNotification notification{name, sender, userInfo};
    for (const auto &[token, block] : matching) {
        // Checked again just before the call: if the blocks of tokens 1 and 3 match and the first
        // removes 3, the list still holds 3 but it is skipped.
        if (isRegistered(name, token))
            (*block)(notification);
    }
}

void VLNotificationCenter::postNotificationOnMainThread(const QString &name, const void *sender,
                                                        const QVariantMap &userInfo)
{
    // The queued post copies the name and details but only the address of the sender, which must
    // still exist if an observer is to use it as an object.
    if (VLMainQueue::isMainThread())
        postNotification(name, sender, userInfo);
    else
        VLMainQueue::post([this, name, sender, userInfo] { postNotification(name, sender, userInfo); });
}
