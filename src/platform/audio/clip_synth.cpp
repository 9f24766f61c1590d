#include "platform/audio/clip_synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace plat {
namespace {

constexpr double kRate = kSynthSampleRate;
constexpr double kLoopFade = 0.05;  // seconds of tail folded into the head of a loop

// floor and fraction without a library call (the default target has no rounding opcode).
inline double floorFast(double x) {
    auto i = static_cast<double>(static_cast<std::int64_t>(x));
    return i > x ? i - 1 : i;
}
inline double fracFast(double x) { return x - floorFast(x); }

// Sine through a table: the whole library renders in a few milliseconds, and the values do
// not depend on the C library's sin().
class SineTable {
public:
    SineTable() {
        for (std::size_t i = 0; i <= kSize; ++i)
            t_[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / kSize));
    }
    // phase in cycles; any real number
    [[nodiscard]] float at(double phase) const {
        double x = fracFast(phase) * kSize;
        auto i = static_cast<std::size_t>(x);
        if (i >= kSize) i = kSize - 1;
        float frac = static_cast<float>(x - static_cast<double>(i));
        return t_[i] + (t_[i + 1] - t_[i]) * frac;
    }

private:
    static constexpr std::size_t kSize = 4096;
    std::array<float, kSize + 1> t_{};
};

const SineTable kSine;
const SineTable& sineTable() { return kSine; }

// exp(x) for envelopes and sweeps (x <= 0) through a table: the envelopes call it for every
// sample, and the library must render in a few milliseconds.
class ExpTable {
public:
    static constexpr double kRange = 20;  // exp(-20) is silence
    static constexpr int kPerUnit = 256;
    ExpTable() {
        for (int i = 0; i <= kSize; ++i) t_[i] = std::exp(-static_cast<double>(i) / kPerUnit);
    }
    [[nodiscard]] double at(double x) const {
        if (x > 0) return std::exp(x);
        const double u = -x * kPerUnit;
        if (u >= kSize) return 0;
        const auto i = static_cast<int>(u);
        const double f = u - i;
        return t_[i] + (t_[i + 1] - t_[i]) * f;
    }

private:
    static constexpr int kSize = static_cast<int>(kRange) * kPerUnit;
    std::array<double, kSize + 1> t_{};
};

const ExpTable kExp;  // filled once at start-up; no guard on the per-sample path
double fastExp(double x) { return kExp.at(x); }

// An oscillator with its own phase, so its frequency can glide without jumps.
struct Osc {
    double phase = 0;
    float sine(double hz) { return step(hz, sineTable().at(phase)); }
    float saw(double hz) { return step(hz, static_cast<float>(2.0 * phase - 1.0)); }
    float square(double hz) { return step(hz, phase < 0.5 ? 1.0f : -1.0f); }
    float triangle(double hz) {
        double f = phase;
        return step(hz, static_cast<float>(f < 0.5 ? 4 * f - 1 : 3 - 4 * f));
    }

private:
    // The phase stays in [0, 1).
    float step(double hz, float v) {
        phase = fracFast(phase + hz / kRate);
        return v;
    }
};

// Coefficients are recomputed only when the cutoff moves: most filters here are fixed.
struct LowPass {  // one pole
    float y = 0;
    double lastHz = -1;
    float a = 0;
    float run(float x, double cutoffHz) {
        if (cutoffHz != lastHz) {
            lastHz = cutoffHz;
            a = static_cast<float>(1.0 - fastExp(-2.0 * 3.14159265358979323846 * cutoffHz / kRate));
        }
        y += a * (x - y);
        return y;
    }
};

struct HighPass {
    LowPass lp;
    float run(float x, double cutoffHz) { return x - lp.run(x, cutoffHz); }
};

// State-variable filter for band-passed noise (resonant sweeps).
struct BandPass {
    float low = 0, band = 0;
    double lastHz = -1;
    float f = 0;
    float run(float x, double hz, float q = 2) {
        if (hz != lastHz) {
            lastHz = hz;
            f = 2.0f * sineTable().at(0.5 * std::min(hz, kRate / 6) / kRate);
        }
        low += f * band;
        float high = x - low - band / q;
        band += f * high;
        return band;
    }
};

// Seeded noise (xorshift32, inline: it runs for nearly every sample).
struct Noise {
    std::uint32_t s;
    explicit Noise(std::uint64_t seed) : s(static_cast<std::uint32_t>(seed * 2654435761u) | 1u) {}
    float value() {  // [0, 1)
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s >> 8) * (1.0f / 16777216.0f);
    }
};

