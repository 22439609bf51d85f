#pragma once

#include <QtGlobal>

// Any request a weblog connection sends, stamped with the connection's request-type code (1 categories,
// 2 one post, 3 recent posts, 4 new post, 5 update, 6 delete, 7 tags).
class VLWeblogRequest
{
public:
    virtual ~VLWeblogRequest() = default;

    qint32 requestType() const { return m_requestType; }
    void setRequestType(qint32 requestType) { m_requestType = requestType; }

private:
    qint32 m_requestType = 0;
};
