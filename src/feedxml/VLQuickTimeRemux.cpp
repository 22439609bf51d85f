/*
 * Copies a movie's streams into a new mov file without decoding them, replacing some metadata on
 * the way. remux() opens the input, makes one output stream for each input stream, sets the tags,
 * and then writes header, packets and trailer in that order. It reports progress to the job and
 * asks it before each packet whether to stop. The deleters own the libav objects, so an early
 * return releases them, while quickTimeRemuxFailure() turns a failed step into the caller's error.
 * A cancelled run returns false with no error set.
 */
#include "VLQuickTimeRemux.h"

#include "feedxml/VLMediaExportJob.h"
#include "model/VLApplicationInfo.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace {

struct QuickTimeRemuxInputCloser
{
    // Closes the input file as well as freeing the context; only this parameter's copy of the
    // pointer is nulled.
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};

struct QuickTimeRemuxOutputCloser
{
    void operator()(AVFormatContext *context) const
    {
        // avformat_free_context() does not close the file, so that comes first. The pointer is
        // still null when remux() failed before avio_open().
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

struct QuickTimeRemuxPacketFree
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

// The answer is false in every case, so that callers can report and return in one statement.
bool quickTimeRemuxFailure(VLError *error, const char *description, int code = 0)
{
    QString reason;
    // libav's error codes are negative; the default 0 leaves the reason null.
    if (code < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, text, sizeof text);
        reason = QString::fromUtf8(text);
    }
    VLError::set(error, VLError::withDescription(VLMediaFile::ErrorDomain, VLMediaFile::WriteErrorCode,
                                                 QCoreApplication::translate("VLQuickTimeRemux", description),
                                                 reason));
    return false;
}

// Audio, video and text tracks travel as they are; other data tracks and pictures would be dropped or
// rewritten by the muxer.
bool quickTimeRemuxCanCarry(const AVStream *stream)
{
    const AVMediaType type = stream->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_SUBTITLE)
        return false;
    // Cover pictures and timed thumbnails count as video streams, so the type test alone would let
    // them through.
    return !(stream->disposition & (AV_DISPOSITION_ATTACHED_PIC | AV_DISPOSITION_TIMED_THUMBNAILS));
}

void setQuickTimeRemuxTag(AVDictionary **metadata, const char *key, const QString &value)
{
    // A null value keeps the tag copied from the input, while an empty one that is not null
    // overwrites it with empty text.
    if (!value.isNull())
        av_dict_set(metadata, key, value.toUtf8().constData(), 0);
}

} // namespace

