#pragma once

#include "VLXMLRPCRequest.h"

#include <memory>

// A MetaWeblog or Blogger-API call with its leading ID, user name and password parameters, all strings,
// the password marked secure. The caller sets the method name and adds the further parameters.
class VLMetaWeblogRequest : public VLXMLRPCRequest
{
public:
    static std::shared_ptr<VLMetaWeblogRequest>
    metaWeblogRequestWithBlogID(const QString &blogID, const QString &userName, const QString &password);
    static std::shared_ptr<VLMetaWeblogRequest>
    metaWeblogRequestWithPostID(const QString &postID, const QString &userName, const QString &password);
    // The Blogger appkey first, then post ID, user name and password.
    static std::shared_ptr<VLMetaWeblogRequest>
    bloggerRequestWithPostID(const QString &postID, const QString &userName, const QString &password);

    // The ID the request is about: the first parameter, or the second after the Blogger appkey; empty
    // when there is none.
    QString identifier() const;

private:
    static std::shared_ptr<VLMetaWeblogRequest> requestWithStrings(const QStringList &leading,
                                                                   const QString &password);
};
