// soundgen: synthesises the game's sounds as 16-bit mono WAV files.
//
//   soundgen <outdir>     writes <outdir>/sounds/*.wav
//
// Every sound comes from our own DSP below (noise, filters, oscillators,
// envelopes, a small reverb) with fixed seeds, so the output is the same on every
// run and machine. Files written (all under sounds/):
//   sniper_shot_1..8, assault_shot_1..6, assault_reload, enemy_shot, reload, clip_out, clip_in, bolt,
//   casing_drop, dry_fire, zoom_in, zoom_out, footstep_1..footstep_4, jump, land,
//   player_hurt_1..player_hurt_3, impact_dirt, impact_wood, impact_metal, impact_stone, bullet_flyby,
//   helicopter_rotor_loop, explosion, ambience_wind_loop, ui_click, ui_whoosh,
//   reward_coins, music_menu_loop, music_mission_loop
// Files ending in _loop repeat seamlessly: their last sample runs into their first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Builds sounds as float buffers and stores each one as a file. Small generators (noise, sine
// sweeps, metal rings, filtered saws) return buffers that mixIn lays into a longer one at a sample
// offset; filters, clipping, reverb and fades then work on that buffer in place. The table in main
// pairs a name with a recipe, a sample rate and a peak, and each entry is made, scaled, faded
// unless it is a loop, and written. Random draws come from an Rng passed by reference, so adding
// or moving a draw changes what is heard after it. Loops need whole cycles per period and notes
// wrapped past the end.
constexpr double kPi = 3.14159265358979323846;
using Buf = std::vector<float>;

// ---------------------------------------------------------------- basics

struct Rng {
    std::uint64_t s;
    // The added constant keeps the state away from zero for seed 0; an xorshift state of zero
    // would stay zero and give silence instead of noise.
    explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    // The shifts advance the stored state, while the multiplication scrambles only the returned
    // value, so it must not be written back into s.
    std::uint64_t next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 0x2545F4914F6CDD1Dull;
    }
    // Keeps the top 24 bits, which a float holds exactly, so the largest result is just under 1.
    // Callers lean on that: int(uni() * 10) gives 0 to 9 and not 10.
    float uni() { return float(next() >> 40) / float(1 << 24); }  // [0, 1)
    float bi() { return uni() * 2 - 1; }                          // [-1, 1)
    float range(float a, float b) { return a + (b - a) * uni(); }
};

// Rounds instead of truncating, so a product that lands a hair under a whole number does not lose
// a sample: 0.35 s at 44100 Hz is 15435 samples.
int samples(double seconds, int rate) { return int(std::lround(seconds * rate)); }

// Exponential decay with time constant tau seconds.
float decay(double t, double tau) { return t < 0 ? 0.0f : float(std::exp(-t / tau)); }
// Attack (linear, a s) then exponential decay.
float ad(double t, double a, double tau) {
    if (t < 0) return 0;
    // With an attack of 0 this branch is never reached, because t < 0 has already returned, so
    // there is no division by zero. At t = a both formulas give 1 and the curve has no step.
    if (t < a) return float(t / a);
    return float(std::exp(-(t - a) / tau));
}

/// RBJ biquad: low-pass, high-pass, band-pass (constant peak) and peaking.
struct Biquad {
    // The defaults pass the input through unchanged, so a Biquad declared without arguments does
    // no filtering until set() is called. z1 and z2 are the filter's memory of earlier samples.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    enum Type { LP, HP, BP, Peak };
    Biquad() = default;
    Biquad(Type t, double f, double q, int rate, double gainDb = 0) { set(t, f, q, rate, gainDb); }
    // Computes new coefficients but leaves z1 and z2 alone. That lets slide(), windLoop() and
    // bulletFlyby() move the frequency in the middle of a sound without the jump that clearing the
    // memory would cause. q must not be zero, as it divides.
    void set(Type t, double f, double q, int rate, double gainDb = 0) {
        // Holds the frequency below half the sample rate, where the formulas stop making sense. At
        // 22050 Hz the ceiling is 9922.5 Hz; the floor of 10 Hz also catches zero and negative
        // requests.
        f = std::clamp(f, 10.0, rate * 0.45);
        const double w = 2 * kPi * f / rate, c = std::cos(w), s = std::sin(w), al = s / (2 * q);
        double a0;
        switch (t) {
            case LP:
                b0 = (1 - c) / 2;
                b1 = 1 - c;
                b2 = b0;
                a0 = 1 + al;
                a1 = -2 * c;
                a2 = 1 - al;
                break;
            case HP:
                b0 = (1 + c) / 2;
                b1 = -(1 + c);
                b2 = b0;
                a0 = 1 + al;
                a1 = -2 * c;
                a2 = 1 - al;
                break;
            case BP:
                b0 = al;
                b1 = 0;
                b2 = -al;
                a0 = 1 + al;
                a1 = -2 * c;
                a2 = 1 - al;
                break;
            // Handles Peak, the one type that reads gainDb. Dividing by 40 rather than 20 gives
            // the square root of the linear gain, since A is used once in the numerator and once
            // in the denominator: at the centre the two multiply to the full gain.
            default: {
                const double A = std::pow(10.0, gainDb / 40);
                b0 = 1 + al * A;
                b1 = -2 * c;
                b2 = 1 - al * A;
                a0 = 1 + al / A;
                a1 = -2 * c;
                a2 = 1 - al / A;
            }
        }
        // Dividing by a0 scales the filter so its leading feedback term is 1, which operator()
        // takes for granted by not using a0 at all.
        b0 /= a0;
        b1 /= a0;
        b2 /= a0;
        a1 /= a0;
        a2 /= a0;
    }
    // Two stored values are enough for a second-order filter in this form. z1 is updated first
    // because it needs the old z2; swapping the two lines would change the response.
    float operator()(float x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return float(y);
    }
};

struct OnePole {  // low-pass; high-pass as x - lp(x)
    double a = 0, y = 0;
    OnePole(double f, int rate) { a = 1 - std::exp(-2 * kPi * f / rate); }
    float operator()(float x) { return float(y += a * (x - y)); }
};

// Takes the filter by value, so the run starts from the state it was handed and the caller's copy
// keeps its own memory. Running two filters in a row over one buffer gives a steeper slope.
void filter(Buf& b, Biquad f) {
    for (float& x : b) x = f(x);
}

/// A small room/hall reverb: four damped combs into two all-passes. `rt60` in
/// seconds, `mix` 0..1 of wet signal added. With `circular` the buffer is treated
/// as one period of a loop (the reverb runs over it twice; the second pass is kept).
void reverb(Buf& b, int rate, double rt60, float mix, double damp = 0.3, bool circular = false) {
    // Delay lengths in samples at 44100 Hz, scaled to the actual rate below: 1601 becomes 800 at
    // 22050 Hz. The four differ so that their echoes do not fall on the same instants and ring as
    // one pitch.
    const int combLen[4] = {1601, 1693, 1789, 1867};
    const int apLen[2] = {389, 127};
    std::vector<std::vector<float>> comb(4), ap(2);
    int ci[4] = {}, ai[2] = {};
    double g[4], lp[4] = {};
    for (int k = 0; k < 4; ++k) {
        comb[k].assign(std::max(1, combLen[k] * rate / 44100), 0.0f);
        // Chooses each feedback gain so that its comb falls by 60 dB in rt60 seconds whatever its
        // length. For rt60 = 1.9 at 44100 Hz the 1601-sample comb gets about 0.876 and the
        // 1867-sample one about 0.857, so they die away together. rt60 must be above zero.
        g[k] = std::pow(10.0, -3.0 * comb[k].size() / (rt60 * rate));
    }
    for (int k = 0; k < 2; ++k) ap[k].assign(std::max(1, apLen[k] * rate / 44100), 0.0f);
    const int n = int(b.size());
    // The wet signal is kept apart so that b stays dry until the end. In circular mode the second
    // pass must read the same dry input as the first, while the comb and all-pass memories still
    // carry the first pass's tail.
    Buf wet(b.size());
    for (int pass = 0; pass < (circular ? 2 : 1); ++pass) {
        for (int i = 0; i < n; ++i) {
            // A quarter of the input goes to each of the four combs, which keeps their sum near
            // the level of the input.
            const float x = b[i] * 0.25f;
            double acc = 0;
            for (int k = 0; k < 4; ++k) {
                float& cell = comb[k][ci[k]];
                double out = cell;
                // A one-pole low-pass inside the feedback path: a higher damp makes the treble die
                // sooner than the bass. Its gain is at most 1, so the loop stays below 1 and the
                // echoes cannot grow.
                lp[k] = out * (1 - damp) + lp[k] * damp;
                cell = float(x + lp[k] * g[k]);
                ci[k] = (ci[k] + 1) % int(comb[k].size());
                acc += out;
            }
            double y = acc;
            for (int k = 0; k < 2; ++k) {
                float& cell = ap[k][ai[k]];
                double bufOut = cell;
                // An all-pass with gain 0.5 multiplies the echoes without favouring a pitch. The
                // old cell value is read before it is overwritten, because the output needs both
                // it and v.
                double v = y + bufOut * 0.5;
                cell = float(v);
                y = bufOut - v * 0.5;
                ai[k] = (ai[k] + 1) % int(ap[k].size());
            }
            wet[i] = float(y);
        }
    }
    // The buffer does not grow, so a tail that outlasts b is cut at its end. Recipes leave spare
    // length, fade the end, or use the circular mode.
    for (int i = 0; i < n; ++i) b[i] += mix * wet[i];
}

