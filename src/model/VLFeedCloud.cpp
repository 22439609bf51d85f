#include "VLFeedCloud.h"

bool VLFeedCloud::isEmpty() const
{
    return m_domain.isEmpty() && m_port == 0 && m_path.isEmpty() && m_registerProcedure.isEmpty() &&
           m_protocol.isEmpty();
}

std::shared_ptr<VLFeedCloud> VLFeedCloud::copy() const
{
    auto cloud = std::make_shared<VLFeedCloud>();
    cloud->setDomain(m_domain);
    cloud->setPort(m_port);
    cloud->setPath(m_path);
    cloud->setRegisterProcedure(m_registerProcedure);
    cloud->setProtocol(m_protocol);
    return cloud;
}
