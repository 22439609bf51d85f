#include "VLMediaFile.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>

const QString VLMediaFile::ClassName = QStringLiteral("VLMediaFile");

bool VLMediaFile::canInitWithFileOfType(const QString &extension)
{
    Q_UNUSED(extension);
    return false;
}

bool VLMediaFile::extensionConformsToMIMEType(const QString &extension, const QString &mimeType)
{
    if (extension.isEmpty())
        return false;
    // A look-up in the MIME database costs tens of microseconds, and rewriting a feed's enclosure URLs asks
    // it once per item for the same few extensions. The answers are kept; the table is emptied when it
    // grows large, as extensions come from addresses anyone can write. Callers may be on any thread.
    constexpr qsizetype MaximumRememberedAnswers = 256;
    static QMutex mutex;
    static QHash<std::pair<QString, QString>, bool> answers;
    const std::pair<QString, QString> question{extension, mimeType};
    {
        const QMutexLocker locker(&mutex);
        const auto known = answers.constFind(question);
        if (known != answers.constEnd())
            return *known;
    }
    const bool conforms =
        QMimeDatabase()
            .mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension)
            .inherits(mimeType);
    const QMutexLocker locker(&mutex);
    if (answers.size() >= MaximumRememberedAnswers)
        answers.clear();
    answers.insert(question, conforms);
    return conforms;
}