namespace VLQuickTimeRemux {

bool remux(VLMediaExportJob &job, const VLMediaFile::Tags &tags, VLError *error)
{
    AVFormatContext *inputContext = nullptr;
    int result = avformat_open_input(&inputContext, QFile::encodeName(job.sourcePath()).constData(), nullptr,
                                     nullptr);
    if (result < 0)
        return quickTimeRemuxFailure(error, QT_TRANSLATE_NOOP("VLQuickTimeRemux", "The movie could not be read."),
                                     result);
    const std::unique_ptr<AVFormatContext, QuickTimeRemuxInputCloser> input(inputContext);
    if ((result = avformat_find_stream_info(inputContext, nullptr)) < 0)
        return quickTimeRemuxFailure(error, QT_TRANSLATE_NOOP("VLQuickTimeRemux", "The movie could not be read."),
                                     result);
    // Negative when the size is unknown; the loop then reports no progress.
    const qint64 inputSize = avio_size(inputContext->pb);

    AVFormatContext *outputContext = nullptr;
    // Named after the file, which the fast start opens again to move the index to the front.
    const QByteArray temporaryPath = QFile::encodeName(job.temporaryPath());
    if (avformat_alloc_output_context2(&outputContext, nullptr, "mov", temporaryPath.constData()) < 0 ||
        !outputContext)
        return quickTimeRemuxFailure(error, QT_TRANSLATE_NOOP("VLQuickTimeRemux", "The movie could not be written."));
    const std::unique_ptr<AVFormatContext, QuickTimeRemuxOutputCloser> output(outputContext);
    // One unsuitable stream fails the whole movie instead of being skipped. Output stream i
    // therefore matches input stream i, which the packet loop relies on when it uses one index for
    // both.
    for (unsigned i = 0; i < inputContext->nb_streams; ++i) {
        const AVStream *inputStream = inputContext->streams[i];
        if (!quickTimeRemuxCanCarry(inputStream)) {
            return quickTimeRemuxFailure(
                error, QT_TRANSLATE_NOOP("VLQuickTimeRemux", "The movie holds a track that cannot be kept."));
        }
        AVStream *outputStream = avformat_new_stream(outputContext, nullptr);
        if (!outputStream || avcodec_parameters_copy(outputStream->codecpar, inputStream->codecpar) < 0)
            return quickTimeRemuxFailure(error,
                                         QT_TRANSLATE_NOOP("VLQuickTimeRemux", "The movie could not be written."));
        // The input's tag may not suit the mov container; zero lets the muxer choose one.
        outputStream->codecpar->codec_tag = 0;
        // Only a hint: the muxer may settle on another time base when it starts, which is why each
        // packet is rescaled below.
        outputStream->time_base = inputStream->time_base;
        outputStream->disposition = inputStream->disposition;
        av_dict_copy(&outputStream->metadata, inputStream->metadata, 0);
    }
    // Copied before the new tags are set, so that those override the old values and the rest
    // survives.
    av_dict_copy(&outputContext->metadata, inputContext->metadata, 0);
    setQuickTimeRemuxTag(&outputContext->metadata, "title", tags.name);
    setQuickTimeRemuxTag(&outputContext->metadata, "artist", tags.artist);
    setQuickTimeRemuxTag(&outputContext->metadata, "album", tags.album);
    setQuickTimeRemuxTag(&outputContext->metadata, "comment", tags.comments);
    setQuickTimeRemuxTag(&outputContext->metadata, "genre", tags.genre);
    if ((result = avio_open(&outputContext->pb, temporaryPath.constData(), AVIO_FLAG_WRITE)) < 0) {
        return quickTimeRemuxFailure(error, QT_TRANSLATE_NOOP("VLQuickTimeRemux", "The movie could not be written."),
                                     result);
    }
    AVDictionary *options = nullptr;
    // The plus sign adds the flag to the muxer's other flags instead of replacing them.
    av_dict_set(&options, "movflags", "+faststart", 0);
    result = avformat_init_output(outputContext, &options);
    // The dictionary comes back holding the options that were not used, so it is freed before the
    // result is tested.
    av_dict_free(&options);
    if (result < 0)
        return quickTimeRemuxFailure(error, QT_TRANSLATE_NOOP("VLQuickTimeRemux", "The movie could not be written."),
                                     result);
    // The muxer stamps its own name as the encoder while it starts; ours replaces it.
    av_dict_set(&outputContext->metadata, "encoder", VLApplicationInfo::versionString().toUtf8().constData(), 0);
    if ((result = avformat_write_header(outputContext, nullptr)) < 0)
        return quickTimeRemuxFailure(error, QT_TRANSLATE_NOOP("VLQuickTimeRemux", "The movie could not be written."),
                                     result);

    const std::unique_ptr<AVPacket, QuickTimeRemuxPacketFree> packet(av_packet_alloc());
    while (!job.isCancelled() && (result = av_read_frame(inputContext, packet.get())) >= 0) {
        const int index = packet->stream_index;
        // Timestamps count units of the stream's time base: 500 at 1/1000 becomes 8000 at 1/16000.
        av_packet_rescale_ts(packet.get(), inputContext->streams[index]->time_base,
                             outputContext->streams[index]->time_base);
        // The byte position belongs to the input file and means nothing in the output, so it is
        // marked unknown.
        packet->pos = -1;
        const int written = av_interleaved_write_frame(outputContext, packet.get());
        av_packet_unref(packet.get());
        if (written < 0)
            return quickTimeRemuxFailure(
                error, QT_TRANSLATE_NOOP("VLQuickTimeRemux", "The movie could not be written."), written);
        if (inputSize > 0)
            job.setProgress(double(avio_tell(inputContext->pb)) / double(inputSize));
    }
    // Tested before the result, which after a cancel still holds the last successful call's value
    // and would be taken for a read error.
    if (job.isCancelled())
        return false;
    // The end of the file is the one read result that counts as a complete copy.
    if (result != AVERROR_EOF)
        return quickTimeRemuxFailure(error, QT_TRANSLATE_NOOP("VLQuickTimeRemux", "The movie could not be read."),
                                     result);
    // The trailer writes the movie's index, without which the copied packets cannot be played, and
    // then does the fast start move.
    if ((result = av_write_trailer(outputContext)) < 0)
        return quickTimeRemuxFailure(error, QT_TRANSLATE_NOOP("VLQuickTimeRemux", "The movie could not be written."),
                                     result);
    return true;
}

} // namespace VLQuickTimeRemux
