#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QVariant>

// A private set of user folders (HOME and the XDG folders) for a second process of a test program, so that
// it has user defaults, settings and a device record of its own, as another computer or another user would.
struct VLChildHome
{
    VLChildHome();

    // The test's environment with the user folders pointed into root, on the offscreen platform.
    QProcessEnvironment environment() const;
    // Writes a user default the process reads.
    void setDefault(const QString &key, const QVariant &value) const;

    QString root;
};
