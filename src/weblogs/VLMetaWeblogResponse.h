#pragma once

#include "VLXMLRPCResponse.h"

#include <QVariantList>

// A MetaWeblog answer, read as a list of category structs or of post structs.
class VLMetaWeblogResponse : public VLXMLRPCResponse
{
public:
    static std::shared_ptr<VLMetaWeblogResponse> metaWeblogResponseWithData(const QByteArray &data)
    {
        auto response = std::make_shared<VLMetaWeblogResponse>();
        return response->readXMLData(data) ? response : nullptr;
    }

    QVariantList categories() const { return paramsObjectValue().toList(); }
    QVariantList posts() const { return paramsObjectValue().toList(); }
};
