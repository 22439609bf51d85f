#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

// One posted notification: its name, the object that posted it, and details.
struct VLNotification
{
    QString name;
    const void *object = nullptr;
    QVariantMap userInfo;

    template <typename T> T *objectAs() const { return static_cast<T *>(const_cast<void *>(object)); }
};

// Named notifications from any part of the program to any other. A post calls the matching observers
// synchronously on the posting thread, in the order they were added. Observers may add or remove
// observers (themselves included) while a post is under way; a removed observer is not called again.
class VLNotificationCenter
{
public:
    using Token = quint64;
    using Block = std::function<void(const VLNotification &)>;

    static VLNotificationCenter &defaultCenter();

    // Observes notifications of the name; from any sender when sender is null, else from that sender only.
    Token addObserver(const QString &name, const void *sender, Block block);
    void removeObserver(Token token);

    void postNotification(const QString &name, const void *sender, const QVariantMap &userInfo = {});
    // Posts on the main thread: at once when called there, otherwise queued to it.
    void postNotificationOnMainThread(const QString &name, const void *sender,
                                      const QVariantMap &userInfo = {});

private:
    struct Observer
    {
        const void *sender;
        std::shared_ptr<Block> block;
    };

    bool isRegistered(const QString &name, Token token) const;

    mutable std::mutex m_mutex;
    Token m_nextToken = 1;
    QHash<QString, std::map<Token, Observer>> m_observersByName;
    QHash<Token, QString> m_nameOfToken;
};
