#include "VLiTunesChannelAttributes.h"

#include "model/VLFeed.h"
#include "platform/VLCodingRegistry.h"

const QString VLiTunesChannelAttributes::LibraryFilename = QStringLiteral("iTunes Attributes");
const QString VLiTunesChannelAttributes::ClassName = QStringLiteral("VLiTunesChannelAttributes");

void VLiTunesChannelAttributes::writeToElement(VLXMLElement &) const {}

void VLiTunesChannelAttributes::readElementWithName(const QString &, const QString &, const VLXMLElement &) {}

QUrl VLiTunesChannelAttributes::libraryFileURL() const
{
    const QUrl folder = m_feed ? m_feed->libraryFileURL() : QUrl();
    if (folder.isEmpty())
        return {};
    return QUrl::fromLocalFile(folder.toLocalFile() + u'/' + LibraryFilename);
}

std::shared_ptr<VLiTunesChannelAttributes> VLiTunesChannelAttributes::copy() const
{
    auto copy = VLLibraryObject::create<VLiTunesChannelAttributes>();
    copyValuesTo(*copy);
    copy->setPodcastType(m_podcastType);
    return copy;
}

void VLiTunesChannelAttributes::registerCodingClass()
{
    VLCodingRegistry::registerClass(ClassName,
                                    {ClassName, QStringLiteral("VLiTunesAttributes"),
                                     QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")},
                                    [](VLKeyedUnarchiver &coder) {
                                        return VLLibraryObject::initWithCoder<VLiTunesChannelAttributes>(
                                            coder);
                                    });
}