// Dividing by tanh(drive) maps an input of 1 back to 1 while quieter parts are lifted. With drive
// 1.6 small samples gain about 1.74 times, and sums far above 1 level off near 1.085. drive must
// not be zero.
void softClip(Buf& b, float drive) {
    const float norm = std::tanh(drive);
    for (float& x : b) x = std::tanh(x * drive) / norm;
}

// Scales by the largest absolute sample, so the loudest point lands on peak. A silent buffer is
// left as it is, which avoids dividing by zero.
void normalize(Buf& b, float peak) {
    float m = 0;
    for (float x : b) m = std::max(m, std::fabs(x));
    if (m > 0)
        for (float& x : b) x *= peak / m;
}

void fadeOut(Buf& b, double seconds, int rate) {
    // Limits the fade to the buffer's length. The last sample is multiplied by 0 and the gain
    // climbs backwards from there, so a 0.05 s fade at 44100 Hz covers 2205 samples.
    const int n = std::min<int>(int(b.size()), samples(seconds, rate));
    for (int i = 0; i < n; ++i) b[b.size() - 1 - i] *= float(i) / float(n);
}

/// Adds `src` into `dst` from sample `at`, scaled; wraps around when `wrap` (loops).
void mixIn(Buf& dst, const Buf& src, long at, float gain = 1, bool wrap = false) {
    // With wrap the destination must not be empty, because n is the divisor below. Without wrap,
    // samples that fall outside are dropped, so a piece longer than the room left is simply cut.
    const long n = long(dst.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        long j = at + long(i);
        if (wrap)
            j = ((j % n) + n) % n;
        else if (j < 0 || j >= n)
            continue;
        // Adds rather than replaces, so layers pile up and may pass 1.0. src must be a different
        // buffer from dst, or samples already changed would be read again.
        dst[std::size_t(j)] += gain * src[i];
    }
}

bool writeWav(const std::string& path, const Buf& b, int rate) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
        return false;
    }
    auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };  // the build machines are little-endian
    auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const std::uint32_t data = std::uint32_t(b.size() * 2);
    // A 44-byte header precedes the samples, and the RIFF size leaves out the first 8 bytes, hence
    // 36 + data. The data size must match the number of samples written, two bytes each.
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * 2));
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    std::vector<std::int16_t> pcm(b.size());
    // Clamping comes before the conversion, since a sample above 1 would not fit 16 bits and could
    // flip sign. Full scale is 32767 both ways, so -1 becomes -32767.
    for (std::size_t i = 0; i < b.size(); ++i)
        pcm[i] = std::int16_t(std::lround(std::clamp(b[i], -1.0f, 1.0f) * 32767.0f));
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    // fclose writes out what is still buffered, so a disk that fills up at that point is reported
    // as a failed sound.
    return std::fclose(f) == 0;
}

// ---------------------------------------------------------------- building blocks

/// Ramps the last tenth of a generated piece to zero, so cutting an envelope's
/// far tail never leaves a click.
Buf tailFade(Buf b) {
    // A piece shorter than ten samples gives n = 0 and comes back unchanged.
    const std::size_t n = b.size() / 10;
    for (std::size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= float(i) / float(n);
    return b;
}

/// White noise, `seconds` long, shaped by env(t).
Buf noise(double seconds, int rate, Rng& r, const std::function<float(double)>& env) {
    // One draw is taken for each sample, so changing a noise's length or the sample rate shifts
    // what later users of the same Rng get.
    Buf b(samples(seconds, rate));
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = r.bi() * env(double(i) / rate);
    return tailFade(std::move(b));
}

/// A sine whose frequency follows f(t) Hz, shaped by env(t).
Buf sweep(double seconds, int rate, const std::function<double(double)>& f, const std::function<float(double)>& env) {
    Buf b(samples(seconds, rate));
    double ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        // Adds up the phase step by step instead of computing sin(2 * pi * f(t) * t). With a
        // moving frequency the product form would bend the pitch wrongly, while the sum follows
        // f(t) smoothly.
        ph += 2 * kPi * f(t) / rate;
        b[i] = float(std::sin(ph)) * env(t);
    }
    return tailFade(std::move(b));
}

/// Inharmonic metal ring: partials at the given frequencies with their decays.
Buf ring(double seconds, int rate, const std::vector<double>& freqs, const std::vector<double>& taus, float amp = 1) {
    Buf b(samples(seconds, rate));
    for (std::size_t k = 0; k < freqs.size(); ++k) {
        // Later partials are quieter: with amp 0.9 and five frequencies the levels are 0.9, 0.45,
        // 0.3, 0.225 and 0.18. taus needs at least as many entries as freqs, as both are read with
        // the same index.
        const float a = amp / float(k + 1);
        for (std::size_t i = 0; i < b.size(); ++i) {
            const double t = double(i) / rate;
            b[i] += a * float(std::sin(2 * kPi * freqs[k] * t)) * decay(t, taus[k]);
        }
    }
    return tailFade(std::move(b));
}

/// A mechanical click: a very short bright noise tick plus a small resonant body.
Buf click(int rate, Rng& r, double body, double bright = 4500, float amp = 1) {
    Buf tick = noise(0.004, rate, r, [](double t) { return decay(t, 0.0008); });
    filter(tick, Biquad(Biquad::HP, bright, 0.7, rate));
    // The 0.08 s ring sets the length of the whole click; the 4 ms tick is added on top of its
    // start and scaled up to stand out against the quieter ring.
    Buf b = ring(0.08, rate, {body, body * 1.83, body * 2.71}, {0.012, 0.007, 0.004}, 0.5f);
    mixIn(b, tick, 0, 1.6f);
    for (float& x : b) x *= amp;
    return b;
}

/// Metal sliding on metal: band-passed noise with a rough grain.
Buf slide(double seconds, int rate, Rng& r, double f0, double f1, float amp) {
    Buf b(samples(seconds, rate));
    Biquad bp;
    float grain = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate, u = t / seconds;
        // Retunes the filter and draws a new loudness every 64 samples, about 1.5 ms at 44100 Hz.
        // Holding the level in steps is what makes the slide sound rough; i = 0 passes the test,
        // so the filter is set before its first use.
        if (i % 64 == 0) {
            bp.set(Biquad::BP, f0 + (f1 - f0) * u, 3, rate);
            grain = 0.4f + 0.6f * r.uni();
        }
        // Half a sine arch, zero at both ends, so the piece starts and stops without a click and
        // needs no tailFade.
        const float env = float(std::sin(kPi * u));
        b[i] = bp(r.bi()) * env * grain * amp;
    }
    return b;
}

/// Low body thump: falling sine.
Buf thump(int rate, double f0, double f1, double tau, float amp) {
    return sweep(
        tau * 6, rate, [=](double t) { return f1 + (f0 - f1) * std::exp(-t / (tau * 0.8)); },
        [=](double t) { return amp * ad(t, 0.002, tau); });
}

/// Gravel crunch: grains of band-passed noise over `seconds`.
Buf crunch(double seconds, int rate, Rng& r, double centre, float amp) {
    // The extra 0.05 s leaves room for a 12 ms grain that starts at the very end of the stretch.
    Buf b(samples(seconds + 0.05, rate));
    // Between 18 and 27 grains, whatever the duration, so a longer crunch is also a sparser one.
    const int grains = 18 + int(r.uni() * 10);
    for (int g = 0; g < grains; ++g) {
        // The power above 1 crowds the grains towards the start: a draw of 0.5 lands at about 0.33
        // of the way, not at the middle.
        const double at = seconds * std::pow(r.uni(), 1.6);
        Buf gr = noise(0.012, rate, r, [](double t) { return decay(t, 0.003); });
        filter(gr, Biquad(Biquad::BP, centre * r.range(0.6f, 1.7f), 1.5, rate));
        // Later grains are quieter. The factor 1.3 keeps the weight above zero, at about 0.23 for
        // a grain at the very end.
        mixIn(b, gr, samples(at, rate), amp * r.range(0.3f, 1.0f) * float(1 - at / (seconds * 1.3)));
    }
    return b;
}

// ---------------------------------------------------------------- weapons

