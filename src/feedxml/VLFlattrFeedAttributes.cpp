#include "VLFlattrFeedAttributes.h"

std::shared_ptr<VLFlattrFeedAttributes> VLFlattrFeedAttributes::copy() const
{
    auto copy = std::make_shared<VLFlattrFeedAttributes>();
    copy->setUserName(m_userName);
    copy->setURL(m_URL);
    copy->setTitle(m_title);
    copy->setDescriptionText(m_descriptionText);
    copy->setTags(m_tags);
    copy->setHidden(m_hidden);
    return copy;
}

bool VLFlattrFeedAttributes::atomElementIsFlattrPaymentURL(const VLXMLElement &)
{
    return false;
}

bool VLFlattrFeedAttributes::readAtomLinkElement(const VLXMLElement &, VLError *)
{
    return false;
}

bool VLFlattrFeedAttributes::isValid(VLValidationErrors *) const
{
    return false;
}

void VLFlattrFeedAttributes::writeToElement(VLXMLElement &) const {}
