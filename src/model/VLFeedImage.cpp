#include "VLFeedImage.h"

#include "publishing/VLFeedImageUpload.h"

void VLFeedImage::setImageUpload(const std::shared_ptr<VLFeedImageUpload> &imageUpload)
{
    if (m_imageUpload == imageUpload)
        return;
    if (m_imageUpload && m_imageUpload->feedImage().get() == this)
        m_imageUpload->setFeedImage(nullptr);
    m_imageUpload = imageUpload;
    if (m_imageUpload)
        m_imageUpload->setFeedImage(this);
}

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
    if (m_imageUpload)
        image->setImageUpload(std::static_pointer_cast<VLFeedImageUpload>(m_imageUpload->copy()));
    return image;
}