Buf gunshot(int rate, std::uint64_t seed, double crackTau, double bodyTau, double boomF, double boomTau, double tailTau,
            double rt60, float wet, double len) {
    Rng r(seed);
    Buf out(samples(len, rate));
    Buf crack = noise(0.03, rate, r, [=](double t) { return ad(t, 0.0003, crackTau); });
    filter(crack, Biquad(Biquad::HP, 1800, 0.7, rate));
    mixIn(out, crack, 0, 1.0f);
    // Each noise layer is cut to several of its own time constants, long enough for its envelope
    // to sink close to silence before the piece ends.
    Buf body = noise(bodyTau * 6, rate, r, [=](double t) { return ad(t, 0.001, bodyTau); });
    filter(body, Biquad(Biquad::LP, 2800, 0.8, rate));
    mixIn(out, body, 0, 0.9f);
    mixIn(out, thump(rate, boomF * 2.2, boomF, boomTau, 1.1f), 0);
    Buf tail = noise(tailTau * 5, rate, r, [=](double t) { return ad(t, 0.01, tailTau); });
    filter(tail, Biquad(Biquad::LP, 260, 0.7, rate));
    // The second identical pass steepens the slope, so that only a rumble is left of the noise.
    filter(tail, Biquad(Biquad::LP, 260, 0.7, rate));
    mixIn(out, tail, 0, 1.6f);
    // Clipping comes before the reverb: it squeezes the summed layers into one hard hit, whereas
    // clipping afterwards would distort the echoes too.
    softClip(out, 1.6f);
    reverb(out, rate, rt60, wet, 0.45);
    // Needed because len can cut the sound short. For the heaviest sniper shot the tail layer
    // lasts 0.65 * 5 = 3.25 s but the buffer only 2.9 s, and the last 0.05 s brings the cut down
    // to zero.
    fadeOut(out, 0.05, rate);
    return out;
}

/// One voice per assault rifle: from a light, snappy carbine (1) to a heavy
/// battle rifle (6) with a lower boom and a longer tail.
Buf assaultShotN(int rate, int n) {
    // n runs from 1 to 6 and becomes 0 to 1, and one k moves the whole voice at once. For n = 1
    // the boom settles at 92 Hz in a 0.6 s sound; for n = 6 it settles at 62 Hz in 0.85 s.
    const double k = double(n - 1) / 5.0;  // 0..1
    return gunshot(rate, 40 + std::uint64_t(n), 0.0018 + 0.0012 * k, 0.018 + 0.012 * k, 92 - 30 * k, 0.07 + 0.06 * k,
                   0.12 + 0.12 * k, 0.9 + 0.5 * k, 0.2f + 0.06f * float(k), 0.6 + 0.25 * k);
}

/// The sniper rifles' voices, tier by tier: from a light, sharp crack (1) to a heavy
/// magnum's deep boom and long roll off the hills (8).
Buf sniperShotN(int rate, int n) {
    // n runs from 1 to 8. For n = 1 the boom settles at 58 Hz and the sound lasts 2.3 s; for n = 8
    // it is 42 Hz and 2.9 s. The boom starts at 2.2 times the settled pitch, as gunshot() does for
    // the other weapons.
    const double k = double(n - 1) / 7.0;  // 0..1
    return gunshot(rate, 20 + std::uint64_t(n), 0.0028 + 0.0014 * k, 0.028 + 0.014 * k, 58 - 16 * k, 0.22 + 0.12 * k,
                   0.45 + 0.2 * k, 1.9 + 0.6 * k, 0.32f + 0.06f * float(k), 2.3 + 0.6 * k);
}

Buf enemyShot(int rate) {
    Buf b = gunshot(rate, 13, 0.002, 0.02, 80, 0.08, 0.2, 1.6, 0.6f, 1.4);
    filter(b, Biquad(Biquad::LP, 1400, 0.7, rate));  // distance takes the highs
    // The copy is needed: mixing b into itself would read samples that already hold the echo, and
    // one slap would turn into a row of them.
    Buf echo = b;
    mixIn(b, echo, samples(0.21, rate), 0.35f);  // slap-back off a far hill
    // The delayed copy still sounds when the buffer ends, because it starts 0.21 s late and is cut
    // at the same 1.4 s, so the end is faded once more.
    fadeOut(b, 0.1, rate);
    return b;
}

// A release click, a scrape falling in pitch, then a thump and a click at the same 0.16 s, which
// the ear takes for one knock. The fixed seed lets reload() and assaultReload() get exactly the
// sound that is also written on its own.
Buf clipOut(int rate) {
    Rng r(21);
    Buf b(samples(0.45, rate));
    mixIn(b, click(rate, r, 1900, 5000, 0.8f), 0);
    mixIn(b, slide(0.12, rate, r, 2500, 1400, 0.5f), samples(0.02, rate));
    mixIn(b, thump(rate, 260, 150, 0.03, 0.5f), samples(0.16, rate));
    mixIn(b, click(rate, r, 900, 3000, 0.4f), samples(0.16, rate));
    return b;
}

// The scrape rises in pitch and ends at 0.1 s, just before the click and thump at 0.11 s that mark
// the magazine seating.
Buf clipIn(int rate) {
    Rng r(22);
    Buf b(samples(0.4, rate));
    mixIn(b, slide(0.1, rate, r, 1300, 2600, 0.45f), 0);
    mixIn(b, click(rate, r, 2300, 5500, 1.0f), samples(0.11, rate));
    mixIn(b, thump(rate, 300, 170, 0.025, 0.6f), samples(0.11, rate));
    return b;
}

// Two strokes: a rising scrape closed by the click at 0.15 s, then a falling one closed by the
// loudest click, with a thump, at 0.37 s.
Buf bolt(int rate) {
    Rng r(23);
    Buf b(samples(0.55, rate));
    mixIn(b, click(rate, r, 1500, 4000, 0.9f), 0);
    mixIn(b, slide(0.13, rate, r, 1800, 3200, 0.55f), samples(0.015, rate));
    mixIn(b, click(rate, r, 2100, 5000, 0.7f), samples(0.15, rate));
    mixIn(b, slide(0.1, rate, r, 3000, 1700, 0.5f), samples(0.26, rate));
    mixIn(b, click(rate, r, 1700, 4500, 1.0f), samples(0.37, rate));
    mixIn(b, thump(rate, 240, 140, 0.03, 0.5f), samples(0.37, rate));
    return b;
}

// The three parts do not overlap: they run from 0.15 to 0.6 s, 0.95 to 1.35 s and 1.45 to 2.0 s.
// The reverb is added once over the sum so that they share one space, and the last 0.1 s is left
// for its tail.
Buf reload(int rate) {
    Buf b(samples(2.1, rate));
    mixIn(b, clipOut(rate), samples(0.15, rate));
    mixIn(b, clipIn(rate), samples(0.95, rate));
    mixIn(b, bolt(rate), samples(1.45, rate));
    reverb(b, rate, 0.35, 0.12f, 0.5);
    return b;
}

/// The assault rifles' reload to its timings: the clip out at once, the new one
/// in 0.75 s later (when the animator's clip-in part starts), the charging
/// handle before the rifle is ready at 1.75 s.
Buf assaultReload(int rate) {
    Buf b(samples(1.9, rate));
    mixIn(b, clipOut(rate), samples(0.05, rate));
    mixIn(b, clipIn(rate), samples(0.78, rate));
    // bolt() is 0.55 s long, so starting it at 1.2 s ends it at 1.75 s. A change to its length or
    // start has to keep that sum.
    mixIn(b, bolt(rate), samples(1.2, rate));
    reverb(b, rate, 0.3, 0.1f, 0.5);
    return b;
}

Buf dryFire(int rate) {
    Rng r(24);
    Buf b(samples(0.15, rate));
    mixIn(b, click(rate, r, 2600, 6000, 1.0f), 0);
    mixIn(b, click(rate, r, 1200, 3500, 0.35f), samples(0.012, rate));
    return b;
}

Buf casingDrop(int rate) {
    Rng r(25);
    Buf b(samples(0.9, rate));
    // Bounce times with shrinking gaps (0.13, 0.10, 0.07, 0.045, 0.03 s), as a dropped object
    // loses height. Each bounce is also 0.62 times as loud as the one before, so the sixth is at
    // about 0.09.
    const double at[] = {0.0, 0.13, 0.23, 0.3, 0.345, 0.375};
    float amp = 1;
    for (double t : at) {
        const double f = r.range(3400, 3900);
        mixIn(b, ring(0.35, rate, {f, f * 1.59, f * 2.41, f * 2.93}, {0.09, 0.05, 0.03, 0.02}, amp), samples(t, rate));
        Buf tick = noise(0.003, rate, r, [](double u) { return decay(u, 0.0006); });
        filter(tick, Biquad(Biquad::HP, 6000, 0.7, rate));
        mixIn(b, tick, samples(t, rate), amp * 0.8f);
        amp *= 0.62f;
    }
    reverb(b, rate, 0.4, 0.1f);
    return b;
}

