/*
 * Opens a video with FFmpeg, picks its best video stream and decodes packets until the first
 * complete frame comes out, which is converted to a QImage and scaled to the wanted size. Time,
 * dimensions and packet count are all bounded, so a damaged or endless file cannot hold up the
 * caller for long. Any failure gives a null image. The FFmpeg objects are held by unique_ptr with
 * the small deleters below, so each early return releases them.
 */
#include "VLVideoFrameThumbnailer.h"

#include "platform/VLImageExtensions.h"

#include <QElapsedTimer>
#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace {

constexpr qint64 VideoFrameTimeLimitMilliseconds = 5000;
constexpr int VideoFrameMaximumSide = 8192;
constexpr int VideoFramePacketLimit = 2000;

// FFmpeg's free functions take the address of a pointer in order to null it; here that is the
// deleter's own parameter.
struct VideoFrameInputCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct VideoFrameCodecFree
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct VideoFrameFree
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct VideoFramePacketFree
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

// A non-zero result makes FFmpeg abort a blocking read. The clock starts once per file, so
// opening, probing and reading share the five seconds.
int videoFrameInterrupt(void *opaque)
{
    return static_cast<const QElapsedTimer *>(opaque)->hasExpired(VideoFrameTimeLimitMilliseconds) ? 1 : 0;
}

QImage videoFrameToImage(const AVFrame &frame)
{
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    // Source and target sizes are equal, so only the pixel format changes. BGRA is the byte order
    // of Format_RGB32 on little-endian machines.
    SwsContext *scaler = sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                                        frame.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler)
        return {};
    uint8_t *planes[1] = {image.bits()};
    const int strides[1] = {int(image.bytesPerLine())};
    sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
    sws_freeContext(scaler);
    return image;
}

} // namespace

namespace VLVideoFrameThumbnailer {

QImage frameImageForFile(const QString &path, const QSizeF &maxSize)
{
    QElapsedTimer clock;
    clock.start();
    // Allocated by hand, so that the interrupt callback is already in force while the file is
    // being opened.
    AVFormatContext *context = avformat_alloc_context();
    if (!context)
        return {};
    context->interrupt_callback = {videoFrameInterrupt, &clock};
    // On failure this call frees the context itself, which is why the owning pointer is created
    // only after it.
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return {};
    const std::unique_ptr<AVFormatContext, VideoFrameInputCloser> input(context);
    if (avformat_find_stream_info(context, nullptr) < 0)
        return {};
    const AVCodec *decoder = nullptr;
    const int streamIndex = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder)
        return {};
    const AVCodecParameters *parameters = context->streams[streamIndex]->codecpar;
    // Checked before a decoder is opened, to bound memory: at 8192x8192 the converted image alone
    // takes 256 MB.
    if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > VideoFrameMaximumSide ||
        parameters->height > VideoFrameMaximumSide) {
        return {};
    }
    const std::unique_ptr<AVCodecContext, VideoFrameCodecFree> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), parameters) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return {};
    }
    const std::unique_ptr<AVPacket, VideoFramePacketFree> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, VideoFrameFree> frame(av_frame_alloc());
    // Packets of other streams count towards the limit too, so a file with hardly any video data
    // also ends.
    for (int count = 0; count < VideoFramePacketLimit && av_read_frame(context, packet.get()) >= 0; ++count) {
        const bool ours = packet->stream_index == streamIndex;
        const int sent = ours ? avcodec_send_packet(codec.get(), packet.get()) : 0;
        // Released in each round, before the possible return, because av_read_frame fills the same
        // packet again.
        av_packet_unref(packet.get());
        // EAGAIN only says that a frame has to be taken out first, which the next step does.
        if (sent < 0 && sent != AVERROR(EAGAIN))
            return {};
        // A decoder may need several packets before its first frame; until then the loop reads on.
        if (ours && avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            // The limits were checked against the stream's declared size, so a frame of another
            // size is refused.
            if (frame->width != parameters->width || frame->height != parameters->height)
                return {};
            const QImage image = videoFrameToImage(*frame);
            return image.isNull() ? image : VLImageExtensions::resizedImageWithMaxSize(image, maxSize);
        }
    }
    // Reached when reading ended or the packet limit was hit before a frame came out.
    return {};
}

} // namespace VLVideoFrameThumbnailer