struct Ctx {
    std::vector<float>& out;
    Noise& rng;
    [[nodiscard]] std::size_t size() const { return out.size(); }
    [[nodiscard]] double t(std::size_t i) const { return static_cast<double>(i) * (1.0 / kRate); }
    float noise() { return rng.value() * 2.0f - 1.0f; }
};

// Envelopes, t in seconds.
float decay(double t, double tau) { return static_cast<float>(fastExp(-t / tau)); }
float attackDecay(double t, double attack, double tau) {
    return t < attack ? static_cast<float>(t / attack) : decay(t - attack, tau);
}
// Flat with linear ramps at both ends.
float gate(double t, double length, double ramp) {
    if (t < ramp) return static_cast<float>(t / ramp);
    if (t > length - ramp) return static_cast<float>(std::max(0.0, (length - t) / ramp));
    return 1.0f;
}
double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A bell-ish tone: a few inharmonic partials.
float bell(Osc* o, double hz, double t, double tau) {
    return (0.6f * o[0].sine(hz) + 0.25f * o[1].sine(hz * 2.76) + 0.15f * o[2].sine(hz * 5.4)) *
           decay(t, tau);
}

// --- the recipes -------------------------------------------------------------------------

void click(Ctx& c) {
    Osc o;
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        c.out[i] = o.sine(2200) * decay(t, 0.008) + c.noise() * decay(t, 0.002) * 0.5f;
    }
}

void explosion(Ctx& c) {
    Osc thump;
    LowPass lp, lp2;
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        float n = lp2.run(lp.run(c.noise(), 2500 * fastExp(-t * 2.5) + 80), 1800);
        float boom = thump.sine(30 + 60 * fastExp(-t * 8)) * decay(t, 0.35);
        c.out[i] = (n * 2.5f * attackDecay(t, 0.004, 0.45) + boom) * gate(t, 1.6, 0.01);
    }
}

void crash(Ctx& c) {
    std::array<Osc, 5> metal;
    const double partials[5] = {410, 587, 831, 1297, 1823};
    BandPass bp;
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        float ring = 0;
        for (int k = 0; k < 5; ++k) ring += metal[k].sine(partials[k]) * decay(t, 0.12 + 0.05 * k);
        float crunch = bp.run(c.noise(), 1400, 0.8f) * attackDecay(t, 0.002, 0.25);
        // Debris: scattered short bursts after the impact.
        float debris = (t > 0.15 && c.rng.value() < 0.004f) ? c.noise() * decay(t, 0.4) : 0.0f;
        c.out[i] = (ring * 0.25f + crunch * 1.5f + debris) * gate(t, 1.0, 0.01);
    }
}

void horn(Ctx& c) {
    Osc a, b;
    LowPass lp;
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        float v = 0.5f * a.saw(370) + 0.5f * b.saw(466);  // a rough major third, car-horn like
        c.out[i] = lp.run(v, 2200) * gate(t, 0.8, 0.02);
    }
}

void win(Ctx& c) {
    // C5 E5 G5 then a held C6: a rising fanfare.
    const int notes[4] = {72, 76, 79, 84};
    const double starts[4] = {0.0, 0.18, 0.36, 0.54};
    std::array<Osc, 8> o;
    double hzOf[4];
    for (int k = 0; k < 4; ++k) hzOf[k] = midiHz(notes[k]);
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        float v = 0;
        for (int k = 0; k < 4; ++k) {
            if (t < starts[k]) continue;
            double lt = t - starts[k];
            double hz = hzOf[k];
            float env = attackDecay(lt, 0.01, k == 3 ? 0.5 : 0.2);
            v += (0.6f * o[2 * k].triangle(hz) + 0.4f * o[2 * k + 1].sine(hz * 2)) * env;
        }
        c.out[i] = v * gate(t, 1.6, 0.02);
    }
}

void missile(Ctx& c) {
    BandPass bp;
    Osc tone;
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        double sweep = 600 + 2400 * (t / 1.2);
        float whoosh = bp.run(c.noise(), sweep, 3.0f);
        float whistle = tone.sine(900 + 700 * t) * 0.15f;
        c.out[i] = (whoosh * 2.0f + whistle) * attackDecay(t, 0.05, 0.6) * gate(t, 1.2, 0.01);
    }
}

