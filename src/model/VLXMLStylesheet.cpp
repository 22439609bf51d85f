#include "VLXMLStylesheet.h"

#include "model/VLStringText.h"

#include <QFileInfo>

VLXMLStylesheet::VLXMLStylesheet() : m_identifier(VLString::UUIDString()) {}

void VLXMLStylesheet::setURL(const QUrl &URL)
{
    m_URL = URL;
    // Exact, lower-case comparison: "CSS" leaves the type as it is.
    const QString extension = QFileInfo(URL.path()).suffix();
    if (extension == QLatin1String("css"))
        setType(CSSType);
    else if (extension == QLatin1String("xsl"))
        setType(XSLType);
}

bool VLXMLStylesheet::isEmpty() const
{
    return m_URL.isEmpty();
}

std::shared_ptr<VLXMLStylesheet> VLXMLStylesheet::copy() const
{
    auto stylesheet = std::make_shared<VLXMLStylesheet>();
    // The type after the URL: the source's type wins over the one its extension suggests.
    stylesheet->setURL(m_URL);
    stylesheet->setType(m_type);
    stylesheet->setMedia(m_media);
    return stylesheet;
}
