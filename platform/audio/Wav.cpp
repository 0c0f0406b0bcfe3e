// RIFF/WAVE reading for AudioClip.
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"

namespace rl {

namespace {
// Little-endian, so the bytes 44 AC 00 00 give 44100. The top byte is made unsigned before the
// shift because a value of 0x80 or more would not fit a signed int.
std::uint32_t rd32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t rd16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::int16_t toPcm(float f) {
    if (!(f == f)) f = 0;  // NaN
    f = clamp(f, -1.0f, 1.0f);
    // The 16-bit range is lopsided, hence two scales: -1 gives -32768 and 1 gives 32767, where
    // 32768 would overflow. The cast drops the fraction, so 0.5 becomes 16383.
    return std::int16_t(f < 0 ? f * 32768.0f : f * 32767.0f);
}
// Largest clip we accept: 10 minutes of 48 kHz stereo. A bigger file is
// almost certainly not a game sound and would only eat memory.
constexpr std::size_t kMaxSamples = std::size_t(600) * 48000 * 2;
}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromSamples(const std::vector<float>& samples, int channels, int frequency,
                                                  std::string name) {
    if (channels < 1 || channels > 2 || frequency < 8000 || frequency > 192000) {
        logError("AudioClip \"", name, "\": ", channels, " channels at ", frequency,
                 " Hz is not supported; use 1 or 2 channels at 8000..192000 Hz");
        return nullptr;
    }
    auto c = std::make_shared<AudioClip>();
    c->m_channels = channels;
    c->m_frequency = frequency;
    // Drops an unfinished last frame: 5 stereo samples become 4. The cap below is even, so it
    // cannot split a frame either; a longer clip is cut short, not refused.
    std::size_t n = samples.size() - samples.size() % std::size_t(channels);
    n = std::min(n, kMaxSamples);
    c->m_pcm.resize(n);
    for (std::size_t i = 0; i < n; ++i) c->m_pcm[i] = toPcm(samples[i]);
    c->setPath(std::move(name));
    return c;
}

// Walks the chunks once, noting the format fields and where the sample data lies, and checks them
// only after the walk, so the order of the fmt and data chunks does not matter. Samples end up as
// 16-bit values whatever the source encoding. On failure it returns null with the reason in err
// and logs nothing; loadWav() does the logging.
std::shared_ptr<AudioClip> AudioClip::fromWavBytes(const std::uint8_t* d, std::size_t size, std::string name,
                                                   std::string& err) {
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        err = "not a RIFF/WAVE file";
        return nullptr;
    }
    int format = -1, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    // A chunk header takes 8 bytes, so fewer than that at the end are ignored. This also keeps the
    // subtraction for avail from wrapping below zero.
    while (pos + 8 <= size) {
        const std::uint8_t* ch = d + pos;
        std::size_t len = rd32(ch + 4);
        std::size_t avail = size - pos - 8;
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the chunk body, so a shorter or cut-off
            // chunk would be read past its end.
            if (len < 16 || len > avail) {
                err = "broken fmt chunk";
                return nullptr;
            }
            format = rd16(ch + 8);
            channels = rd16(ch + 10);
            rate = rd32(ch + 12);
            bits = rd16(ch + 22);
            // The sub-format tag sits at body offset 24 and is 2 bytes long, hence the minimum of
            // 26. A shorter chunk keeps 0xFFFE and is refused later as an unsupported encoding.
            if (format == 0xFFFE && len >= 26) format = rd16(ch + 8 + 24);  // extensible: sub-format tag
        } else if (std::memcmp(ch, "data", 4) == 0) {
            data = ch + 8;
            dataSize = std::min(len, avail);  // a truncated file keeps what it has
        }
        // Stops before pos can run past the buffer; a truncated data chunk has already been
        // recorded by then.
        if (len > avail) break;
        // Chunks are padded to an even length and the pad byte is not counted in len: a 5-byte
        // chunk moves pos by 8 + 5 + 1 = 14.
        pos += 8 + len + (len & 1);
    }
    if (format < 0) {
        err = "no fmt chunk";
        return nullptr;
    }
    if (!data) {
        err = "no data chunk";
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        err = "only mono and stereo are supported, not " + std::to_string(channels) + " channels";
        return nullptr;
    }
    if (rate < 8000 || rate > 192000) {
        err = "unsupported sample rate " + std::to_string(rate);
        return nullptr;
    }
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) {
        err = "unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) +
              " bits); use 8/16-bit PCM or 32-bit float";
        return nullptr;
    }
    const std::size_t bytes = std::size_t(bits / 8);
    // Whole samples first, then whole frames: 11 bytes of 16-bit stereo hold 5 samples, of which 4
    // are kept.
    std::size_t n = dataSize / bytes;
    n -= n % std::size_t(channels);
    n = std::min(n, kMaxSamples);
    auto c = std::make_shared<AudioClip>();
    c->m_channels = channels;
    c->m_frequency = int(rate);
    c->m_pcm.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* s = data + i * bytes;
        std::int16_t v;
        if (flt) {
            float f;
            // Copied rather than read through a float pointer, since the data may start at an
            // address not aligned for float.
            std::memcpy(&f, s, 4);
            v = toPcm(f);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes
            // 0 and 255 becomes 32512.
            v = std::int16_t((int(s[0]) - 128) << 8);
        } else if (bits == 16) {
            v = std::int16_t(rd16(s));
        } else {
            v = std::int16_t(rd16(s + 1));  // 24-bit: keep the top 16 bits
        }
        c->m_pcm[i] = v;
    }
    c->setPath(std::move(name));
    return c;
}

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        logError("AudioClip: cannot open \"", path, "\"; check the path and that the content was built");
        return nullptr;
    }
    f.seekg(0, std::ios::end);
    std::streamoff sz = f.tellg();
    // Checked before the buffer is allocated. The limit is kMaxSamples at 4 bytes each, the widest
    // accepted sample, plus 4096 bytes for headers and other chunks. A failed tellg() gives -1,
    // which the first test catches.
    if (sz < 0 || std::size_t(sz) > kMaxSamples * 4 + 4096) {
        logError("AudioClip \"", path, "\": file too large or unreadable");
        return nullptr;
    }
    f.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(sz));
    f.read(reinterpret_cast<char*>(bytes.data()), sz);
    std::string err;
    auto c = fromWavBytes(bytes.data(), bytes.size(), path, err);
    if (!c) logError("AudioClip \"", path, "\": ", err);
    return c;
}

}  // namespace rl