void gunfire(Ctx& c) {
    LowPass lp;
    Osc thump;
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        float crack = c.noise() * decay(t, 0.015);
        float body = lp.run(c.noise(), 900) * decay(t, 0.06) * 2.0f;
        float low = thump.sine(90 * fastExp(-t * 10) + 40) * decay(t, 0.05);
        c.out[i] = (crack + body + low) * gate(t, 0.25, 0.005);
    }
}

void rocket(Ctx& c) {
    LowPass lp;
    BandPass bp;
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        float ignite = c.noise() * decay(t, 0.03);
        float roar = lp.run(c.noise(), 700) * 2.5f * attackDecay(t, 0.08, 0.5);
        float hiss = bp.run(c.noise(), 3000, 1.5f) * decay(t, 0.3) * 0.6f;
        c.out[i] = (ignite + roar + hiss) * gate(t, 1.0, 0.01);
    }
}

void shipEngine(Ctx& c) {
    // A slow marine diesel, 6 heavy beats a second, over the churn of the screws and the
    // wash along the hull swelling once every two seconds.
    LowPass lp, washLp;
    BandPass churn;
    Osc hull, chug, swell;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const double t = c.t(i);
        const float beat = attackDecay(fracFast(t * 6) / 6, 0.004, 0.05);
        const float rumble = lp.run(c.noise(), 160) * 3.0f * (0.35f + 0.65f * beat);
        const float screw = churn.run(c.noise(), 320, 1.5f) * (0.6f + 0.4f * chug.sine(12));
        const float wave = 0.5f + 0.5f * swell.sine(0.5);
        const float wash = washLp.run(c.noise(), 1500) * 0.35f * wave;
        c.out[i] = rumble + screw * 0.5f + wash + hull.sine(42) * 0.3f * (0.5f + 0.5f * beat);
    }
}

void train(Ctx& c) {
    // A diesel locomotive: its engine at 14 firings a second, the wheels over the rail
    // joints (a pair of clacks twice a second, one bogie after the other) and rolling rumble.
    LowPass lp, engineLp;
    BandPass clack;
    Osc hum, sub;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const double t = c.t(i);
        const double beat = fracFast(t * 2);
        float clk = 0;
        for (double at : {0.0, 0.12, 0.5, 0.62})
            if (beat >= at) clk += decay(beat - at, 0.015);
        const float c1 = clack.run(c.noise(), 1200, 1.2f) * clk * 1.4f;
        const float rumble = lp.run(c.noise(), 220) * 1.6f;
        const float fire = attackDecay(fracFast(t * 14) / 14, 0.002, 0.025);
        const float engine = engineLp.run(c.noise(), 500) * 2.0f * fire + 0.35f * sub.triangle(28);
        c.out[i] = c1 + rumble + engine + hum.sine(56) * 0.12f;
    }
}

void trainHorn(Ctx& c) {
    // A locomotive's air horn: three reeds a minor chord apart, a breathy onset, a held
    // blast, a short fall at the end.
    std::array<Osc, 3> reed;
    const double hz[3] = {311.1, 370.0, 466.2};
    LowPass lp;
    BandPass breath;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const double t = c.t(i);
        const double sag = t > 1.2 ? 1.0 - 0.04 * (t - 1.2) : 1.0;
        float v = 0;
        for (int k = 0; k < 3; ++k) v += reed[k].saw(hz[k] * sag);
        const float air = breath.run(c.noise(), 900, 1.0f) * 0.3f * decay(t, 0.15);
        c.out[i] = (lp.run(v * 0.4f, 1800) + air) * gate(t, 1.5, 0.06);
    }
}

void carEngine(Ctx& c) {
    LowPass lp;
    Osc fire, sub;
    for (std::size_t i = 0; i < c.size(); ++i) {
        // Idle at about 40 firings a second, with its harmonics.
        float v = 0.6f * fire.saw(40) + 0.4f * sub.square(20);
        c.out[i] = lp.run(v + c.noise() * 0.15f, 500);
    }
}

void truckEngine(Ctx& c) {
    // A big diesel at idle: 24 heavy firings a second over a low body, knocking.
    LowPass lp, body;
    Osc sub;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const double t = c.t(i);
        const double ph = fracFast(t * 24);
        const float knock = attackDecay(ph / 24, 0.001, 0.008);
        const float v = lp.run(c.noise(), 700) * 2.5f * knock + 0.5f * sub.triangle(48);
        c.out[i] = body.run(v, 900);
    }
}

