// Writes the splash movie: a 2.5 s title card at 1280x720, 30 frames a second.
// A dawn gradient drifts behind the word RIDGELINE while a scope crosshair swings
// in and settles on it; everything fades in from and out to black.
//
//   moviegen OUT.mp4 FONT.ttf
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Both sides are even because YUV420P stores colour at half size: 1280x720 gives 640x360 chroma
// planes.
constexpr int W = 1280, H = 720, FPS = 30;
// The multiplication runs first: 30 * 5 / 2 is 75 frames. Grouped as 30 * (5 / 2), integer
// division would leave 60.
constexpr int FRAMES = FPS * 5 / 2;

// Row-major coverage, one byte a pixel: 0 is empty, 255 is fully inside a letter. renderTitle
// keeps a.size() equal to w * h, and drawFrame relies on that when it indexes.
struct Mask {
    int w = 0, h = 0;
    std::vector<unsigned char> a;
};

/// The title as a coverage mask, `px` pixels tall.
bool renderTitle(const char* fontPath, const char* text, float px, Mask& out) {
    // The parsed font points into these bytes, so the vector has to live as long as `font`. A file
    // that cannot be opened leaves it empty, which the next test catches before any parsing.
    std::ifstream f(fontPath, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (ttf.empty() || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return false;
    float scale = stbtt_ScaleForPixelHeight(&font, px);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    const float spacing = px * 0.06f;  // wide letter spacing reads as a title
    float width = 0;
    // This pass measures the line, and the drawing pass below repeats the same advances. Change
    // one without the other and letters are cut off at the mask's edge.
    for (const char* c = text; *c; ++c) {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&font, *c, &adv, &lsb);
        width += adv * scale + spacing;
    }
    // The 4 extra pixels leave a margin of 2 on each side, matching the pen's start at x = 2 and
    // the 2 added to the baseline.
    out.w = int(width) + 4;
    out.h = int((ascent - descent) * scale) + 4;
    out.a.assign(std::size_t(out.w) * out.h, 0);
    float x = 2;
    int baseline = int(ascent * scale) + 2;
    for (const char* c = text; *c; ++c) {
        int adv, lsb, x0, y0, x1, y1;
        stbtt_GetCodepointHMetrics(&font, *c, &adv, &lsb);
        stbtt_GetCodepointBitmapBox(&font, *c, scale, scale, &x0, &y0, &x1, &y1);
        int gw = x1 - x0, gh = y1 - y0;
        // A space has an empty box, so max() keeps the buffer from having no elements.
        std::vector<unsigned char> g(std::size_t(std::max(gw, 1)) * std::max(gh, 1));
        stbtt_MakeCodepointBitmap(&font, g.data(), gw, gh, gw, scale, scale, *c);
        for (int yy = 0; yy < gh; ++yy)
            for (int xx = 0; xx < gw; ++xx) {
                int dx = int(x) + x0 + xx, dy = baseline + y0 + yy;
                // Keeping the larger coverage lets neighbouring glyph boxes overlap without the
                // empty part of one wiping out the edge of the other.
                if (dx >= 0 && dx < out.w && dy >= 0 && dy < out.h)
                    out.a[std::size_t(dy) * out.w + dx] =
                        std::max(out.a[std::size_t(dy) * out.w + dx], g[std::size_t(yy) * gw + xx]);
            }
        x += adv * scale + spacing;
    }
    return true;
}

// Eased step from 0 at e0 to 1 at e1, flat at both ends. smooth(0, 0.4, 0.1) has t = 0.25 and
// returns about 0.156. The two edges must differ, or the division has no meaning.
float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The picture depends on `i` and the title alone, so frames share no state. Layers go sky, ridge,
// title, crosshair, then fade. `rgb` must already hold W * H * 3 bytes, and each is overwritten.
void drawFrame(int i, const Mask& title, std::vector<unsigned char>& rgb) {
    float t = float(i) / FPS;  // seconds
    float dur = float(FRAMES) / FPS;
    // Fades in over the first 0.4 s and out from 2.05 s to 2.5 s. Frame 0 is black; frame 74, at
    // about 2.47 s, keeps under 2 percent of its brightness.
    float fade = smooth(0, 0.4f, t) * (1 - smooth(dur - 0.45f, dur, t));
    float drift = t * 0.12f;  // the gradient's horizon rises slowly
    // Crosshair: swings in from the upper left and settles on the title's centre.
    float settle = smooth(0.1f, 1.5f, t);
    // The centre travels from x = 281.6 to 640. The sway is scaled by 1 - settle, so it dies out
    // and the crosshair rests exactly at mid-screen from 1.5 s on.
    float cx = W * (0.22f + 0.28f * settle) + std::sin(t * 5.0f) * 18 * (1 - settle);
    float cy = H * (0.25f + 0.25f * settle) + std::cos(t * 4.0f) * 14 * (1 - settle);
    float ringR = 150 - 40 * settle;
    float textAlpha = smooth(0.6f, 1.3f, t);
    int tx0 = (W - title.w) / 2, ty0 = (H - title.h) / 2;

    for (int y = 0; y < H; ++y) {
        float v = float(y) / H;
        float sky = std::clamp(v + 0.35f - drift, 0.0f, 1.0f);
        // Night blue at the top to a warm dawn near the horizon.
        float r = 0.05f + 0.85f * sky * sky, g = 0.07f + 0.42f * sky * sky, b = 0.18f + 0.12f * sky;
        // A dark ridge line across the lower third.
        const float ridge = H * 0.74f;
        for (int x = 0; x < W; ++x) {
            float rr = r, gg = g, bb = b;
            float ry = ridge + 28 * std::sin(x * 0.008f + 1.3f) + 12 * std::sin(x * 0.031f);
            if (y > ry) {
                rr *= 0.18f;
                gg *= 0.18f;
                bb *= 0.22f;
            }
            // Title in off-white.
            int mx = x - tx0, my = y - ty0;
            if (mx >= 0 && mx < title.w && my >= 0 && my < title.h) {
                float a = title.a[std::size_t(my) * title.w + mx] / 255.0f * textAlpha;
                rr += (0.96f - rr) * a;
                gg += (0.94f - gg) * a;
                bb += (0.88f - bb) * a;
            }
            // Crosshair: a ring, four ticks with a gap at the centre, in scope red.
            float dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
            bool ring = std::fabs(d - ringR) < 2.2f;
            // Once settled, with the ring at radius 110, the ticks run from 18 to 140 pixels out.
            bool hair = (std::fabs(dx) < 1.6f && std::fabs(dy) < ringR + 30 && std::fabs(dy) > 18) ||
                        (std::fabs(dy) < 1.6f && std::fabs(dx) < ringR + 30 && std::fabs(dx) > 18);
            bool dot = d < 3.0f;
            if (ring || hair || dot) {
                rr = 0.9f;
                gg = 0.12f;
                bb = 0.1f;
            }
            unsigned char* p = &rgb[(std::size_t(y) * W + x) * 3];
            // Fading last dims all layers alike. The clamp comes before the cast because
            // converting an out-of-range float to a byte is undefined.
            p[0] = (unsigned char)std::clamp(rr * fade * 255.0f, 0.0f, 255.0f);
            p[1] = (unsigned char)std::clamp(gg * fade * 255.0f, 0.0f, 255.0f);
            p[2] = (unsigned char)std::clamp(bb * fade * 255.0f, 0.0f, 255.0f);
        }
    }
}

int fail(const char* what, int rc = 0) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    if (rc) av_strerror(rc, buf, sizeof buf);
    std::fprintf(stderr, "moviegen: %s %s\n", what, buf);
    return 1;
}

