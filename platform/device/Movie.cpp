// Full-screen movie playback with FFmpeg, one frame at a time on the main thread.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <memory>

#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceInternal.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Texture.h"

namespace rl::device {

namespace {

constexpr int kMaxWidth = 1920, kMaxHeight = 1080;  // frames are scaled down past this

// FFmpeg reports failures as negative numbers; this gives the readable text for the log.
std::string averr(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Owns the FFmpeg objects for one file and a play clock in seconds. open has to succeed before
// advance is called. advance moves the clock, decodeOne fetches frames, and convert writes the due
// one into m_rgba for the caller to upload.
class Movie {
public:
    ~Movie() { close(); }

    /// Empty on success, else why the file cannot be played.
    std::string open(const std::string& file, bool wantPixels) {
        // Our own line says what failed; FFmpeg's chatter would only repeat it.
        av_log_set_level(AV_LOG_FATAL);
        // An early return below can leave some objects made and others not. close tests each
        // pointer, so the destructor cleans up after a failed open too.
        int rc = avformat_open_input(&m_fmt, file.c_str(), nullptr, nullptr);
        if (rc < 0) return averr(rc);
        if ((rc = avformat_find_stream_info(m_fmt, nullptr)) < 0) return averr(rc);
        const AVCodec* codec = nullptr;
        // Picks the video stream and finds a decoder for it in one call. Other streams, such as
        // sound, are skipped later in decodeOne.
        m_stream = av_find_best_stream(m_fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec) return "no video stream";
        AVStream* st = m_fmt->streams[m_stream];
        m_dec = avcodec_alloc_context3(codec);
        if (!m_dec) return "out of memory";
        // Copies the stream's size, format and extra data into the decoder, which must happen
        // before avcodec_open2.
        if ((rc = avcodec_parameters_to_context(m_dec, st->codecpar)) < 0) return averr(rc);
        if ((rc = avcodec_open2(m_dec, codec, nullptr)) < 0) return averr(rc);
        // Guards the divisions and the buffer size below against zero, negative or huge
        // dimensions.
        if (m_dec->width <= 0 || m_dec->height <= 0 || m_dec->width > 8192 || m_dec->height > 8192)
            return "unusable frame size";
        m_timeBase = av_q2d(st->time_base);
        // The stream's own length is preferred and counts in its time base. The container's length
        // counts in AV_TIME_BASE units, so 12500000 means 12.5 seconds. With neither known the
        // duration stays 0.
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            m_duration = double(st->duration) * m_timeBase;
        else if (m_fmt->duration > 0)
            m_duration = double(m_fmt->duration) / AV_TIME_BASE;
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_frame || !m_packet) return "out of memory";
        // One factor for both sides keeps the shape, and the 1.0 prevents enlarging. 3840 x 2160
        // gives 0.5 and so 1920 x 1080; 1920 x 1440 gives 0.75 and so 1440 x 1080.
        double s = std::min({1.0, double(kMaxWidth) / m_dec->width, double(kMaxHeight) / m_dec->height});
        m_width = std::max(2, int(m_dec->width * s));
        m_height = std::max(2, int(m_dec->height * s));
        // Without a window the frames are still decoded and timed, but no pixel buffer is made and
        // convert is not called.
        m_wantPixels = wantPixels;
        if (wantPixels) m_rgba.resize(std::size_t(m_width) * m_height * 4);
        return {};
    }

    /// Advances the play clock; false once the movie has ended.
    bool advance(float dt) {
        m_clock += dt;
        // Decode until the next frame lies in the future; frames already late are
        // decoded but only the last due one is shown.
        for (int guard = 0; guard < 120; ++guard) {
            if (!m_pending && !decodeOne()) return m_clock < m_duration + 0.25 && !m_drained ? true : false;
            // The frame in hand is not due yet. It stays pending in m_frame, and a later call
            // picks it up without decoding again.
            if (m_pendingTime > m_clock) break;
            // Must happen before the next decodeOne, which overwrites m_frame. When several frames
            // are due, each one replaces the pixels of the one before.
            if (m_wantPixels) convert();
            m_pending = false;
        }
        // Reached when the next frame lies ahead or after 120 frames in one call. The limit keeps
        // a long stall from blocking the main thread; the clock has already moved, so later calls
        // catch up.
        return true;
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    double duration() const { return m_duration; }
    double position() const { return m_clock; }
    int frames() const { return m_frames; }
    const std::vector<std::uint8_t>& pixels() const { return m_rgba; }
    // Reading the flag clears it, so each converted picture is uploaded once.
    bool newPixels() {
        bool n = m_fresh;
        m_fresh = false;
        return n;
    }

private:
    /// Decodes the next frame into m_frame; false when the stream has no more.
    bool decodeOne() {
        // Once drained, the decoder is not asked again.
        if (m_drained) return false;
        for (;;) {
            int rc = avcodec_receive_frame(m_dec, m_frame);
            if (rc == 0) {
                std::int64_t pts = m_frame->best_effort_timestamp;
                m_pendingTime = pts == AV_NOPTS_VALUE ? m_lastTime + 1.0 / 30 : double(pts) * m_timeBase;
                // Timestamps need not begin at zero, while m_clock does. With a time base of
                // 1/90000, a start of 9000 and a timestamp of 99000, the frame is due at 1.1 - 0.1
                // = 1.0 seconds.
                if (m_fmt->streams[m_stream]->start_time != AV_NOPTS_VALUE)
                    m_pendingTime -= double(m_fmt->streams[m_stream]->start_time) * m_timeBase;
                m_lastTime = m_pendingTime;
                m_pending = true;
                ++m_frames;
                return true;
            }
            if (rc == AVERROR_EOF) {
                m_drained = true;
                return false;
            }
            // EAGAIN just means that more packets are needed. Any other error ends the movie early
            // with a warning.
            if (rc != AVERROR(EAGAIN)) {
                logWarning("Movie: decoding stopped: ", averr(rc));
                m_drained = true;
                return false;
            }
            if (m_inputDone) return false;
            // The decoder wants more input.
            for (;;) {
                // Reads on until one packet of the video stream has been sent, then the outer loop
                // asks the decoder for a frame again.
                rc = av_read_frame(m_fmt, m_packet);
                if (rc < 0) {
                    m_inputDone = true;
                    avcodec_send_packet(m_dec, nullptr);  // flush what the decoder holds
                    break;
                }
                // Noted before av_packet_unref, which resets the packet and its stream index.
                bool ours = m_packet->stream_index == m_stream;
                if (ours) avcodec_send_packet(m_dec, m_packet);
                // Each packet read holds a reference to its data, also those of other streams, so
                // it is released on both paths.
                av_packet_unref(m_packet);
                if (ours) break;
            }
        }
    }

    void convert() {
        // Reuses the scaler while sizes and format stay the same and makes a new one when the
        // stream changes them midway. The output size stays fixed, so m_rgba always fits.
        m_sws = sws_getCachedContext(m_sws, m_frame->width, m_frame->height, AVPixelFormat(m_frame->format), m_width,
                                     m_height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // Without a scaler the last picture stays, and m_fresh is not set.
        if (!m_sws) return;
        std::uint8_t* dst[4] = {m_rgba.data(), nullptr, nullptr, nullptr};
        int stride[4] = {m_width * 4, 0, 0, 0};
        sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, dst, stride);
        m_fresh = true;
    }

    void close() {
        if (m_sws) sws_freeContext(m_sws);
        if (m_packet) av_packet_free(&m_packet);
        if (m_frame) av_frame_free(&m_frame);
        if (m_dec) avcodec_free_context(&m_dec);
        if (m_fmt) avformat_close_input(&m_fmt);
        // The other free functions take the address of the pointer and null it; sws_freeContext
        // does not.
        m_sws = nullptr;
    }

    AVFormatContext* m_fmt = nullptr;
    AVCodecContext* m_dec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_sws = nullptr;
    int m_stream = -1;
    double m_timeBase = 0, m_duration = 0, m_clock = 0;
    double m_pendingTime = 0, m_lastTime = 0;
    // m_pending means m_frame holds a frame not yet shown, m_inputDone that the file is read to
    // its end, and m_drained that the decoder gives no more frames.
    bool m_pending = false, m_inputDone = false, m_drained = false;
    bool m_wantPixels = false, m_fresh = false;
    int m_width = 0, m_height = 0, m_frames = 0;
    std::vector<std::uint8_t> m_rgba;
};

struct Playback {
    std::unique_ptr<Movie> movie;
    std::function<void()> onFinished;
    // Outlives the movie, so movieInfo can still answer after playback has ended.
    MovieInfo last;
    bool mouseWasDown = true;
    std::shared_ptr<Texture> texture;
    int pass = -1;
};

Playback& pb() {
    static Playback p;
    return p;
}

void quad(float x, float y, float w, float h, const Texture* tex, float c) {
    Vertex2D v[6] = {{x, y, 0, 0, c, c, c, 1}, {x + w, y, 1, 0, c, c, c, 1},     {x + w, y + h, 1, 1, c, c, c, 1},
                     {x, y, 0, 0, c, c, c, 1}, {x + w, y + h, 1, 1, c, c, c, 1}, {x, y + h, 0, 1, c, c, c, 1}};
    draw2d::submit(v, 6, tex);
}

void drawMovie() {
    Playback& p = pb();
    Vec2 s = draw2d::screenSize();
    quad(0, 0, s.x, s.y, nullptr, 0);  // black behind the picture
    if (!p.movie || !p.texture) return;
    // The smaller ratio fits the whole picture in. A 1920 x 1080 movie on a 1600 x 1200 screen
    // gets 0.833, is drawn 1600 x 900, and leaves bars of 150 pixels above and below.
    float k = std::min(s.x / float(p.movie->width()), s.y / float(p.movie->height()));
    float w = p.movie->width() * k, h = p.movie->height() * k;
    quad((s.x - w) / 2, (s.y - h) / 2, w, h, p.texture.get(), 1);
}

void snapshot() {
    Playback& p = pb();
    if (!p.movie) return;
    p.last = {p.movie->width(), p.movie->height(), p.movie->duration(), p.movie->frames(), p.movie->position()};
}

// The common end for a movie that ran out, was skipped, stopped or replaced. The figures are saved
// first, because the movie they come from is destroyed here.
void finishPlayback() {
    Playback& p = pb();
    snapshot();
    if (p.pass >= 0) draw2d::removePass(p.pass);
    p.pass = -1;
    p.texture.reset();
    p.movie.reset();
    // Taken out and cleared before the call, with the pass and the movie already gone, so a movie
    // started from inside the call-back finds an empty slot and its own call-back is not wiped.
    std::function<void()> done = std::move(p.onFinished);
    p.onFinished = nullptr;
    if (done) done();  // may start another movie
}

}  // namespace

bool playFullScreenMovie(const std::string& path, std::function<void()> onFinished) {
    // The movie being replaced ends in full, with its call-back run, before the new file is
    // opened.
    if (pb().movie) finishPlayback();
    std::string file = assets::resolve(path);
    auto movie = std::make_unique<Movie>();
    std::string why = path.empty() ? std::string("no file given") : movie->open(file, hasWindow());
    if (!why.empty()) {
        logError("Movie '", path, "' could not be played (", why, "); check that ", file, " exists and is a video");
        pb().last = {};
        // The call-back also runs on failure, so a game that waits for the end of the movie moves
        // on either way. It runs before this function returns false.
        if (onFinished) onFinished();
        return false;
    }
    logInfo("Playing movie ", file, " (", movie->width(), "x", movie->height(), ", ", movie->duration(), " s)");
    Playback& p = pb();
    p.movie = std::move(movie);
    p.onFinished = std::move(onFinished);
    // The click that started the movie may still be held; it must be released before a press can
    // skip.
    p.mouseWasDown = true;
    snapshot();
    if (hasWindow()) p.pass = draw2d::addPass(drawMovie, 1000);
    return true;
}

bool isMoviePlaying() { return pb().movie != nullptr; }

void stopMovie() {
    if (pb().movie) finishPlayback();
}

MovieInfo movieInfo() { return pb().last; }

void updateMovie(float dt) {
    Playback& p = pb();
    if (!p.movie) return;
    int x, y;
    bool down = false;
    // Answers false without a window, so a movie there cannot be skipped by mouse.
    if (mouseState(x, y, down)) {
        bool pressed = down && !p.mouseWasDown;
        p.mouseWasDown = down;
        if (pressed) {
            logInfo("Movie skipped");
            finishPlayback();
            // The movie is gone, and the call-back may have started another one, which should not
            // advance in this call.
            return;
        }
    }
    bool more = p.movie->advance(dt);
    // The texture is made with the first picture and refilled after that. Until then drawMovie
    // shows plain black.
    if (p.movie->newPixels()) {
        if (!p.texture)
            p.texture = Texture::fromPixels(p.movie->width(), p.movie->height(), p.movie->pixels().data(), true);
        else
            p.texture->update(p.movie->pixels().data());
    }
    snapshot();
    // Comes last because it destroys the movie used above and may start the next one.
    if (!more) finishPlayback();
}

}  // namespace rl::device