void tankEngine(Ctx& c) {
    // A deep rumble at 16 firings a second, with the tracks' links clattering over it.
    LowPass lp, rumble;
    HighPass hp;
    Osc sub;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const double t = c.t(i);
        const float fire = attackDecay(fracFast(t * 16) / 16, 0.002, 0.02);
        const float low = rumble.run(c.noise(), 250) * 3.0f * fire + 0.6f * sub.sine(32);
        // Link clatter: 20 short clicks a second, each a little different.
        const double cp = fracFast(t * 20);
        const float click = hp.run(c.noise(), 2500) * attackDecay(cp / 20, 0.0005, 0.004);
        c.out[i] = lp.run(low, 600) + click * 0.35f;
    }
}

void heliRotor(Ctx& c) {
    // The main rotor's blades slapping the air 12 times a second, each a low thump with a
    // crack on top, the tail rotor buzzing at 60, and the turbine's whine above.
    LowPass lp, body;
    HighPass crackHp;
    BandPass tail;
    Osc turb, turb2, thump;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const double t = c.t(i);
        const double ph = fracFast(t * 12) / 12;
        const float slap = attackDecay(ph, 0.002, 0.018);
        const float thwop = lp.run(c.noise(), 350) * 3.0f * slap + thump.sine(48) * 0.6f * slap;
        const float crack = crackHp.run(c.noise(), 1800) * attackDecay(ph, 0.0005, 0.004) * 0.5f;
        const float buzz = tail.run(c.noise(), 700, 2.0f) *
                           (0.5f + 0.5f * attackDecay(fracFast(t * 60) / 60, 0.001, 0.004));
        const float whine = turb.sine(1900) * 0.04f + turb2.sine(3800) * 0.015f;
        c.out[i] = body.run(thwop, 900) + crack + buzz * 0.25f + whine;
    }
}

void jetEngine(Ctx& c) {
    // A jet at power: a deep roar that swells and settles, the exhaust's hiss, and the
    // compressor's whine beating against its neighbour twice a second.
    LowPass lp, deep;
    HighPass hp;
    Osc whine, whine2, whine3, surge;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const float swell = 0.8f + 0.2f * surge.sine(0.5);
        const float roar = lp.run(c.noise(), 1100) * 1.4f * swell;
        const float low = deep.run(c.noise(), 120) * 2.5f;
        const float hiss = hp.run(c.noise(), 4500) * 0.22f;
        const float w =
            whine.sine(3100) * 0.06f + whine2.sine(3102) * 0.04f + whine3.sine(6200) * 0.02f;
        c.out[i] = roar + low + hiss + w;
    }
}

void parked(Ctx& c) {
    // Ding-dong: E6 then C6.
    std::array<Osc, 6> o;
    const double e6 = midiHz(88), c6 = midiHz(84);
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        float v = bell(&o[0], e6, t, 0.25);
        if (t >= 0.25) v += bell(&o[3], c6, t - 0.25, 0.3);
        c.out[i] = v * gate(t, 0.8, 0.01);
    }
}

void warAlarm(Ctx& c) {
    Osc o;
    LowPass lp;
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        // Siren: a slow rise and fall, twice.
        double sweep = 0.5 - 0.5 * sineTable().at(t + 0.25);  // 1 - cos, in cycles
        float v = o.square(500 + 600 * sweep);
        c.out[i] = lp.run(v, 2500) * gate(t, 2.0, 0.05);
    }
}

void soldiersSeated(Ctx& c) {
    // Boots and benches: four thuds, then a short confirming two-note call.
    LowPass lp;
    Osc body;
    std::array<Osc, 2> call;
    const double thuds[4] = {0.0, 0.17, 0.31, 0.5};
    const double g4 = midiHz(67), c5 = midiHz(72);
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        float env = 0;
        for (double at : thuds)
            if (t >= at) env += decay(t - at, 0.04);
        float thud = lp.run(c.noise(), 300) * 4.0f * env + body.sine(110) * env * 0.4f;
        float tone = 0;
        if (t >= 0.75) tone += call[0].triangle(g4) * attackDecay(t - 0.75, 0.01, 0.12);
        if (t >= 0.9) tone += call[1].triangle(c5) * attackDecay(t - 0.9, 0.01, 0.15);
        c.out[i] = (thud + tone * 0.6f) * gate(t, 1.2, 0.01);
    }
}