Buf zoom(int rate, bool in) {
    Rng r(in ? 26 : 27);
    const double len = 0.28;
    Buf b = sweep(
        len, rate,
        [=](double t) {
            // Zooming in glides from 700 to 1200 Hz and zooming out goes back down the same way.
            // The 2 percent wobble at 55 Hz gives the tone a motor-like buzz.
            const double u = t / len;
            const double f = in ? 700 + 500 * u : 1200 - 500 * u;
            return f * (1 + 0.02 * std::sin(2 * kPi * 55 * t));
        },
        [=](double t) { return 0.35f * float(std::sin(kPi * t / len)); });
    Buf hum = sweep(
        len, rate, [=](double t) { return (in ? 140 + 60 * t / len : 200 - 60 * t / len); },
        [=](double t) { return 0.25f * float(std::sin(kPi * t / len)); });
    mixIn(b, hum, 0);
    mixIn(b, slide(len, rate, r, 2000, 3000, 0.15f), 0);
    // A longer buffer is needed for the closing click, which starts at 0.27 s and rings for 0.08
    // s, past the end of the 0.28 s glide.
    Buf end(samples(len + 0.1, rate));
    mixIn(end, b, 0);
    mixIn(end, click(rate, r, 2400, 5000, 0.6f), samples(len - 0.01, rate));
    return end;
}

// ---------------------------------------------------------------- body

Buf footstep(int rate, int variant) {
    Rng r(40 + variant);
    Buf b(samples(0.35, rate));
    mixIn(b, thump(rate, 110 + 12 * variant, 60, 0.03, 0.8f), 0);
    Buf heel = noise(0.05, rate, r, [](double t) { return ad(t, 0.002, 0.012); });
    filter(heel, Biquad(Biquad::LP, 900, 0.7, rate));
    mixIn(b, heel, 0, 0.6f);
    mixIn(b, crunch(0.09 + 0.02 * variant, rate, r, 1500 + 300 * variant, 0.55f), samples(0.012, rate));
    mixIn(b, crunch(0.06, rate, r, 2600, 0.25f), samples(0.07, rate));
    return b;
}

Buf rustle(double len, int rate, Rng& r, float amp) {
    // The squared sine rises and falls gently and is zero at both ends. len is the length of the
    // noise and of the arch, so the two always match.
    Buf b = noise(len, rate, r, [=](double t) { return amp * float(std::pow(std::sin(kPi * t / len), 2)); });
    filter(b, Biquad(Biquad::BP, 2200, 0.8, rate));
    return b;
}

Buf jump(int rate) {
    Rng r(50);
    Buf b(samples(0.4, rate));
    // Pushing off reuses the fourth footstep at lower volume, so a change to footstep() is heard
    // here as well.
    mixIn(b, footstep(rate, 3), 0, 0.7f);
    mixIn(b, rustle(0.22, rate, r, 0.5f), samples(0.03, rate));
    return b;
}

Buf land(int rate) {
    Rng r(51);
    Buf b(samples(0.6, rate));
    mixIn(b, thump(rate, 95, 45, 0.07, 1.0f), 0);
    Buf dull = noise(0.3, rate, r, [](double t) { return ad(t, 0.003, 0.06); });
    filter(dull, Biquad(Biquad::LP, 450, 0.7, rate));
    mixIn(b, dull, 0, 1.2f);
    mixIn(b, crunch(0.14, rate, r, 1400, 0.6f), samples(0.01, rate));
    mixIn(b, rustle(0.15, rate, r, 0.3f), 0);
    // The layers start almost together and add up well past 1, so they are squeezed before main
    // scales the result to its peak.
    softClip(b, 1.3f);
    return b;
}

/// A grunt: a glottal pulse train through three vowel formants, with breath.
Buf grunt(int rate, int variant) {
    Rng r(60 + variant);
    const double len = 0.34 + 0.05 * variant;
    const double f0 = 125 - 12 * variant;
    // One row per variant, so variant must stay within 0 to 2.
    const double formants[3][3] = {{650, 1100, 2500}, {720, 1250, 2600}, {560, 1000, 2450}};
    Biquad f1(Biquad::BP, formants[variant][0], 5, rate), f2(Biquad::BP, formants[variant][1], 6, rate),
        f3(Biquad::BP, formants[variant][2], 8, rate);
    Biquad breathBp(Biquad::BP, 1800, 0.8, rate);
    Buf b(samples(len + 0.05, rate));
    double ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate, u = t / len;
        // The test u < 1 is needed because the buffer runs 0.05 s past len: there 1 - u is
        // negative and pow with a fractional exponent would return NaN. That silent stretch also
        // gives the reverb some room.
        const double env = u < 1 ? std::pow(std::sin(kPi * std::min(1.0, u * 1.6) / 2), 0.5) * std::pow(1 - u, 1.3) : 0;
        // For variant 0 the base of 125 Hz starts near 144 Hz and falls to about 106 Hz. The
        // random 3 percent is drawn anew for each sample.
        const double pitch = f0 * (1.15 - 0.3 * u) * (1 + 0.03 * r.bi());  // falls, with a rough edge
        ph += pitch / rate;
        if (ph >= 1) ph -= 1;
        // The average of exp(-9 * ph) over one cycle is about 0.111, so subtracting 0.11 removes
        // nearly all of the constant offset.
        const float pulse = float(std::exp(-ph * 9) - 0.11);  // a sharp glottal flap, about zero mean
        const float src = pulse + 0.05f * r.bi();
        const float v = f1(src) * 1.0f + f2(src) * 0.6f + f3(src) * 0.25f;
        const float breath = breathBp(r.bi()) * 0.1f;
        b[i] = float(env) * (v + breath);
    }
    filter(b, Biquad(Biquad::LP, 3500, 0.7, rate));  // a throat, not a hiss
    softClip(b, 1.3f);
    reverb(b, rate, 0.3, 0.08f);
    return b;
}

// ---------------------------------------------------------------- world

Buf impactDirt(int rate) {
    Rng r(70);
    Buf b(samples(0.7, rate));
    mixIn(b, thump(rate, 160, 70, 0.03, 0.8f), 0);
    Buf puff = noise(0.4, rate, r, [](double t) { return ad(t, 0.002, 0.05); });
    filter(puff, Biquad(Biquad::LP, 1800, 0.7, rate));
    mixIn(b, puff, 0, 0.9f);
    mixIn(b, crunch(0.35, rate, r, 2500, 0.45f), samples(0.02, rate));  // falling grit
    return b;
}

Buf impactMetal(int rate) {
    Rng r(71);
    Buf b(samples(1.0, rate));
    Buf hit = noise(0.01, rate, r, [](double t) { return decay(t, 0.0015); });
    filter(hit, Biquad(Biquad::HP, 2500, 0.7, rate));
    mixIn(b, hit, 0, 1.0f);
    // The higher partials have shorter decays, so the hit starts bright and mellows into the
    // lowest tone.
    mixIn(b, ring(0.95, rate, {1870, 2950, 4630, 6120, 7410}, {0.35, 0.22, 0.14, 0.08, 0.05}, 0.9f), 0);
    reverb(b, rate, 0.6, 0.15f);
    fadeOut(b, 0.05, rate);
    return b;
}

/// A round into timber: a dry knock of the plank's body, a splintering crackle after.
Buf impactWood(int rate) {
    Rng r(73);
    Buf b(samples(0.5, rate));
    Buf hit = noise(0.006, rate, r, [](double t) { return decay(t, 0.0012); });
    filter(hit, Biquad(Biquad::BP, 3200, 1.2, rate));
    mixIn(b, hit, 0, 1.1f);
    mixIn(b, ring(0.2, rate, {420, 690, 1130, 1720}, {0.03, 0.02, 0.012, 0.007}, 0.9f), 0);
    mixIn(b, thump(rate, 220, 110, 0.02, 0.5f), 0);
    mixIn(b, crunch(0.12, rate, r, 3800, 0.35f), samples(0.008, rate));  // splinters
    reverb(b, rate, 0.25, 0.08f);
    fadeOut(b, 0.04, rate);
    return b;
}

/// A round on stone or concrete: a hard, bright crack, a short low knock, chips
/// pattering down and a thin whine of the round glancing off.
Buf impactStone(int rate) {
    Rng r(74);
    Buf b(samples(0.8, rate));
    Buf crack = noise(0.008, rate, r, [](double t) { return decay(t, 0.001); });
    filter(crack, Biquad(Biquad::HP, 3000, 0.7, rate));
    // Very short time constants, here and in the thump below, keep the hit hard and dry; the
    // longer sounds of the chips and the whine carry the rest.
    mixIn(b, crack, 0, 1.3f);
    mixIn(b, thump(rate, 180, 90, 0.012, 0.6f), 0);
    mixIn(b, crunch(0.3, rate, r, 4500, 0.3f), samples(0.03, rate));  // chips
    mixIn(b,
          sweep(
              0.35, rate, [](double t) { return 3400 - 1600 * t; }, [](double t) { return 0.12f * ad(t, 0.01, 0.12); }),
          samples(0.01, rate));
    reverb(b, rate, 0.5, 0.12f);
    fadeOut(b, 0.06, rate);
    return b;
}

Buf bulletFlyby(int rate) {
    Rng r(72);
    const double len = 1.1;
    Buf b(samples(len, rate));
    Biquad bp;
    double ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate, u = t / len;
        // The band slides from 3500 down to 1100 Hz, retuned every 32 samples to save the
        // trigonometry on the others.
        if (i % 32 == 0) bp.set(Biquad::BP, 3500 - 2400 * u, 2.5, rate);
        // Raising u to 0.7 moves the loudest moment ahead of the middle, to about 0.41 s of the
        // 1.1 s, so the round comes up fast and trails off slowly. The arch is zero at both ends.
        const double env = std::pow(std::sin(kPi * std::pow(u, 0.7)), 2);
        ph += 2 * kPi * (1400 - 700 * u) / rate;  // a falling whistle, like a round passing
        b[i] = float(env) * (bp(r.bi()) * 0.8f + 0.12f * float(std::sin(ph)));
    }
    return b;
}

