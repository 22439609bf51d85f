#include "VLFeedImage.h"

bool VLFeedImage::isEmpty() const
{
    return m_url.isEmpty() && m_title.isEmpty() && m_link.isEmpty() && m_width == 0 && m_height == 0 &&
           m_descriptionText.isEmpty();
}

std::shared_ptr<VLFeedImage> VLFeedImage::copy() const
{
    auto image = std::make_shared<VLFeedImage>();
    image->setUrl(m_url);
    image->setTitle(m_title);
    image->setLink(m_link);
    image->setDescriptionText(m_descriptionText);
    image->setWidth(m_width);
    image->setHeight(m_height);
    return image;
}