void door(Ctx& c) {
    // Air hiss, then the panel's clunk.
    HighPass hp;
    LowPass lp;
    Osc k;
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        float hiss = hp.run(c.noise(), 3000) * attackDecay(t, 0.02, 0.25) * 0.8f;
        float clunk = 0;
        if (t >= 0.55) {
            double lt = t - 0.55;
            clunk = (lp.run(c.noise(), 500) * 3.0f + k.sine(140)) * decay(lt, 0.05);
        }
        c.out[i] = (hiss + clunk) * gate(t, 0.9, 0.005);
    }
}

void countdownTick(Ctx& c) {
    Osc o;
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        c.out[i] = o.sine(1000) * attackDecay(t, 0.001, 0.015) * gate(t, 0.1, 0.005);
    }
}

void fail(Ctx& c) {
    // Three falling notes and a long sagging last one with vibrato.
    const int notes[4] = {67, 66, 65, 64};
    const double starts[4] = {0.0, 0.3, 0.6, 0.9};
    Osc o, vib;
    LowPass lp;
    double hzOf[4];
    for (int k = 0; k < 4; ++k) hzOf[k] = midiHz(notes[k]);
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        int k = t >= 0.9 ? 3 : t >= 0.6 ? 2 : t >= 0.3 ? 1 : 0;
        double lt = t - starts[k];
        double hz = hzOf[k];
        if (k == 3) hz *= 1.0 + 0.015 * vib.sine(6) - 0.03 * lt;
        float env = k == 3 ? gate(lt, 0.6, 0.02) : gate(lt, 0.28, 0.02);
        c.out[i] = lp.run(o.saw(hz), 1500) * env;
    }
}

void buttonTap(Ctx& c) {
    Osc o;
    LowPass lp;
    for (std::size_t i = 0; i < c.size(); ++i) {
        double t = c.t(i);
        c.out[i] = o.sine(650) * decay(t, 0.02) + lp.run(c.noise(), 2000) * decay(t, 0.004);
    }
}

struct Recipe {
    ClipEntry entry;
    std::uint64_t seed;
    void (*render)(Ctx&);
};

// The clip library: every clip the game can name, its length, whether it loops, and how it
// is made.
const std::array<Recipe, 23> kRecipes{{
    {{"click", 0.1, false, "a short bright tick"}, 11, click},
    {{"explosion", 1.6, false, "falling-cutoff noise over a sinking thump"}, 12, explosion},
    {{"crash", 1.0, false, "metal partials, crunch and debris"}, 13, crash},
    {{"horn", 0.8, false, "two saws a third apart"}, 14, horn},
    {{"win", 1.6, false, "rising C major arpeggio"}, 15, win},
    {{"missile", 1.2, false, "rising band-passed whoosh and whistle"}, 16, missile},
    {{"gunfire", 0.25, false, "noise crack with a low body"}, 17, gunfire},
    {{"rocket", 1.0, false, "ignition burst and a roar"}, 18, rocket},
    {{"ship_engine", 2.0, true, "marine diesel beat, screw churn and hull wash"}, 19, shipEngine},
    {{"train", 2.0, true, "locomotive diesel, rail-joint clacks and rumble"}, 20, train},
    {{"train_horn", 1.5, false, "three-reed air horn"}, 33, trainHorn},
    {{"car_engine", 1.0, true, "idling firing pulses"}, 21, carEngine},
    {{"truck_engine", 1.0, true, "heavy diesel knock over a low body"}, 31, truckEngine},
    {{"tank_engine", 1.0, true, "deep rumble and track clatter"}, 32, tankEngine},
    {{"heli_rotor", 1.0, true, "blade slap at 12 beats a second, tail rotor and turbine"},
     22,
     heliRotor},
    {{"jet_engine", 2.0, true, "swelling roar, hiss and beating compressor whine"}, 23, jetEngine},
    {{"parked", 0.8, false, "two-note chime"}, 24, parked},
    {{"war_alarm", 2.0, false, "siren rising and falling"}, 25, warAlarm},
    {{"soldiers_seated", 1.2, false, "four thuds and a two-note call"}, 26, soldiersSeated},
    {{"door", 0.9, false, "air hiss then a clunk"}, 27, door},
    {{"countdown_tick", 0.1, false, "1 kHz blip"}, 28, countdownTick},
    {{"fail", 1.5, false, "three falling notes and a sagging fourth"}, 29, fail},
    {{"button_tap", 0.1, false, "soft low tap"}, 30, buttonTap},
}};