Buf explosion(int rate) {
    Rng r(80);
    Buf b(samples(3.5, rate));
    Buf crack = noise(0.05, rate, r, [](double t) { return decay(t, 0.006); });
    filter(crack, Biquad(Biquad::HP, 1200, 0.7, rate));
    mixIn(b, crack, 0, 0.8f);
    Buf boom = noise(2.5, rate, r, [](double t) { return ad(t, 0.006, 0.45); });
    filter(boom, Biquad(Biquad::LP, 700, 0.7, rate));
    filter(boom, Biquad(Biquad::LP, 500, 0.7, rate));
    // Two low-pass filters have taken much of the noise's energy away, so the boom is mixed in at
    // a high gain and left for softClip() to hold down.
    mixIn(b, boom, 0, 2.6f);
    mixIn(b,
          sweep(
              2.0, rate, [](double t) { return 28 + 40 * std::exp(-t / 0.25); },
              [](double t) { return ad(t, 0.005, 0.5); }),
          0, 1.2f);
    for (int k = 0; k < 70; ++k) {  // debris crackle, thinning out
        // Squaring the draw gathers the crackle near the blast, between 0.05 and 1.65 s, and the
        // weight below fades the later pieces further: at 1.65 s it is down to about 0.13.
        const double at = 0.05 + 1.6 * std::pow(r.uni(), 2.0);
        Buf d = noise(0.01, rate, r, [](double t) { return decay(t, 0.002); });
        filter(d, Biquad(Biquad::BP, r.range(900, 4000), 2, rate));
        mixIn(b, d, samples(at, rate), 0.5f * r.uni() * float(std::exp(-at / 0.8)));
    }
    softClip(b, 1.8f);
    reverb(b, rate, 2.5, 0.35f, 0.5);
    fadeOut(b, 0.3, rate);
    return b;
}

/// Renders a loop of `seconds` whose every time-varying input repeats with that
/// period: `gen(t, noiseSample)` is run over two periods (so filters settle into
/// their steady state) and the second is kept.
Buf periodicRender(double seconds, int rate, std::uint64_t seed, const std::function<float(double, float)>& gen) {
    const int n = samples(seconds, rate);
    Rng r(seed);
    Buf table(n);
    for (float& x : table) x = r.bi();
    Buf out(n);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            float v = gen(double(i) / rate, table[i]);
            if (pass == 1) out[i] = v;
        }
    return out;
}

Buf rotorLoop(int rate) {
    // At 22050 Hz the loop is 44100 samples. 6.5 slaps a second make 13 per loop and 32.5 make 65;
    // a rate such as 6.4 would leave a part cycle and a click at the seam.
    const double L = 2.0;      // seconds; every rate below fits a whole number of cycles into it
    const double slap = 6.5;   // main-blade passes per second (13 per loop)
    const double tail = 32.5;  // tail-rotor passes per second
    Biquad slapLp(Biquad::LP, 500, 0.9, rate), tailBp(Biquad::BP, 1100, 1.2, rate), rumble(Biquad::LP, 120, 0.7, rate);
    Rng r2(91);
    // A second noise table, so the tail rotor and rumble do not move in step with the slaps. It
    // has to be as long as the loop, because idx must be back at 0 when periodicRender() starts
    // its second pass.
    Buf table2(samples(L, rate));
    for (float& x : table2) x = r2.bi();
    int idx = 0;
    return periodicRender(L, rate, 90, [&](double t, float n) {
        const float n2 = table2[std::size_t(idx)];
        idx = (idx + 1) % int(table2.size());
        // Half a pass in, so the loop's seam falls between two slaps; a 3 ms rise keeps each slap click-free.
        const double ph = std::fmod(t * slap + 0.5, 1.0);
        // ph runs from 0 to 1 within a slap. At the seam it is 0.5, where exp(-0.5 / 0.06) is
        // about 0.0002, so the join falls in near silence.
        const float slapEnv = float(std::min(1.0, ph / 0.02) * std::exp(-ph / 0.06));
        const float thumpV = float(std::sin(2 * kPi * 55 * t)) * float(std::min(1.0, ph / 0.02) * std::exp(-ph / 0.09));
        // Cubing a wave between 0 and 1 narrows its peaks, which turns a smooth swell into
        // separate beats of the tail rotor.
        const float tp = float(std::pow(0.5 + 0.5 * std::sin(2 * kPi * tail * t), 3));
        const float whine = 0.02f * float(std::sin(2 * kPi * 1500 * t)) + 0.012f * float(std::sin(2 * kPi * 2250 * t));
        return slapLp(n) * slapEnv * 2.2f + thumpV * 0.6f + tailBp(n2) * tp * 0.5f + rumble(n2) * 0.9f + whine;
    });
}

Buf windLoop(int rate) {
    const double L = 8.0;
    Biquad bp1, bp2;
    Biquad low(Biquad::LP, 180, 0.7, rate);
    Rng r2(101);
    Buf table2(samples(L, rate));
    for (float& x : table2) x = r2.bi();
    int idx = 0, k = 0;
    return periodicRender(L, rate, 100, [&](double t, float n) {
        const float n2 = table2[std::size_t(idx)];
        idx = (idx + 1) % int(table2.size());
        const double u = t / L;  // cycles per loop are whole numbers, so the loop closes
        if (k++ % 32 == 0) {
            // The centre frequency stays within 40 and 800 Hz, as the two sines can add or take
            // away at most 380. Their 1 and 3 cycles per loop return it to its starting value.
            bp1.set(Biquad::BP, 420 + 260 * std::sin(2 * kPi * u) + 120 * std::sin(2 * kPi * 3 * u), 1.6, rate);
            bp2.set(Biquad::BP, 1300 + 500 * std::sin(2 * kPi * 2 * u + 1.0), 4.0, rate);
        }
        // The three terms keep the gust between 0.1 and 1.0, so the wind never dies out or turns
        // negative.
        const float gust = float(0.55 + 0.3 * std::sin(2 * kPi * 2 * u) + 0.15 * std::sin(2 * kPi * 5 * u + 0.7));
        const float whistle = float(0.3 + 0.3 * std::sin(2 * kPi * 3 * u + 2.0));
        return bp1(n) * gust * 1.4f + bp2(n2) * whistle * gust * 0.5f + low(n2) * 1.2f;
    });
}

// ---------------------------------------------------------------- ambience per kind of map

/// A bird's call: a few quick chirps gliding between two pitches.
Buf chirp(int rate, Rng& r, double f0, double f1, int notes, float amp) {
    // Notes start 0.12 s apart and last at most 0.1 s, so they stay separate and the last one fits
    // the buffer.
    Buf b(samples(0.12 * notes + 0.1, rate));
    for (int k = 0; k < notes; ++k) {
        // Both ends of each glide are shifted by up to 8 percent, so a call's notes differ
        // slightly from one another.
        const double len = r.range(0.05f, 0.1f), a = f0 * r.range(0.92f, 1.08f), z = f1 * r.range(0.92f, 1.08f);
        mixIn(b,
              sweep(
                  len, rate, [=](double t) { return a + (z - a) * t / len + 120 * std::sin(2 * kPi * 38 * t); },
                  [=](double t) { return amp * float(std::sin(kPi * t / len)); }),
              samples(0.12 * k, rate));
    }
    return b;
}

/// A gull's cry: a falling, wavering squeal with a little rasp.
Buf gull(int rate, Rng& r, float amp) {
    const double len = r.range(0.35f, 0.6f);
    Buf b = sweep(
        len, rate, [=](double t) { return 1500 - 700 * t / len + 90 * std::sin(2 * kPi * 22 * t); },
        [=](double t) { return amp * float(std::pow(std::sin(kPi * t / len), 0.6)); });
    Buf rasp = noise(len, rate, r, [=](double t) { return amp * 0.25f * float(std::sin(kPi * t / len)); });
    filter(rasp, Biquad(Biquad::BP, 1800, 2, rate));
    mixIn(b, rasp, 0);
    return b;
}

/// A steady bed of filtered noise whose level swells `swells` times a loop.
Buf bed(double L, int rate, std::uint64_t seed, Biquad::Type type, double f, double q, int swells, float depth) {
    Biquad flt(type, f, q, rate);
    return periodicRender(L, rate, seed, [&, L](double t, float n) {
        // The level moves between 1 - depth and 1: with depth 0.5 it never drops below half, with
        // depth 1 it reaches silence. swells must be a whole number for the end to meet the start.
        const float s = float(1 - depth + depth * (0.5 + 0.5 * std::sin(2 * kPi * swells * t / L)));
        return flt(n) * s;
    });
}

