// The MP4 writer on FFmpeg's libraries: libavcodec encodes H.264 (libx264 when the build has it)
// and AAC, libswscale turns the read-back BGRA frames into YUV 4:2:0, libswresample turns the
// music's samples into what the AAC encoder takes, libavformat writes the MP4.
#include "system/capture/captureVideo.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "system/audio/wav.h"
#include "system/capture/captureEncoder.h"
#include "system/debug/debug.h"

constexpr const char *PREFERRED_ENCODER = "libx264";
constexpr size_t AUDIO_READ_FRAMES = 4096;  // sample frames read from the music per step
constexpr int Y_BLACK = 16, CHROMA_NEUTRAL = 128;  // the padding of odd sizes: limited-range black

// The music being fed to the AAC encoder.
struct VideoSound {
    FILE *wav = nullptr;
    WavFormat format = {};
    int64_t framesLeft = 0;     // sample frames of the file not read yet
    int64_t framesRead = 0;
    int64_t framesEncoded = 0;  // sample frames handed to the encoder: the next frame's time stamp
    AVSampleFormat inputFormat = AV_SAMPLE_FMT_NONE;
    std::vector<unsigned char> buffer;
};

static struct {
    AVFormatContext *format;
    AVCodecContext *video, *audio;
    AVStream *videoStream, *audioStream;
    SwsContext *scale;
    SwrContext *resample;
    AVFrame *picture, *sound;
    AVPacket *packet;
    int width, height, fps;
    int64_t frameIndex;
    VideoSound music;
    std::string path, temporary, encoderName;
    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;  // a frame was queued or taken, or the writer stops
    std::deque<CaptureFrame *> queue;
    std::vector<CaptureFrame *> spare;
    int stopping, failed;
    double encodeSeconds, waitSeconds;
} writer;

// Logs an FFmpeg failure with its text; returns 0.
static int ffmpegFailed(const char *what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof(text));
    debugLog(LOG_ERROR, "MP4 capture '%s': %s failed (%s)", writer.path.c_str(), what, text);
    return 0;
}

// Sends a frame (null flushes) and writes every packet the encoder gives back; 1, or 0 after a log line.
static int encodeFrame(AVCodecContext *codec, AVStream *stream, AVFrame *frame)
{
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) {
        return ffmpegFailed("sending a frame to the encoder", result);
    }
    while ((result = avcodec_receive_packet(codec, writer.packet)) == 0) {
        if (codec == writer.video && writer.packet->duration == 0) {
            writer.packet->duration = 1;  // one frame, so the last one counts in the video's length
        }
        av_packet_rescale_ts(writer.packet, codec->time_base, stream->time_base);
        writer.packet->stream_index = stream->index;
        result = av_interleaved_write_frame(writer.format, writer.packet);
        if (result < 0) {
            return ffmpegFailed("writing to the file", result);
        }
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 1 : ffmpegFailed("encoding", result);
}

// Returns the even size at or above a size: 4:2:0 pictures have whole chroma samples.
static int evenSize(int size)
{
    return size + (size & 1);
}