// Collects the packets the encoder has ready. Needing more input and being fully flushed both
// count as success; other errors return false.
bool drain(AVCodecContext* enc, AVFormatContext* oc, AVStream* st, AVPacket* pkt) {
    for (;;) {
        int rc = avcodec_receive_packet(enc, pkt);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        // The muxer may have replaced the stream's time base while writing the header. With a base
        // of 1/15360, for example, frame 1 becomes timestamp 512.
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        if (av_interleaved_write_frame(oc, pkt) < 0) return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: moviegen OUT.mp4 FONT.ttf\n");
        return 2;
    }
    // Frames go to a temporary name, and the rename at the end puts a finished movie at OUT.
    std::string out = argv[1], tmp = out + ".tmp.mp4";
    Mask title;
    if (!renderTitle(argv[2], "RIDGELINE", 150, title)) return fail("cannot read the font");

    AVFormatContext* oc = nullptr;
    int rc = avformat_alloc_output_context2(&oc, nullptr, "mp4", tmp.c_str());
    if (rc < 0 || !oc) return fail("no mp4 muxer", rc);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return fail("no MPEG-4 encoder in this FFmpeg");
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = W;
    enc->height = H;
    enc->time_base = {1, FPS};
    enc->framerate = {FPS, 1};
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->bit_rate = 6000000;  // bits per second; the title edges stay clean
    enc->gop_size = 15;
    enc->max_b_frames = 0;
    // This flag has to be set before the encoder opens, since it decides whether the codec headers
    // go into the container's header.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(enc, codec, nullptr)) < 0) return fail("cannot open the encoder", rc);
    avcodec_parameters_from_context(st->codecpar, enc);
    st->time_base = enc->time_base;
    if ((rc = avio_open(&oc->pb, tmp.c_str(), AVIO_FLAG_WRITE)) < 0) return fail("cannot write", rc);
    if ((rc = avformat_write_header(oc, nullptr)) < 0) return fail("cannot write the header", rc);

    AVFrame* frame = av_frame_alloc();
    frame->format = enc->pix_fmt;
    frame->width = W;
    frame->height = H;
    av_frame_get_buffer(frame, 0);
    AVPacket* pkt = av_packet_alloc();
    SwsContext* sws =
        sws_getContext(W, H, AV_PIX_FMT_RGB24, W, H, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    std::vector<unsigned char> rgb(std::size_t(W) * H * 3);
    for (int i = 0; i < FRAMES; ++i) {
        drawFrame(i, title, rgb);
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame its own copy in that case.
        av_frame_make_writable(frame);
        const std::uint8_t* src[1] = {rgb.data()};
        int stride[1] = {W * 3};
        sws_scale(sws, src, stride, 0, H, frame->data, frame->linesize);
        frame->pts = i;
        if (avcodec_send_frame(enc, frame) < 0 || !drain(enc, oc, st, pkt)) return fail("encoding failed");
    }
    // A null frame tells the encoder that input has ended, so the next drain runs until end of
    // stream.
    avcodec_send_frame(enc, nullptr);
    if (!drain(enc, oc, st, pkt)) return fail("encoding failed");
    // The trailer completes the file's index and still needs the output open, so it precedes the
    // close.
    av_write_trailer(oc);
    avio_closep(&oc->pb);
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    avformat_free_context(oc);
    if (std::rename(tmp.c_str(), out.c_str()) != 0) return fail("cannot move the movie into place");
    std::printf("moviegen: wrote %s (%dx%d, %d frames)\n", out.c_str(), W, H, FRAMES);
    return 0;
}
