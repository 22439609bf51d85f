/*
 * Checks bucket names for the panels without touching a window. validateDefaultBucketName lowers
 * the name and passes it through an ordered list of tests, where the first failure supplies the
 * message. The other functions answer whether an existing bucket may be picked and where a name
 * stands in a list.
 */
#include "VLAmazonS3BucketRules.h"

#include <QCoreApplication>

namespace {

QString bucketRulesTranslated(const char *text)
{
    return QCoreApplication::translate("VLNewS3BucketPanel", text);
}

bool isBucketNameCharacter(QChar c)
{
    // ASCII only. A name starting with "é" passes the letter test in bucketNameRefusal() and is
    // refused here as an invalid character.
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

bool looksLikeIPAddress(const QString &name)
{
    const QStringList parts = name.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return false;
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return false;
    }
    return true;
}

// The first reason S3 would refuse the lower-case name, or none.
QString bucketNameRefusal(const QString &name, bool *nameIsValid)
{
    if (!name.isEmpty() && !name.front().isLetterOrNumber())
        return bucketRulesTranslated("Name must begin with a number or letter.");
    // No return here, so the later tests still run: "ab" is merely unfinished, while "a_" is
    // refused for its underscore.
    if (name.size() <= 2)
        *nameIsValid = false;
    else if (name.size() >= 64)
        return bucketRulesTranslated("Name too long. Should be between 3 and 63 characters.");
    for (const QChar c : name)
        if (!isBucketNameCharacter(c))
            return bucketRulesTranslated("%1 is not a valid character.")
                .arg(c.isSpace() ? bucketRulesTranslated("Space") : QString(c));
    // Left alone below three characters, as "a-" can still become "a-b".
    if (name.size() >= 3 && name.endsWith(u'-'))
        return bucketRulesTranslated("Name cannot end in a dash.");
    if (name.contains(QLatin1String(".-")) || name.contains(QLatin1String("-.")))
        return bucketRulesTranslated("Name cannot contain periods and dashes together.");
    if (looksLikeIPAddress(name))
        return bucketRulesTranslated("Name cannot look like an IP address.");
    return {};
}

} // namespace

bool VLAmazonS3BucketRules::validateDefaultBucketName(const QString &name, bool *nameIsValid, QString *messageText,
                                                      VLError *error)
{
    *nameIsValid = true;
    messageText->clear();
    // Judged in lower case, so "My.Bucket" is tested as "my.bucket" and passes.
    const QString refusal = bucketNameRefusal(name.toLower(), nameIsValid);
    if (refusal.isEmpty())
        return true;
    *nameIsValid = false;
    *messageText = refusal;
    VLError::set(error, VLError::withDescription(NewS3BucketPanelErrorDomain, 10001, refusal));
    return false;
}

bool VLAmazonS3BucketRules::isChoosableBucketName(const QString &name)
{
    return !name.isEmpty() && name == name.toLower();
}

qsizetype VLAmazonS3BucketRules::indexOfBucketNamed(const QList<QVariantMap> &buckets, const QString &name)
{
    if (name.isEmpty())
        return -1;
    for (qsizetype index = 0; index < buckets.size(); ++index)
        if (buckets.at(index).value(QStringLiteral("name")).toString() == name)
            return index;
    return -1;
}