// Opens the H.264 encoder and its stream; 1, or 0 after a log line.
static int openVideo(int quality)
{
    const AVCodec *codec = avcodec_find_encoder_by_name(PREFERRED_ENCODER);
    codec = codec ? codec : avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) {
        debugLog(LOG_ERROR, "MP4 capture '%s' refused: this FFmpeg has no H.264 encoder", writer.path.c_str());
        return 0;
    }
    writer.encoderName = codec->name;
    writer.videoStream = avformat_new_stream(writer.format, nullptr);
    writer.video = avcodec_alloc_context3(codec);
    AVCodecContext *video = writer.video;
    video->width = evenSize(writer.width);
    video->height = evenSize(writer.height);
    video->time_base = {1, writer.fps};
    video->framerate = {writer.fps, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->colorspace = AVCOL_SPC_BT709;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_IEC61966_2_1;
    video->color_range = AVCOL_RANGE_MPEG;
    if (writer.format->oformat->flags & AVFMT_GLOBALHEADER) {
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary *options = nullptr;
    av_dict_set_int(&options, "crf", quality, 0);
    int result = avcodec_open2(video, codec, &options);
    if (av_dict_get(options, "crf", nullptr, 0)) {
        debugLog(LOG_WARNING, "MP4 capture: encoder '%s' takes no quality factor; it uses its own rate", codec->name);
    }
    av_dict_free(&options);
    if (result < 0) {
        return ffmpegFailed("opening the H.264 encoder", result);
    }
    avcodec_parameters_from_context(writer.videoStream->codecpar, video);
    writer.videoStream->time_base = video->time_base;
    return 1;
}

// Prepares the picture conversion: BGRA bottom row first to limited-range BT.709 YUV 4:2:0, with
// the padding of an odd size black; 1, or 0 after a log line.
static int openScale()
{
    writer.scale = sws_getContext(writer.width, writer.height, AV_PIX_FMT_BGRA, writer.width, writer.height,
                                  AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    writer.picture = av_frame_alloc();
    if (!writer.scale || !writer.picture) {
        debugLog(LOG_ERROR, "MP4 capture '%s': the picture converter cannot be made", writer.path.c_str());
        return 0;
    }
    const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(writer.scale, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    writer.picture->format = AV_PIX_FMT_YUV420P;
    writer.picture->width = writer.video->width;
    writer.picture->height = writer.video->height;
    int result = av_frame_get_buffer(writer.picture, 0);
    if (result < 0) {
        return ffmpegFailed("allocating the picture", result);
    }
    memset(writer.picture->data[0], Y_BLACK, (size_t)writer.picture->linesize[0] * writer.picture->height);
    for (int plane = 1; plane <= 2; plane++) {
        memset(writer.picture->data[plane], CHROMA_NEUTRAL,
               (size_t)writer.picture->linesize[plane] * (writer.picture->height / 2));
    }
    return 1;
}

// Returns FFmpeg's packed sample format for a WAV format (24-bit samples are widened to 32), or none.
static AVSampleFormat inputSampleFormat(const WavFormat *format)
{
    if (format->formatTag == WAV_FORMAT_FLOAT) {
        return format->bitsPerSample == 32 ? AV_SAMPLE_FMT_FLT
                                           : (format->bitsPerSample == 64 ? AV_SAMPLE_FMT_DBL : AV_SAMPLE_FMT_NONE);
    }
    switch (format->bitsPerSample) {
    case 8: return AV_SAMPLE_FMT_U8;
    case 16: return AV_SAMPLE_FMT_S16;
    case 24:
    case 32: return AV_SAMPLE_FMT_S32;
    default: return AV_SAMPLE_FMT_NONE;
    }
}

// Opens the music's WAV file for reading; 1, or 0 after a log line.
static int openMusic(const char *musicWav)
{
    VideoSound *music = &writer.music;
    music->wav = fopen(musicWav, "rb");
    std::vector<unsigned char> header(WAV_HEADER_READ_LIMIT);
    size_t size = music->wav ? fread(header.data(), 1, header.size(), music->wav) : 0;
    const char *reason = "it cannot be read";
    if (!music->wav || !wavParseHeader(header.data(), size, &music->format, &reason) ||
        fseeko(music->wav, (off_t)music->format.dataOffset, SEEK_SET) != 0) {
        debugLog(LOG_ERROR, "MP4 capture: the music '%s' cannot be read back: %s", musicWav, reason);
        return 0;
    }
    music->inputFormat = inputSampleFormat(&music->format);
    if (music->inputFormat == AV_SAMPLE_FMT_NONE) {
        debugLog(LOG_ERROR, "MP4 capture: music of %d-bit samples cannot be encoded", music->format.bitsPerSample);
        return 0;
    }
    music->framesLeft = (int64_t)(music->format.dataBytes / (uint64_t)music->format.blockAlign);
    return 1;
}

// Opens the AAC encoder, its stream and the sample conversion; 1, or 0 after a log line.
static int openAudio()
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        debugLog(LOG_ERROR, "MP4 capture '%s' refused: this FFmpeg has no AAC encoder", writer.path.c_str());
        return 0;
    }
    const WavFormat *format = &writer.music.format;
    writer.audioStream = avformat_new_stream(writer.format, nullptr);
    writer.audio = avcodec_alloc_context3(codec);
    AVCodecContext *audio = writer.audio;
    audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    audio->sample_rate = format->sampleRate;
    av_channel_layout_default(&audio->ch_layout, format->channels);
    audio->bit_rate = CAPTURE_VIDEO_AUDIO_BITRATE;
    audio->time_base = {1, format->sampleRate};
    audio->flags |= AV_CODEC_FLAG_BITEXACT;
    if (writer.format->oformat->flags & AVFMT_GLOBALHEADER) {
        audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int result = avcodec_open2(audio, codec, nullptr);
    if (result < 0) {
        return ffmpegFailed("opening the AAC encoder", result);
    }
    avcodec_parameters_from_context(writer.audioStream->codecpar, audio);
    writer.audioStream->time_base = audio->time_base;
    result = swr_alloc_set_opts2(&writer.resample, &audio->ch_layout, audio->sample_fmt, audio->sample_rate,
                                 &audio->ch_layout, writer.music.inputFormat, format->sampleRate, 0, nullptr);
    if (result < 0 || (result = swr_init(writer.resample)) < 0) {
        return ffmpegFailed("preparing the sample conversion", result);
    }
    writer.sound = av_frame_alloc();
    writer.sound->format = audio->sample_fmt;
    writer.sound->sample_rate = audio->sample_rate;
    av_channel_layout_copy(&writer.sound->ch_layout, &audio->ch_layout);
    writer.sound->nb_samples = audio->frame_size > 0 ? audio->frame_size : (int)AUDIO_READ_FRAMES;
    result = av_frame_get_buffer(writer.sound, 0);
    return result < 0 ? ffmpegFailed("allocating the sound frame", result) : 1;
}

// Reads up to count sample frames of the music into the sample conversion; returns the frames read.
static int64_t readMusic(int64_t count)
{
    VideoSound *music = &writer.music;
    count = count < music->framesLeft ? count : music->framesLeft;
    count = count < (int64_t)AUDIO_READ_FRAMES ? count : (int64_t)AUDIO_READ_FRAMES;
    size_t frameBytes = (size_t)music->format.blockAlign;
    music->buffer.resize(AUDIO_READ_FRAMES * frameBytes * 2);
    size_t got = count > 0 ? fread(music->buffer.data(), frameBytes, (size_t)count, music->wav) : 0;
    if (music->format.bitsPerSample == 24) {
        // Widened in place from the end: each 3-byte sample becomes the top bytes of a 32-bit one.
        size_t samples = got * (size_t)music->format.channels;
        for (size_t i = samples; i-- > 0;) {
            unsigned char *from = &music->buffer[i * 3], *to = &music->buffer[i * 4];
            unsigned char b0 = from[0], b1 = from[1], b2 = from[2];
            to[0] = 0, to[1] = b0, to[2] = b1, to[3] = b2;
        }
    }
    const uint8_t *input = music->buffer.data();
    swr_convert(writer.resample, nullptr, 0, &input, (int)got);
    music->framesLeft = got == (size_t)count ? music->framesLeft - count : 0;  // a short file ends here
    music->framesRead += (int64_t)got;
    return (int64_t)got;
}

// Encodes the converted samples in whole encoder frames (and, when last, the remainder); 1, or 0.
static int encodeConvertedSamples(int last)
{
    AVFrame *sound = writer.sound;
    int frameSize = writer.audio->frame_size > 0 ? writer.audio->frame_size : (int)AUDIO_READ_FRAMES;
    for (;;) {
        int available = swr_get_out_samples(writer.resample, 0);
        if (available <= 0 || (available < frameSize && !last)) {
            return 1;
        }
        if (av_frame_make_writable(sound) < 0) {
            return 0;
        }
        int got = swr_convert(writer.resample, sound->data, frameSize, nullptr, 0);
        if (got <= 0) {
            return 1;
        }
        sound->nb_samples = got;
        sound->pts = writer.music.framesEncoded;
        writer.music.framesEncoded += got;
        if (!encodeFrame(writer.audio, writer.audioStream, sound)) {
            return 0;
        }
    }
}

// Feeds the music up to the end of video frame number frames (all of it when last); 1, or 0.
static int feedMusic(int64_t frames, int last)
{
    if (!writer.audio) {
        return 1;
    }
    int64_t target = last ? INT64_MAX : frames * writer.music.format.sampleRate / writer.fps;
    while (writer.music.framesRead < target && writer.music.framesLeft > 0) {
        if (readMusic(target - writer.music.framesRead) == 0) {
            break;
        }
        if (!encodeConvertedSamples(0)) {
            return 0;
        }
    }
    return encodeConvertedSamples(last);
}

// Converts and encodes one read-back frame with the music up to its end; 1, or 0.
static int encodeVideoFrame(const CaptureFrame *frame)
{
    if (frame->width != writer.width || frame->height != writer.height) {
        debugLog(LOG_ERROR, "MP4 capture: a frame of %dx%d in a video of %dx%d", frame->width, frame->height,
                 writer.width, writer.height);
        return 0;
    }
    if (av_frame_make_writable(writer.picture) < 0) {
        return 0;
    }
    // The rows come bottom first: start at the last one and step backwards.
    int stride = writer.width * 4;
    const uint8_t *top = frame->pixels.data() + (size_t)stride * (writer.height - 1);
    int strides[1] = {-stride};
    sws_scale(writer.scale, &top, strides, 0, writer.height, writer.picture->data, writer.picture->linesize);
    writer.picture->pts = writer.frameIndex++;
    return encodeFrame(writer.video, writer.videoStream, writer.picture) && feedMusic(writer.frameIndex, 0);
}

// The encoder thread: encodes the queued frames in order until the writer stops and the queue is empty.
static void encoderThread()
{
    std::unique_lock<std::mutex> held(writer.lock);
    for (;;) {
        writer.changed.wait(held, [] { return !writer.queue.empty() || writer.stopping; });
        if (writer.queue.empty()) {
            return;
        }
        CaptureFrame *frame = writer.queue.front();
        writer.queue.pop_front();
        int failed = writer.failed;
        held.unlock();
        auto start = std::chrono::steady_clock::now();
        int ok = failed || encodeVideoFrame(frame);  // after a failure the frames are only taken
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        held.lock();
        writer.failed |= !ok;
        writer.encodeSeconds += seconds;
        writer.spare.push_back(frame);
        writer.changed.notify_all();
    }
}

// Frees every FFmpeg object and closes the music.
static void closeWriter()
{
    avcodec_free_context(&writer.video);
    avcodec_free_context(&writer.audio);
    av_frame_free(&writer.picture);
    av_frame_free(&writer.sound);
    av_packet_free(&writer.packet);
    sws_freeContext(writer.scale);
    writer.scale = nullptr;
    swr_free(&writer.resample);
    if (writer.format) {
        avio_closep(&writer.format->pb);
        avformat_free_context(writer.format);
        writer.format = nullptr;
    }
    if (writer.music.wav) {
        fclose(writer.music.wav);
    }
    writer.music = VideoSound();
}

// Opens the file, its encoders and conversions and writes the header; 1, or 0 after a log line.
static int openWriter(int quality, const char *musicWav)
{
    int result = avformat_alloc_output_context2(&writer.format, nullptr, "mp4", writer.temporary.c_str());
    if (result < 0) {
        return ffmpegFailed("preparing the MP4 file", result);
    }
    writer.format->flags |= AVFMT_FLAG_BITEXACT;
    writer.packet = av_packet_alloc();
    if (!openVideo(quality) || !openScale() || (musicWav && (!openMusic(musicWav) || !openAudio()))) {
        return 0;
    }
    result = avio_open(&writer.format->pb, writer.temporary.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        return ffmpegFailed("creating the file", result);
    }
    result = avformat_write_header(writer.format, nullptr);
    return result < 0 ? ffmpegFailed("writing the file's header", result) : 1;
}

int captureVideoAvailable()
{
    return 1;
}

int captureVideoStart(const char *path, int width, int height, int fps, int quality, const char *musicWav)
{
    engineAssert(!writer.thread.joinable());
    writer.path = path;
    // A temporary file of its own in the same folder: an earlier video at the path stays until the
    // new one is complete and renamed over it.
    std::string temporary = writer.path + ".XXXXXX";
    int descriptor = mkstemp(&temporary[0]);
    if (descriptor < 0) {
        debugLog(LOG_ERROR, "MP4 capture '%s': a temporary file beside it cannot be made: %s", path, strerror(errno));
        return 0;
    }
    mode_t mask = umask(0);  // NOTE: read by setting it; put back at once
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);  // the video's mode is that of a file the user makes
    close(descriptor);
    writer.temporary = temporary;
    writer.width = width;
    writer.height = height;
    writer.fps = fps;
    writer.frameIndex = 0;
    writer.stopping = writer.failed = 0;
    writer.encodeSeconds = writer.waitSeconds = 0;
    writer.encoderName.clear();
    if (!openWriter(quality, musicWav)) {
        closeWriter();
        remove(writer.temporary.c_str());
        return 0;
    }
    debugLog(LOG_PLAIN, "MP4 capture: H.264 by '%s' at quality %d%s", writer.encoderName.c_str(), quality,
             writer.audio ? ", AAC sound" : ", no sound");
    writer.thread = std::thread(encoderThread);
    return 1;
}

CaptureFrame *captureVideoTakeFrame()
{
    std::lock_guard<std::mutex> held(writer.lock);
    if (writer.spare.empty()) {
        return new CaptureFrame;
    }
    CaptureFrame *frame = writer.spare.back();
    writer.spare.pop_back();
    return frame;
}

void captureVideoSubmit(CaptureFrame *frame)
{
    auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> held(writer.lock);
    writer.changed.wait(held, [] { return (int)writer.queue.size() < CAPTURE_VIDEO_QUEUE_FRAMES; });
    writer.queue.push_back(frame);
    writer.waitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    writer.changed.notify_all();
}

// Encodes the rest of the music, empties the encoders and writes the file's index; 1, or 0.
static int completeFile()
{
    int ok = feedMusic(writer.frameIndex, 1) && encodeFrame(writer.video, writer.videoStream, nullptr) &&
             (!writer.audio || encodeFrame(writer.audio, writer.audioStream, nullptr));
    int result = av_write_trailer(writer.format);
    ok = ok && (result >= 0 || ffmpegFailed("completing the file", result));
    // NOTE: the last bytes reach the disk when the file closes; a full disk can refuse them only then.
    result = avio_closep(&writer.format->pb);
    return ok && (result >= 0 || ffmpegFailed("closing the file", result));
}

int captureVideoFinish()
{
    if (!writer.thread.joinable()) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> held(writer.lock);
        writer.stopping = 1;
    }
    writer.changed.notify_all();
    writer.thread.join();
    int ok = !writer.failed && completeFile();
    closeWriter();
    for (CaptureFrame *frame : writer.spare) {
        delete frame;
    }
    writer.spare.clear();
    if (!ok || rename(writer.temporary.c_str(), writer.path.c_str()) != 0) {
        debugLog(LOG_ERROR, "MP4 capture '%s' could not be completed%s", writer.path.c_str(),
                 ok ? std::string(": renaming the temporary file over it failed: ").append(strerror(errno)).c_str()
                    : "");
        remove(writer.temporary.c_str());
        return 0;
    }
    return 1;
}

double captureVideoEncodeSeconds()
{
    std::lock_guard<std::mutex> held(writer.lock);
    return writer.encodeSeconds;
}

double captureVideoWaitSeconds()
{
    return writer.waitSeconds;
}

const char *captureVideoEncoderName()
{
    return writer.encoderName.c_str();
}
