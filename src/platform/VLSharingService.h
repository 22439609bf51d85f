#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// A service of the desktop that a list of texts (item titles and links) can be shared with. "Email" writes
// a message with the desktop's mail program; it is the one service this desktop offers for every list.
class VLSharingService
{
public:
    // The services that can share these texts; none for an empty list.
    static QList<VLSharingService> sharingServicesForItems(const QStringList &items);

    const QString &title() const { return m_title; }
    // Hands the texts to the service; false when the desktop could not open it.
    bool performWithItems(const QStringList &items) const;

    // A new message: the first text as subject, all of them one per line as body. Both are percent-encoded
    // whole, so that no text can add a header or a recipient.
    static QUrl mailtoURL(const QStringList &items);

private:
    explicit VLSharingService(QString title) : m_title(std::move(title)) {}

    QString m_title;
};
