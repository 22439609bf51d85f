/*
 * Builds the opening parameters of a weblog call in a fixed order and reads the ID back out of
 * them. The public factories differ only in the strings they put before the password; one shared
 * helper appends both. Reading the ID relies on that order, so a change to the leading strings
 * must be matched in identifier().
 */
#include "VLMetaWeblogRequest.h"

#include "VLWeblogSettings.h"

#include <QStringList>

std::shared_ptr<VLMetaWeblogRequest> VLMetaWeblogRequest::requestWithStrings(const QStringList &leading,
                                                                             const QString &password)
{
    auto request = std::make_shared<VLMetaWeblogRequest>();
    for (const QString &text : leading)
        request->addParamWithValue(VLXMLRPCValue::valueWithStringValue(text));
    const VLXMLRPCValuePointer secret = VLXMLRPCValue::valueWithStringValue(password);
    // Only this value is flagged as secure; the ID and the user name before it are not.
    secret->setIsSecureValue(true);
    request->addParamWithValue(secret);
    return request;
}

std::shared_ptr<VLMetaWeblogRequest> VLMetaWeblogRequest::metaWeblogRequestWithBlogID(const QString &blogID,
                                                                                      const QString &userName,
                                                                                      const QString &password)
{
    return requestWithStrings({blogID, userName}, password);
}

std::shared_ptr<VLMetaWeblogRequest> VLMetaWeblogRequest::metaWeblogRequestWithPostID(const QString &postID,
                                                                                      const QString &userName,
                                                                                      const QString &password)
{
    return requestWithStrings({postID, userName}, password);
}

std::shared_ptr<VLMetaWeblogRequest> VLMetaWeblogRequest::bloggerRequestWithPostID(const QString &postID,
                                                                                   const QString &userName,
                                                                                   const QString &password)
{
    return requestWithStrings({VLWeblogSettings::bloggerAppKey(), postID, userName}, password);
}

QString VLMetaWeblogRequest::identifier() const
{
    if (params().isEmpty())
        return {};
    const QString first = params().first()->value()->objectValue().toString();
    // A first parameter equal to the appkey means the Blogger order, with the post ID at index 1;
    // any other first parameter is itself the ID.
    if (first != VLWeblogSettings::bloggerAppKey())
        return first;
    // With the appkey alone the answer is an empty string, not a read past the end.
    return params().size() > 1 ? params().at(1)->value()->objectValue().toString() : QString();
}