/// Calls dropped at random times into a loop, wrapping round its end.
void scatter(Buf& b, int rate, Rng& r, int count, const std::function<Buf(Rng&)>& call, float gain) {
    for (int i = 0; i < count; ++i)
        mixIn(b, call(r), samples(r.range(0, float(b.size()) / float(rate)), rate), gain, true);
}

// Shared by the map loops, so their cycle counts rest on it: swells are counted per 12 s, and the
// absolute times at which barks, horns and knocks are placed assume at least this length.
constexpr double kAmbienceSeconds = 12.0;

Buf villageLoop(int rate) {  // a breeze, birds in the gardens, a far dog
    Rng r(201);
    Buf b = bed(kAmbienceSeconds, rate, 202, Biquad::LP, 500, 0.7, 3, 0.5f);
    scatter(
        b, rate, r, 9, [&](Rng& q) { return chirp(rate, q, 3200, 4200, 2 + int(q.uni() * 4), 0.12f); }, 1);
    Buf bark = sweep(
        0.16, rate, [](double t) { return 520 - 900 * t; }, [](double t) { return ad(t, 0.005, 0.05); });
    filter(bark, Biquad(Biquad::LP, 1400, 0.7, rate));
    for (double at : {4.1, 4.33}) mixIn(b, bark, samples(at, rate), 0.06f, true);
    return b;
}

Buf harbourLoop(int rate) {  // waves against the quay, gulls, a ship's horn far out
    Rng r(211);
    Buf b = bed(kAmbienceSeconds, rate, 212, Biquad::LP, 380, 0.8, 4, 0.8f);
    Buf wash = bed(kAmbienceSeconds, rate, 213, Biquad::BP, 1400, 0.8, 4, 0.9f);
    // Both beds swell 4 times in 12 s, once every 3 s, so turning this one by 1.4 s makes its hiss
    // follow the low surge. Shifting a seamless loop with wrap keeps it seamless.
    mixIn(b, wash, samples(1.4, rate), 0.35f, true);
    scatter(
        b, rate, r, 4, [&](Rng& q) { return gull(rate, q, 0.22f); }, 1);
    Buf horn(samples(2.2, rate));
    for (std::size_t i = 0; i < horn.size(); ++i) {
        const double t = double(i) / rate;
        // Two ramps multiplied together: full after 0.2 s, then down to zero over the last 0.5 s.
        // The 2.2 must stay equal to the buffer's length above.
        const float env = float(std::min(1.0, t / 0.2) * std::min(1.0, (2.2 - t) / 0.5));
        horn[i] = env * float(0.5 * std::sin(2 * kPi * 98 * t) + 0.3 * std::sin(2 * kPi * 196 * t) +
                              0.1 * std::sin(2 * kPi * 294 * t));
    }
    filter(horn, Biquad(Biquad::LP, 600, 0.7, rate));
    mixIn(b, horn, samples(7.0, rate), 0.12f, true);
    return b;
}

Buf desertLoop(int rate) {  // a dry, hissing wind and sand ticking on canvas
    Rng r(221);
    Buf b = bed(kAmbienceSeconds, rate, 222, Biquad::BP, 2400, 0.7, 3, 0.7f);
    Buf low = bed(kAmbienceSeconds, rate, 223, Biquad::LP, 220, 0.7, 2, 0.6f);
    mixIn(b, low, 0, 1.2f, true);
    scatter(
        b, rate, r, 40, [&](Rng& q) { return click(rate, q, 900 + 600 * q.uni(), 5000, 0.08f); }, 1);
    return b;
}

Buf forestLoop(int rate) {  // leaves in the wind, many birds, a woodpecker
    Rng r(231);
    Buf b = bed(kAmbienceSeconds, rate, 232, Biquad::HP, 1800, 0.7, 3, 0.7f);
    for (float& x : b) x *= 0.6f;
    scatter(
        b, rate, r, 14,
        [&](Rng& q) {
            return chirp(rate, q, 2400 + 2400 * q.uni(), 3000 + 1800 * q.uni(), 1 + int(q.uni() * 5), 0.1f);
        },
        1);
    const double at = 5.5;
    // Nine knocks 55 ms apart, the last at 5.94 s. Each click draws fresh noise, so they are alike
    // but not identical.
    for (int k = 0; k < 9; ++k) mixIn(b, click(rate, r, 700, 3000, 0.35f), samples(at + 0.055 * k, rate), 1, true);
    return b;
}

Buf townLoop(int rate) {  // far traffic, a car passing, a horn, a door
    Rng r(241);
    Buf b = bed(kAmbienceSeconds, rate, 242, Biquad::LP, 260, 0.7, 2, 0.4f);
    // One swell per loop at full depth: the noise peaks at 3 s and is silent at 9 s, which is
    // heard as a single vehicle going by.
    Buf pass = bed(kAmbienceSeconds, rate, 243, Biquad::BP, 900, 0.9, 1, 1.0f);
    mixIn(b, pass, 0, 0.5f, true);
    Buf horn = sweep(
        0.35, rate, [](double) { return 415.0; }, [](double t) { return 0.3f * ad(t, 0.01, 0.25); });
    mixIn(horn,
          sweep(
              0.35, rate, [](double) { return 523.0; }, [](double t) { return 0.2f * ad(t, 0.01, 0.25); }),
          0);
    filter(horn, Biquad(Biquad::LP, 1500, 0.7, rate));
    mixIn(b, horn, samples(3.2, rate), 0.35f, true);
    mixIn(b, thump(rate, 110, 60, 0.05, 0.4f), samples(8.7, rate), 1, true);
    scatter(
        b, rate, r, 3, [&](Rng& q) { return chirp(rate, q, 3000, 3600, 2, 0.06f); }, 1);
    return b;
}

Buf industrialLoop(int rate) {  // machines humming, steam, a clank of metal now and then
    Rng r(251);
    const double L = kAmbienceSeconds;
    // The noise argument is left unused here because this bed is made of pure tones only; the hiss
    // is added from a separate bed below.
    Buf b = periodicRender(L, rate, 252, [&](double t, float) {
        // 50 Hz mains hum and its harmonics; 50 and 12 s give whole cycles.
        return float(0.22 * std::sin(2 * kPi * 50 * t) + 0.12 * std::sin(2 * kPi * 100 * t) +
                     0.06 * std::sin(2 * kPi * 150 * t)) *
               float(0.8 + 0.2 * std::sin(2 * kPi * 3 * t / L));
    });
    Buf steam = bed(L, rate, 253, Biquad::HP, 3500, 0.7, 2, 0.9f);
    mixIn(b, steam, 0, 0.25f, true);
    scatter(
        b, rate, r, 3,
        [&](Rng& q) {
            return ring(1.2, rate, {310 * (1 + 0.2 * q.uni()), 720, 1130, 1680}, {0.5, 0.3, 0.2, 0.12}, 0.5f);
        },
        0.5f);
    return b;
}

// ---------------------------------------------------------------- interface

Buf uiClick(int rate) {
    Rng r(110);
    Buf b = sweep(
        0.06, rate, [](double t) { return 2600 - 6000 * t; }, [](double t) { return ad(t, 0.0005, 0.008); });
    mixIn(b, click(rate, r, 3200, 7000, 0.3f), 0);
    return b;
}

Buf uiWhoosh(int rate) {
    Rng r(111);
    const double len = 0.5;
    Buf b(samples(len, rate));
    Biquad bp;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate, u = t / len;
        if (i % 32 == 0)
            bp.set(Biquad::BP, 300 + 2700 * std::sin(kPi * std::min(1.0, u * 1.2)) * (1 - 0.6 * u), 1.4, rate);
        // The 0.8 power puts the loudest moment at about 0.21 s, a little before the middle, and
        // the squared sine brings both ends to zero.
        b[i] = bp(r.bi()) * float(std::pow(std::sin(kPi * std::pow(u, 0.8)), 2));
    }
    reverb(b, rate, 0.5, 0.15f);
    return b;
}

// Note 69 is 440 Hz, and 12 steps double the pitch: 81 gives 880 Hz and 57 gives 220 Hz. Halves
// and rests are not handled here, so the caller must skip a rest marked -1.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

Buf bell(int rate, double f, double len, float amp) {
    // The overtones sit slightly off whole multiples, which gives the chime its shimmer. Decays
    // scale with len, so a longer bell also rings longer instead of being padded with silence.
    return ring(len, rate, {f, f * 2.01, f * 3.03, f * 4.2}, {len * 0.35, len * 0.2, len * 0.1, len * 0.05}, amp);
}

Buf rewardCoins(int rate) {
    Rng r(120);
    Buf b(samples(1.6, rate));
    const int notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (int k = 0; k < 4; ++k) mixIn(b, bell(rate, noteHz(notes[k]), 0.9, 0.6f), samples(0.08 * k, rate));
    // The top two notes are struck again together at 0.34 s as a closing chord. The longer one
    // ends at 1.54 s, inside the 1.6 s buffer.
    mixIn(b, bell(rate, noteHz(91), 1.0, 0.35f), samples(0.34, rate));
    mixIn(b, bell(rate, noteHz(96), 1.2, 0.5f), samples(0.34, rate));
    for (int k = 0; k < 14; ++k) {  // coins clinking in
        const double f = r.range(4200, 6200);
        mixIn(b, ring(0.2, rate, {f, f * 1.47, f * 2.2}, {0.05, 0.03, 0.02}, 0.25f),
              samples(0.02 + 0.05 * k + 0.02 * r.uni(), rate));
    }
    reverb(b, rate, 1.0, 0.25f);
    fadeOut(b, 0.1, rate);
    return b;
}

