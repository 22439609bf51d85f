/*
 * Reads a media container once with libavformat and keeps what it found. The getters defined here
 * first call loadIfNeeded, whose once flag makes simultaneous first callers wait for a single
 * load; later calls return the stored values. If the file cannot be opened the defaults stay and
 * it is not tried again, so an asset describes the file as it was at first use.
 */
#include "VLMediaAsset.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
}

#include <memory>

namespace {

struct MediaAssetInputCloser
{
    // avformat_close_input sets the pointer it is given to null, which here is just the by-value
    // parameter.
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
using MediaAssetInput = std::unique_ptr<AVFormatContext, MediaAssetInputCloser>;

MediaAssetInput openMediaAssetInput(const QString &path)
{
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return nullptr;
    // From here the context has an owner, so the early return below closes it too. A failed open
    // leaves nothing to close.
    MediaAssetInput input(context);
    if (avformat_find_stream_info(context, nullptr) < 0)
        return nullptr;
    return input;
}

QMap<QString, QString> mediaAssetDictionary(const AVDictionary *dictionary)
{
    QMap<QString, QString> values;
    const AVDictionaryEntry *entry = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches each entry, and passing the previous entry
    // moves the walk on. Of repeated keys the last value stays.
    while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)))
        values.insert(QString::fromUtf8(entry->key), QString::fromUtf8(entry->value));
    return values;
}

// Adds up packet durations per stream, each in its own time base, and returns the longest in
// seconds: 441000 units of 1/44100 give 10 s and 9000 of 1/1000 give 9 s, so the result is 10. It
// reads through to the end of the input, so nothing that needs packets may follow it.
double mediaAssetPacketDuration(AVFormatContext *context)
{
    double longest = 0;
    std::vector<int64_t> sums(context->nb_streams, 0);
    AVPacket *packet = av_packet_alloc();
    while (packet && av_read_frame(context, packet) >= 0) {
        if (packet->stream_index >= 0 && unsigned(packet->stream_index) < context->nb_streams)
            sums[packet->stream_index] += packet->duration;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (unsigned i = 0; i < context->nb_streams; ++i)
        longest = std::max(longest, double(sums[i]) * av_q2d(context->streams[i]->time_base));
    return longest;
}

} // namespace

VLMediaAsset::VLMediaAsset(QString path, bool preciseDuration)
    : m_path(std::move(path)), m_preciseDuration(preciseDuration)
{
}

void VLMediaAsset::loadIfNeeded() const
{
    std::call_once(m_loaded, [this] {
        const MediaAssetInput input = openMediaAssetInput(m_path);
        if (!input)
            return;
        m_readable = true;
        AVFormatContext *context = input.get();
        m_metadata = mediaAssetDictionary(context->metadata);
        for (unsigned i = 0; i < context->nb_chapters; ++i) {
            const AVChapter *chapter = context->chapters[i];
            // Chapter times count in the chapter's own unit: a start of 90000 at 1/1000 is 90
            // seconds.
            const double unit = av_q2d(chapter->time_base);
            const AVDictionaryEntry *title = av_dict_get(chapter->metadata, "title", nullptr, 0);
            m_chapters.append({double(chapter->start) * unit, double(chapter->end) * unit,
                               title ? QString::fromUtf8(title->value) : QString()});
        }
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream *stream = context->streams[i];
            // An ordinary cover is an attached picture without the timed-thumbnail mark, so both
            // marks are needed to pick out a chapter-image track.
            if ((stream->disposition & AV_DISPOSITION_TIMED_THUMBNAILS) &&
                (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && stream->attached_pic.size > 0) {
                // The bytes are copied, as the stream's own go away when the input closes.
                m_chapterImageData = QByteArray(reinterpret_cast<const char *>(stream->attached_pic.data),
                                                stream->attached_pic.size);
                break;
            }
        }
        // The precise way reads the whole file. The other takes the container's figure in
        // microseconds, so 12500000 becomes 12.5, and leaves 0 when it is unknown.
        if (m_preciseDuration)
            m_duration = mediaAssetPacketDuration(context);
        else if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
            m_duration = double(context->duration) / AV_TIME_BASE;
    });
}

bool VLMediaAsset::isReadable() const
{
    loadIfNeeded();
    return m_readable;
}

double VLMediaAsset::duration() const
{
    loadIfNeeded();
    return m_duration;
}

QMap<QString, QString> VLMediaAsset::metadata() const
{
    loadIfNeeded();
    return m_metadata;
}

QList<VLMediaAsset::Chapter> VLMediaAsset::chapters() const
{
    loadIfNeeded();
    return m_chapters;
}

QByteArray VLMediaAsset::chapterImageData() const
{
    loadIfNeeded();
    return m_chapterImageData;
}
