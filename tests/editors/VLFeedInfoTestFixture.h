#pragma once

#include "../model/VLLibraryTestFixture.h"

#include "model/VLFeedAttributes.h"

#include <QCoreApplication>

// A library with two loaded feeds: a podcast with categories and one plain channel.
class VLFeedInfoTestFixture : public VLLibraryTestFixture
{
protected:
    static inline const QByteArray PodcastChannel = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"><channel><title>Café Society</title>
<link>https://example.com/</link><description>Talks about the été</description>
<itunes:author>Jane</itunes:author>
<itunes:category text="Arts"><itunes:category text="Books"/></itunes:category>
</channel></rss>
)";

    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        const auto folder = makeFolder(*m_library, QStringLiteral("Shows"));
        m_podcast = placedFeed(*folder, QStringLiteral("podcast.xml"), PodcastChannel);
        m_podcast->setUseiTunesExtension(true);
        m_plain = placedFeed(*folder, QStringLiteral("plain.xml"), MinimalChannelFile);
        undoManager().removeAllActions();
    }

    // Ends the event, and with it the undo group of the changes made in it.
    static void endEvent() { QCoreApplication::processEvents(); }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_podcast;
    std::shared_ptr<VLFeed> m_plain;
};
