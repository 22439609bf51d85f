#pragma once

#include <QString>

// A user name and a password answering a log-in, and how long it is kept.
struct VLURLCredential
{
    enum class Persistence {
        None,       // used for this one answer
        ForSession, // kept in memory by the URL session that received it
        Permanent,  // kept in the user's secret store
    };

    QString user;
    QString password;
    Persistence persistence = Persistence::None;

    bool isNull() const { return user.isNull() && password.isNull(); }
    bool hasPassword() const { return !password.isEmpty(); }
    bool operator==(const VLURLCredential &other) const = default;
};