std::size_t samplesFor(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

AudioClip render(const Recipe& r) {
    AudioClip clip;
    clip.name = std::string(r.entry.name);
    clip.sampleRate = kSynthSampleRate;
    clip.loopable = r.entry.loop;
    const std::size_t n = samplesFor(r.entry.seconds);
    const std::size_t fade = r.entry.loop ? samplesFor(kLoopFade) : 0;
    clip.samples.assign(n + fade, 0.0f);
    Noise rng(r.seed);
    Ctx ctx{clip.samples, rng};
    r.render(ctx);
    // A loop renders past its end and folds that tail into its head: the last sample then
    // runs straight on into the first.
    for (std::size_t i = 0; i < fade; ++i) {
        float w = static_cast<float>(i) / static_cast<float>(fade);
        clip.samples[i] = clip.samples[i] * w + clip.samples[n + i] * (1.0f - w);
    }
    clip.samples.resize(n);
    float peak = 0;
    for (float s : clip.samples) peak = std::max(peak, std::abs(s));
    if (peak > 0) {
        const float g = 0.8f / peak;
        for (float& s : clip.samples) s *= g;
    }
    return clip;
}

// --- the tunes ----------------------------------------------------------------------------

// A note of a score: the MIDI pitch, where it starts and how long it lasts, in beats.
struct Note {
    int pitch;
    double beat, beats;
};
enum class Voice { Lead, Bass, Pad };
struct Part {
    Voice voice;
    float level;
    std::vector<Note> notes;
};
// Drum hits per beat: a string of one character per sixteenth, 'k' kick, 's' snare,
// 'h' hat, '.' rest; it repeats over the tune.
struct Tune {
    std::string_view name;
    double bpm;
    int beats;
    std::string_view drums;
    std::vector<Part> parts;
};

// Notes given as (pitch, length in beats) one after another from beat 0.
std::vector<Note> line(std::initializer_list<std::pair<int, double>> seq) {
    std::vector<Note> out;
    double at = 0;
    for (auto [pitch, beats] : seq) {
        if (pitch > 0) out.push_back({pitch, at, beats});
        at += beats;
    }
    return out;
}
// The same pattern of notes over each of `roots`, `every` beats apart.
std::vector<Note> over(std::initializer_list<int> roots, double every,
                       std::initializer_list<std::pair<int, double>> pattern) {
    std::vector<Note> out;
    double at = 0;
    for (int root : roots) {
        double t = at;
        for (auto [offset, beats] : pattern) {
            out.push_back({root + offset, t, beats});
            t += beats;
        }
        at += every;
    }
    return out;
}

// The music of the menu and of the missions, composed here as scores.
std::vector<Tune> tunes() {
    return {
        // The menu: a steady A-minor march, brass over a walking bass.
        {"menu_music",
         96,
         32,
         "k...h...s...h...",
         {{Voice::Bass, 0.5f,
           over({45, 41, 43, 40, 45, 41, 43, 40}, 4, {{0, 1}, {7, 1}, {12, 1}, {7, 1}})},
          {Voice::Pad, 0.22f, over({57, 53, 55, 52, 57, 53, 55, 52}, 4, {{0, 4}})},
          {Voice::Pad, 0.18f, over({60, 57, 59, 56, 60, 57, 59, 56}, 4, {{0, 4}})},
          {Voice::Lead, 0.34f,
           line({{69, 1.5}, {71, 0.5}, {72, 1}, {69, 1}, {65, 2}, {69, 1}, {72, 1},
                 {71, 1.5}, {69, 0.5}, {67, 1}, {71, 1}, {68, 3}, {0, 1},  {69, 1.5},
                 {71, 0.5}, {72, 1},   {76, 1}, {77, 2}, {76, 1}, {72, 1}, {74, 1},
                 {72, 1},   {71, 1},   {67, 1}, {69, 3}, {0, 1}})}}},
        // Driving and flying: brisk D major, bass on the eighths.
        {"drive_music",
         124,
         32,
         "k.h.s.h.k.h.s.hh",
         {{Voice::Bass, 0.5f,
           over(
               {38, 43, 45, 43, 38, 43, 45, 45}, 4,
               {{0, 0.5}, {0, 0.5}, {12, 0.5}, {0, 0.5}, {7, 0.5}, {0, 0.5}, {12, 0.5}, {7, 0.5}})},
          {Voice::Pad, 0.16f, over({62, 67, 69, 67, 62, 67, 69, 69}, 4, {{0, 2}, {4, 2}})},
          {Voice::Lead, 0.3f,
           line({{74, 0.5}, {76, 0.5}, {78, 1}, {81, 1}, {78, 1}, {79, 1},   {78, 0.5},
                 {76, 0.5}, {74, 2},   {76, 1}, {73, 1}, {71, 2}, {69, 2},   {74, 0.5},
                 {76, 0.5}, {78, 1},   {81, 1}, {83, 1}, {81, 1}, {79, 0.5}, {78, 0.5},
                 {76, 2},   {78, 1},   {76, 1}, {74, 1}, {73, 1}, {74, 2}})}}},
        // Combat: E minor at a run, stabs over a pumping bass.
        {"battle_music",
         140,
         32,
         "k.hsk.h.k.hsk.hs",
         {{Voice::Bass, 0.55f,
           over({40, 40, 48, 50, 40, 40, 47, 47}, 4,
                {{0, 0.5},
                 {0, 0.5},
                 {12, 0.5},
                 {0, 0.5},
                 {0, 0.5},
                 {10, 0.5},
                 {12, 0.5},
                 {7, 0.5}})},
          {Voice::Pad, 0.14f,
           over({64, 64, 60, 62, 64, 64, 59, 59}, 4, {{0, 0.75}, {0, 0.75}, {7, 2.5}})},
          {Voice::Lead, 0.3f,
           line({{76, 0.75}, {79, 0.75}, {83, 0.5}, {81, 1}, {79, 1}, {78, 2}, {76, 1},
                 {74, 1},    {72, 1.5},  {74, 0.5}, {76, 1}, {79, 1}, {78, 4}, {76, 0.75},
                 {79, 0.75}, {83, 0.5},  {86, 1},   {84, 1}, {83, 2}, {81, 1}, {79, 1},
                 {78, 1.5},  {79, 0.5},  {78, 1},   {74, 1}, {76, 4}})}}},
        // Flying: an airy F lydian, long notes soaring over a slow rocking bass.
        {"flight_music",
         108,
         32,
         "k...h...s...h.h.",
         {{Voice::Bass, 0.45f,
           over({41, 43, 45, 43, 41, 43, 40, 45}, 4, {{0, 1.5}, {7, 0.5}, {12, 1}, {7, 1}})},
          {Voice::Pad, 0.2f, over({65, 67, 69, 67, 65, 67, 64, 69}, 4, {{0, 4}})},
          {Voice::Pad, 0.16f, over({69, 71, 72, 71, 69, 71, 67, 72}, 4, {{0, 4}})},
          {Voice::Lead, 0.3f,
           line({{77, 2},
                 {79, 1},
                 {81, 1},
                 {83, 3},
                 {81, 1},
                 {79, 2},
                 {76, 2},
                 {77, 3},
                 {0, 1},
                 {72, 1},
                 {76, 1},
                 {79, 2},
                 {81, 2},
                 {83, 1},
                 {84, 1},
                 {83, 2},
                 {79, 2},
                 {81, 4}})}}},
        // At sea: a D-minor sea battle, a rolling bass under a shanty-like lead.
        {"sea_music",
         132,
         32,
         "k..hs..hk.khs.hh",
         {{Voice::Bass, 0.5f,
           over({38, 38, 36, 41, 38, 38, 43, 45}, 4,
                {{0, 0.75}, {7, 0.75}, {12, 0.5}, {0, 0.75}, {7, 0.75}, {10, 0.5}})},
          {Voice::Pad, 0.15f, over({62, 62, 60, 65, 62, 62, 67, 69}, 4, {{0, 4}})},
          {Voice::Lead, 0.3f,
           line({{74, 1},   {77, 0.5}, {76, 0.5}, {74, 1},   {69, 1},   {72, 1.5},
                 {74, 0.5}, {76, 2},   {77, 1},   {79, 1},   {81, 1.5}, {79, 0.5},
                 {77, 1},   {76, 1},   {74, 2},   {74, 1},   {77, 0.5}, {76, 0.5},
                 {74, 1},   {81, 1},   {79, 1.5}, {77, 0.5}, {76, 2},   {77, 1},
                 {76, 1},   {74, 1},   {72, 1},   {73, 2},   {74, 2}})}}},
    };
}

// Adds `f(t)` for t from 0 to `seconds` into the loop from `start`, wrapping round its end
// so that what rings past the end is heard at the start: the loop has no seam.
template <class F>
void addWrapped(std::vector<float>& out, double start, double seconds, F&& f) {
    const std::size_t n = out.size();
    const auto first = static_cast<std::size_t>(std::lround(start * kRate));
    const auto count = static_cast<std::size_t>(std::lround(seconds * kRate));
    for (std::size_t i = 0; i < count; ++i)
        out[(first + i) % n] += f(static_cast<double>(i) / kRate);
}

AudioClip renderTune(const Tune& tune, std::uint64_t seed) {
    AudioClip clip;
    clip.name = std::string(tune.name);
    clip.sampleRate = kSynthSampleRate;
    clip.loopable = true;
    const double beat = 60.0 / tune.bpm;
    clip.samples.assign(static_cast<std::size_t>(std::lround(tune.beats * beat * kRate)), 0.0f);
    for (const Part& part : tune.parts)
        for (const Note& note : part.notes) {
            const double hz = midiHz(note.pitch), len = note.beats * beat;
            Osc a, b;
            LowPass lp;
            const float level = part.level;
            switch (part.voice) {
                case Voice::Lead:  // a reedy brass: two saws a little apart, softened
                    addWrapped(clip.samples, note.beat * beat, len + 0.15, [&](double t) {
                        const float v = lp.run(0.5f * a.saw(hz) + 0.5f * b.saw(hz * 1.004), 2400);
                        return v * level * attackDecay(t, 0.02, 0.9) * gate(t, len + 0.15, 0.08);
                    });
                    break;
                case Voice::Bass:
                    addWrapped(clip.samples, note.beat * beat, len, [&](double t) {
                        return (a.triangle(hz) + 0.3f * b.sine(hz * 2)) * level *
                               attackDecay(t, 0.005, 0.5) * gate(t, len, 0.02);
                    });
                    break;
                case Voice::Pad:
                    addWrapped(clip.samples, note.beat * beat, len, [&](double t) {
                        return lp.run(a.saw(hz) + b.saw(hz * 0.997), 1200) * level *
                               gate(t, len, 0.15);
                    });
                    break;
            }
        }
    Noise rng(seed);
    const double sixteenth = beat / 4;
    const auto steps = static_cast<std::size_t>(tune.beats) * 4;
    for (std::size_t k = 0; k < steps && !tune.drums.empty(); ++k) {
        const char hit = tune.drums[k % tune.drums.size()];
        Osc o;
        HighPass hp;
        LowPass lp;
        const double at = static_cast<double>(k) * sixteenth;
        if (hit == 'k')
            addWrapped(clip.samples, at, 0.25, [&](double t) {
                return o.sine(45 + 90 * fastExp(-t * 30)) * 0.7f * decay(t, 0.09);
            });
        else if (hit == 's')
            addWrapped(clip.samples, at, 0.2, [&](double t) {
                const float n = rng.value() * 2 - 1;
                return (lp.run(n, 5000) * 0.35f + o.sine(190) * 0.15f) * decay(t, 0.05);
            });
        else if (hit == 'h')
            addWrapped(clip.samples, at, 0.06, [&](double t) {
                return hp.run(rng.value() * 2 - 1, 7000) * 0.12f * decay(t, 0.012);
            });
    }
    // Music sits under the effects: a quieter peak than theirs.
    float peak = 0;
    for (float v : clip.samples) peak = std::max(peak, std::abs(v));
    if (peak > 0)
        for (float& v : clip.samples) v *= 0.5f / peak;
    return clip;
}

}  // namespace

std::vector<ClipEntry> synthClipEntries() {
    std::vector<ClipEntry> out;
    for (const auto& r : kRecipes) out.push_back(r.entry);
    return out;
}

std::vector<AudioClip> synthesizeClips() {
    std::vector<AudioClip> out;
    out.reserve(kRecipes.size());
    for (const auto& r : kRecipes) out.push_back(render(r));
    return out;
}

AudioClip synthesizeClip(std::string_view name) {
    for (const auto& r : kRecipes)
        if (r.entry.name == name) return render(r);
    AudioClip none;
    none.name = std::string(name);
    return none;
}

std::vector<std::string_view> synthTuneNames() {
    std::vector<std::string_view> out;
    for (const auto& t : tunes()) out.push_back(t.name);
    return out;
}

std::vector<AudioClip> synthesizeTunes() {
    std::vector<AudioClip> out;
    std::uint64_t seed = 100;
    for (const auto& t : tunes()) out.push_back(renderTune(t, ++seed));
    return out;
}

void addSynthesizedClips(ClipLibrary& library) {
    for (auto& c : synthesizeClips()) library.add(std::move(c));
    for (auto& c : synthesizeTunes()) library.add(std::move(c));
}

}  // namespace plat