// ---------------------------------------------------------------- music

/// A note of a detuned-saw pad with a soft filter (one voice of a chord).
Buf padNote(int rate, double f, double len, double att, double rel, double cutoff, float amp) {
    // The note takes len + rel seconds, so callers filling a loop need wrap for the release that
    // runs past the bar.
    Buf b(samples(len + rel, rate));
    // The three saws start at different points of their cycle. Starting together they would add up
    // to one sharp edge before the slight detuning spreads them.
    double ph[3] = {0, 0.33, 0.67};
    const double det[3] = {1.0, 1.004, 0.9965};
    Biquad lp(Biquad::LP, cutoff, 0.8, rate);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        // Rises, holds at 1 until len, then decays with a quarter of rel, so the level is down to
        // about 2 percent when the buffer ends. att should be shorter than len, or the level would
        // jump at the change to the hold.
        double env = t < att ? t / att : (t < len ? 1.0 : std::exp(-(t - len) / (rel / 4)));
        float s = 0;
        for (int k = 0; k < 3; ++k) {
            ph[k] += f * det[k] / rate;
            ph[k] -= std::floor(ph[k]);
            s += float(2 * ph[k] - 1);
        }
        b[i] = lp(s / 3) * float(env) * amp;
    }
    return b;
}

Buf pluck(int rate, double f, double tau, double cutoff, float amp, bool square = false) {
    Buf b(samples(tau * 6, rate));
    Biquad lp(Biquad::LP, cutoff, 1.0, rate);
    double ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        ph += f / rate;
        ph -= std::floor(ph);
        float osc = square ? (ph < 0.5 ? 0.7f : -0.7f) : float(2 * ph - 1);
        // A sine at the same phase strengthens the fundamental, which gives the note weight once
        // the low-pass has dulled the edges.
        osc += 0.6f * float(std::sin(2 * kPi * ph));
        b[i] = lp(osc) * ad(t, 0.003, tau) * amp;
    }
    return tailFade(std::move(b));
}

// Draws nothing from the generator, so adding or removing a kick leaves the noise of the other
// drums as it was.
Buf kick(int rate, Rng&) { return thump(rate, 150, 45, 0.09, 1.0f); }

Buf snare(int rate, Rng& r) {
    Buf b = noise(0.25, rate, r, [](double t) { return ad(t, 0.001, 0.05); });
    filter(b, Biquad(Biquad::BP, 2500, 0.6, rate));
    mixIn(b,
          sweep(
              0.1, rate, [](double) { return 190.0; }, [](double t) { return ad(t, 0.001, 0.03); }),
          0, 0.6f);
    return b;
}

Buf hat(int rate, Rng& r, double tau) {
    // The length follows tau: a hat with tau 0.02 lasts 0.12 s, one with 0.012 lasts 0.072 s.
    Buf b = noise(tau * 6, rate, r, [=](double t) { return ad(t, 0.0005, tau); });
    filter(b, Biquad(Biquad::HP, 7000, 0.7, rate));
    return b;
}

Buf tom(int rate, Rng& r, double f) {
    // The pitch falls from 1.6 times f to f, like a struck skin; the short noise on top is the
    // stick's contact.
    Buf b = thump(rate, f * 1.6, f, 0.18, 1.0f);
    Buf skin = noise(0.2, rate, r, [](double t) { return ad(t, 0.001, 0.03); });
    filter(skin, Biquad(Biquad::LP, 900, 0.7, rate));
    mixIn(b, skin, 0, 0.5f);
    return b;
}

Buf menuMusic(int rate) {
    // 120 beats a minute, 16 bars of 4: 32 s. A: Am F C G twice; B: F G Em Am twice
    // under a lead line, so the loop does not come round every few bars.
    Rng r(130);
    const double beat = 0.5;
    Buf b(samples(32.0, rate));
    const int chords[8][3] = {{57, 60, 64}, {53, 57, 60}, {48, 55, 64}, {55, 59, 62},
                              {53, 57, 60}, {55, 59, 62}, {52, 55, 59}, {57, 60, 64}};
    const int roots[8] = {45, 41, 48, 43, 41, 43, 40, 45};
    // The lead in the B half: one note a beat, a rest where -1.
    const int lead[32] = {72, 74, 76, -1, 74, 72, 71, -1, 71, 72, 74, 79, 76, -1, 74, 72,
                          69, 71, 72, -1, 74, 72, 71, 67, 64, 67, 69, 71, 72, 71, 69, -1};
    for (int bar = 0; bar < 16; ++bar) {
        const bool second = bar >= 8;
        // Picks the chord for the bar: entries 0 to 3 repeat through the first eight bars, 4 to 7
        // through the last eight. Bar 9 gives 9 % 4 + 4 = 5, the G chord.
        const int c = (bar % 4) + (second ? 4 : 0);
        const double t0 = bar * 4 * beat;
        for (int k = 0; k < 3; ++k)
            mixIn(b, padNote(rate, noteHz(chords[c][k]), 4 * beat, 0.35, 0.8, 1500, 0.16f), samples(t0, rate), 1, true);
        // Semitones above the root for the eight half-beats: root, fifth (7) and octave (12). The
        // roots are lowered by another octave when played, so 45 sounds as 33.
        const int bassPat[8] = {0, 0, 12, 0, 0, 7, 12, 7};
        for (int e = 0; e < 8; ++e)
            mixIn(b, pluck(rate, noteHz(roots[c] - 12 + bassPat[e]), 0.12, 700, 0.35f),
                  samples(t0 + e * beat / 2, rate), 1, true);
        for (int s = 0; s < 16; ++s) {  // arpeggio over the chord, an octave up
            // Steps through the three chord notes and lifts every second group of three by an
            // octave. Over 57, 60, 64 the run starts 69, 72, 76, 81, 84, 88 and then repeats.
            const int note = chords[c][s % 3] + 12 + ((s / 3) % 2) * 12;
            mixIn(b, pluck(rate, noteHz(note), 0.09, 2600, (bar % 8) >= 4 ? 0.1f : 0.06f, true),
                  samples(t0 + s * beat / 4, rate), 1, true);
        }
        if (second)
            for (int q = 0; q < 4; ++q) {
                // Four notes a bar from the 32-entry lead: bar 9, third beat gives 1 * 4 + 2 = 6,
                // which is note 71. The test below skips rests.
                const int note = lead[((bar - 8) % 8) * 4 + q];
                if (note > 0)
                    mixIn(b, padNote(rate, noteHz(note), beat * 0.9, 0.02, 0.3, 3200, 0.11f),
                          samples(t0 + q * beat, rate), 1, true);
            }
        for (int q = 0; q < 4; ++q) {
            if (q == 0 || q == 2) mixIn(b, kick(rate, r), samples(t0 + q * beat, rate), 0.8f, true);
            if (q == 1 || q == 3) mixIn(b, snare(rate, r), samples(t0 + q * beat, rate), 0.35f, true);
            mixIn(b, hat(rate, r, 0.02), samples(t0 + q * beat + beat / 2, rate), 0.18f, true);
        }
    }
    // Runs last, over the whole mix, and circular: the tail of the final bar is already sounding
    // at the loop's first sample, which an ordinary pass would leave dry.
    reverb(b, rate, 1.6, 0.25f, 0.4, true);
    return b;
}

