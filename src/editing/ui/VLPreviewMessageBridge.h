#pragma once

#include <QObject>
#include <QString>

// What the preview's status script may say, and nothing more: the web channel exposes only this object.
// Messages are plain text, cut to MaximumLength characters.
class VLPreviewMessageBridge : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaximumLength = 2048;

    using QObject::QObject;

    Q_INVOKABLE void mouseDidEnter(const QString &message);
    Q_INVOKABLE void mouseDidExit(const QString &message);

signals:
    void mouseDidEnterWithMessage(const QString &message);
    void mouseDidExitWithMessage(const QString &message);
};