Buf missionMusic(int rate) {
    // 90 beats a minute, 12 bars of 4: 32 s. A low D minor drone with a pulsing bass;
    // the second half climbs through F, G and A before it turns home.
    Rng r(140);
    // Two thirds of a second, so 12 bars of 4 beats fill exactly 32 s. Changing the tempo or the
    // number of bars means changing the buffer's length as well.
    const double beat = 60.0 / 90.0;
    Buf b(samples(32.0, rate));
    // Each drone note lasts 30.5 s plus a 3 s release, 33.5 s in all. The 1.5 s that wraps lies
    // over the 1.5 s attack at the start, so the fading end covers the rising beginning.
    const int drone[3] = {38, 45, 50};  // D2 A2 D3
    for (int k = 0; k < 3; ++k)         // one long note per loop; its tail wraps onto its own start
        mixIn(b, padNote(rate, noteHz(drone[k]), 32.0 - 1.5, 1.5, 3.0, 500, 0.2f), 0, 1, true);
    const int bassRoots[12] = {38, 38, 46, 48, 38, 37, 41, 41, 43, 45, 46, 45};  // D D Bb C D C#, F F G A Bb A
    for (int bar = 0; bar < 12; ++bar) {
        const double t0 = bar * 4 * beat;
        for (int e = 0; e < 8; ++e) {
            // The stronger half-beats are the ones that fall on the beat, which makes the even
            // bass line pulse.
            const float acc = (e % 2 == 0) ? 0.4f : 0.25f;
            mixIn(b, pluck(rate, noteHz(bassRoots[bar] - 12), 0.14, 420, acc), samples(t0 + e * beat / 2, rate), 1,
                  true);
        }
        mixIn(b, tom(rate, r, 62), samples(t0, rate), 0.9f, true);
        mixIn(b, tom(rate, r, 62), samples(t0 + 1.5 * beat, rate), 0.6f, true);
        mixIn(b, tom(rate, r, 80), samples(t0 + 2 * beat, rate), 0.7f, true);
        if (bar % 2 == 1) mixIn(b, tom(rate, r, 95), samples(t0 + 3.5 * beat, rate), 0.5f, true);
        for (int s = 0; s < 16; ++s)
            mixIn(b, hat(rate, r, s % 4 == 2 ? 0.03 : 0.012), samples(t0 + s * beat / 4, rate),
                  s % 4 == 2 ? 0.14f : 0.07f, true);
        if (bar % 2 == 0) {  // a minor stab every other bar
            // The base chord 62, 65, 69 is moved by bar when played: up one in bar 4 (63, 66, 70)
            // and up three in bars 6 and 8 (65, 68, 72).
            const int stab[3] = {62, 65, 69};
            for (int k = 0; k < 3; ++k)
                mixIn(b,
                      padNote(rate, noteHz(stab[k] + (bar == 4 ? 1 : 0) + (bar >= 6 && bar < 10 ? 3 : 0)), 0.25, 0.01,
                              0.6, 2200, 0.09f),
                      samples(t0 + 2.5 * beat, rate), 1, true);
        }
        if (bar == 4 || bar == 5 || bar >= 10) {  // a high tremolo that builds into each half's turn
            // Bars 4 and 10 hold note 74 and bars 5 and 11 note 73, so each pair steps down a
            // semitone. The loudness wobble below runs at 9 Hz between 0.2 and 1 and is counted
            // from the note's own start.
            Buf trem = padNote(rate, noteHz(bar % 2 == 0 ? 74 : 73), 4 * beat, 0.6, 0.4, 3000, 0.07f);
            for (std::size_t i = 0; i < trem.size(); ++i)
                trem[i] *= float(0.6 + 0.4 * std::sin(2 * kPi * 9 * double(i) / rate));
            mixIn(b, trem, samples(t0, rate), 1, true);
        }
    }
    reverb(b, rate, 2.0, 0.3f, 0.4, true);
    return b;
}

// One entry of the table in main. The name is both the file's name and the switch for loop
// handling, through its _loop ending; make is a plain function pointer, so a lambda used here
// cannot capture anything.
struct Sound {
    const char* name;
    int rate;
    float peak;  // of full scale
    Buf (*make)(int rate);
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <outdir>   (writes <outdir>/sounds/*.wav)\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "sounds";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    // The loops use the lower rate, which halves their size; the one-shot sounds use the higher
    // one. Recipes take the rate as an argument, so filters and delays adapt to it.
    const int hi = 44100, lo = 22050;
    const Sound list[] = {
        {"sniper_shot_1", hi, 0.9f, [](int r) { return sniperShotN(r, 1); }},
        {"sniper_shot_2", hi, 0.91f, [](int r) { return sniperShotN(r, 2); }},
        {"sniper_shot_3", hi, 0.92f, [](int r) { return sniperShotN(r, 3); }},
        {"sniper_shot_4", hi, 0.93f, [](int r) { return sniperShotN(r, 4); }},
        {"sniper_shot_5", hi, 0.94f, [](int r) { return sniperShotN(r, 5); }},
        {"sniper_shot_6", hi, 0.95f, [](int r) { return sniperShotN(r, 6); }},
        {"sniper_shot_7", hi, 0.95f, [](int r) { return sniperShotN(r, 7); }},
        {"sniper_shot_8", hi, 0.96f, [](int r) { return sniperShotN(r, 8); }},
        {"assault_shot_1", hi, 0.85f, [](int r) { return assaultShotN(r, 1); }},
        {"assault_shot_2", hi, 0.87f, [](int r) { return assaultShotN(r, 2); }},
        {"assault_shot_3", hi, 0.88f, [](int r) { return assaultShotN(r, 3); }},
        {"assault_shot_4", hi, 0.9f, [](int r) { return assaultShotN(r, 4); }},
        {"assault_shot_5", hi, 0.92f, [](int r) { return assaultShotN(r, 5); }},
        {"assault_shot_6", hi, 0.94f, [](int r) { return assaultShotN(r, 6); }},
        {"assault_reload", hi, 0.8f, assaultReload},
        {"enemy_shot", hi, 0.55f, enemyShot},
        {"reload", hi, 0.8f, reload},
        {"clip_out", hi, 0.8f, clipOut},
        {"clip_in", hi, 0.8f, clipIn},
        {"bolt", hi, 0.8f, bolt},
        {"casing_drop", hi, 0.6f, casingDrop},
        {"dry_fire", hi, 0.7f, dryFire},
        {"zoom_in", hi, 0.5f, [](int r) { return zoom(r, true); }},
        {"zoom_out", hi, 0.5f, [](int r) { return zoom(r, false); }},
        {"footstep_1", hi, 0.6f, [](int r) { return footstep(r, 0); }},
        {"footstep_2", hi, 0.6f, [](int r) { return footstep(r, 1); }},
        {"footstep_3", hi, 0.6f, [](int r) { return footstep(r, 2); }},
        {"footstep_4", hi, 0.6f, [](int r) { return footstep(r, 3); }},
        {"jump", hi, 0.6f, jump},
        {"land", hi, 0.8f, land},
        {"player_hurt_1", hi, 0.8f, [](int r) { return grunt(r, 0); }},
        {"player_hurt_2", hi, 0.8f, [](int r) { return grunt(r, 1); }},
        {"player_hurt_3", hi, 0.8f, [](int r) { return grunt(r, 2); }},
        {"impact_dirt", hi, 0.7f, impactDirt},
        {"impact_wood", hi, 0.7f, impactWood},
        {"impact_metal", hi, 0.7f, impactMetal},
        {"impact_stone", hi, 0.7f, impactStone},
        {"bullet_flyby", hi, 0.7f, bulletFlyby},
        {"helicopter_rotor_loop", lo, 0.8f, rotorLoop},
        {"explosion", hi, 0.95f, explosion},
        {"ambience_wind_loop", lo, 0.5f, windLoop},
        {"ambience_village_loop", lo, 0.45f, villageLoop},
        {"ambience_harbour_loop", lo, 0.5f, harbourLoop},
        {"ambience_desert_loop", lo, 0.45f, desertLoop},
        {"ambience_forest_loop", lo, 0.45f, forestLoop},
        {"ambience_town_loop", lo, 0.45f, townLoop},
        {"ambience_industrial_loop", lo, 0.5f, industrialLoop},
        {"ui_click", hi, 0.6f, uiClick},
        {"ui_whoosh", hi, 0.5f, uiWhoosh},
        {"reward_coins", hi, 0.7f, rewardCoins},
        {"music_menu_loop", lo, 0.75f, menuMusic},
        {"music_mission_loop", lo, 0.75f, missionMusic},
    };
    int failed = 0;
    for (const Sound& s : list) {
        // The order matters: normalize() sets the final level whatever the recipe added up to, and
        // the fade afterwards can only lower samples, so the peak still holds.
        Buf b = s.make(s.rate);
        normalize(b, s.peak);
        const std::string name = s.name;
        // A loop must keep its end untouched, since a fade would leave a dip at the join each time
        // it repeats. The size test also stops compare() from being given a position before the
        // start of the name.
        const bool isLoop = name.size() > 5 && name.compare(name.size() - 5, 5, "_loop") == 0;
        if (!isLoop) fadeOut(b, 0.02, s.rate);  // a reverb tail cut at the end must not click
        const std::string path = (dir / (std::string(s.name) + ".wav")).string();
        // A failed file is counted and the rest are still written; the count turns into exit code
        // 1 at the end.
        if (!writeWav(path, b, s.rate)) ++failed;
    }
    // A sound dropped from the list must not linger from an earlier build of the same
    // folder: the content check counts every sound in it as made.
    int dropped = 0;
    // Removes each regular .wav file here whose name is not in the table, including one put there
    // by hand, so this folder should hold only generated sounds. A sound whose write failed is
    // still in the table, so its file is not removed.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".wav") continue;
        const std::string stem = entry.path().stem().string();
        if (std::none_of(std::begin(list), std::end(list), [&](const Sound& s) { return stem == s.name; }) &&
            std::filesystem::remove(entry.path(), ec))
            ++dropped;
    }
    // Counts only the sounds whose files were written in full, so with failures this number is
    // lower than the size of the table.
    std::printf("soundgen: wrote %d sounds to %s", int(std::size(list)) - failed, dir.string().c_str());
    if (dropped) std::printf(", removed %d no longer made", dropped);
    std::printf("\n");
    return failed ? 1 : 0;
}
