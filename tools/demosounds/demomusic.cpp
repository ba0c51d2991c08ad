// Writes the demo music: one short tune for each place of the game, in 16-bit
// mono WAV files that loop without a seam (what still rings of a note at the
// end is laid over the beginning). Each tune has its own scale, tempo, melody
// and sound: the title's bright pluck ("demo_loop.wav", also the tutorial's
// and the walk's), the hub's calm one, one per stage, one per boss and the
// credits'.
// usage: kk_demomusic <Music folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

static const int kRate = 22050;

// A tune: 32 melody steps (degrees of the scale, -1 a rest) over 8 bass degrees, one per two
// beats, in a scale of semitones from A4.
struct Tune
{
    const char* file;
    double beat;         // seconds
    int root;            // the scale's first note, semitones from A4
    int scale[7];        // semitones above the root
    int melody[32];      // scale degrees, 7 and up an octave higher; -1 a rest
    int bass[8];         // scale degrees, two octaves down
    double decay;        // how fast a note dies: larger is shorter
    double harmonics[3]; // the weights of the second to fourth harmonics
};

static const Tune kTunes[] = {
    // The title: C major pentatonic, a bright pluck.
    {"demo_loop.wav",
     0.5,
     3,
     {0, 2, 4, 7, 9, 12, 14},
     {0, 2, 3, 2, 5, 3, 2, -1, 1, 2, 3, 5, 7, 5,  3,  -1,
      0, 2, 3, 5, 7, 8, 7, 5,  3, 2, 1, 2, 0, -1, -1, -1},
     {0, 3, 1, 4, 0, 3, 1, 0},
     5.0,
     {0.35, 0.15, 0.0}},
    // The hub: F major, slow and soft.
    {"hub.wav",
     0.6,
     -4,
     {0, 2, 4, 5, 7, 9, 11},
     {4, -1, 2, -1, 0, 1, 2, -1, 4, -1, 5, 4, 2, -1, -1, -1,
      7, -1, 5, -1, 4, 2, 0, -1, 1, 2,  4, 2, 0, -1, -1, -1},
     {0, 3, 5, 4, 0, 3, 4, 0},
     3.0,
     {0.2, 0.05, 0.0}},
    // The Workshop: G mixolydian, busy like a hammer.
    {"workshop.wav",
     0.4,
     -2,
     {0, 2, 4, 5, 7, 9, 10},
     {0, 0, 4, 0, 6, 4, 2, 4, 0, 0, 4, 0, 7, 6,  4, 2,
      3, 3, 5, 3, 6, 5, 3, 1, 0, 2, 4, 6, 7, -1, 0, -1},
     {0, 0, 3, 3, 4, 4, 6, 0},
     8.0,
     {0.6, 0.3, 0.2}},
    // The Garden: D major, a lilting tune.
    {"garden.wav",
     0.5,
     5,
     {0, 2, 4, 5, 7, 9, 11},
     {2, 4, 5, 4, 2, -1, 0, 2, 4, 5, 7, -1, 5, 4,  2,  -1,
      1, 2, 4, 2, 1, -1, 6, 0, 2, 1, 0, 6,  0, -1, -1, -1},
     {0, 4, 5, 3, 0, 4, 3, 0},
     4.0,
     {0.3, 0.1, 0.05}},
    // The Machines: A minor with a whole-tone edge, a tick-tock.
    {"machines.wav",
     0.45,
     0,
     {0, 2, 3, 5, 7, 8, 10},
     {0, -1, 7, -1, 0, -1, 6, -1, 0, -1, 5, -1, 4, 3,  2,  1,
      0, -1, 7, -1, 0, -1, 9, -1, 8, 7,  6, 5,  4, -1, -1, -1},
     {0, 0, 5, 5, 3, 3, 4, 4},
     9.0,
     {0.1, 0.5, 0.3}},
    // The Fungus Caves: E phrygian, slow and hollow.
    {"fungus.wav",
     0.65,
     7,
     {0, 1, 3, 5, 7, 8, 10},
     {0, -1, 1, -1, 0, -1, -1, -1, 4, -1, 5,  4,  1,  -1, -1, -1,
      0, -1, 1, 3,  4, -1, 3,  1,  0, -1, -1, -1, -1, -1, -1, -1},
     {0, 1, 0, 5, 0, 1, 6, 0},
     2.5,
     {0.0, 0.4, 0.0}},
    // The CatterShroom: B harmonic minor, driving.
    {"boss_catter.wav",
     0.35,
     2,
     {0, 2, 3, 5, 7, 8, 11},
     {0, 0, 2, 0, 3, 0, 4, 3, 0, 0, 2, 0, 6, 5, 4, 3,
      0, 0, 2, 0, 3, 0, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1},
     {0, 0, 5, 5, 3, 3, 4, 4},
     7.0,
     {0.5, 0.4, 0.3}},
    // CorrupKiv: C locrian, low and heavy.
    {"boss_corrupt.wav",
     0.4,
     -9,
     {0, 1, 3, 5, 6, 8, 10},
     {0, -1, 0, 1, 0, -1, 4, -1, 0, -1, 0, 1, 3, 4, 1,  -1,
      0, -1, 0, 1, 0, -1, 6, 5,  4, -1, 4, 3, 1, 0, -1, -1},
     {0, 0, 1, 1, 0, 0, 4, 1},
     6.0,
     {0.7, 0.5, 0.4}},
    // The credits: B flat major, warm and unhurried.
    {"credits.wav",
     0.55,
     1,
     {0, 2, 4, 5, 7, 9, 11},
     {0, 2, 4, 7, 6, 4, 5, -1, 3, 5,  7, 9,  8, 7,  4,  -1,
      5, 4, 3, 2, 1, 2, 3, 4,  0, -1, 4, -1, 7, -1, -1, -1},
     {0, 5, 3, 4, 0, 5, 3, 4},
     3.5,
     {0.25, 0.1, 0.05}},
};

static double Note(int semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

static int Degree(const Tune& t, int degree)
{
    return t.root + t.scale[degree % 7] + 12 * (degree / 7);
}

// A plucked tone: a few harmonics under a fast attack and an exponential decay. What rings past
// the loop's end is laid over its beginning, so the loop has no seam.
static void Pluck(std::vector<double>& out, const Tune& t, double start, double hz, double length,
                  double gain)
{
    size_t first = (size_t)(start * kRate);
    size_t count = (size_t)(length * kRate);
    for (size_t i = 0; i < count; ++i)
    {
        double s = (double)i / kRate;
        double env = std::min(1.0, s / 0.005) * std::exp(-s * t.decay / length);
        double v = std::sin(2 * M_PI * hz * s);
        for (int h = 0; h < 3; ++h) v += t.harmonics[h] * std::sin(2 * M_PI * hz * (h + 2) * s);
        out[(first + i) % out.size()] += gain * env * v;
    }
}

static void Put(FILE* f, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) fputc((int)((v >> (8 * i)) & 0xFF), f);
}

static bool WriteTune(const std::string& path, const Tune& t)
{
    // 16 beats.
    std::vector<double> mix((size_t)(kRate * t.beat * 16), 0.0);
    const double note = std::min(0.45, t.beat * 0.9);
    for (int i = 0; i < 32; ++i)
        if (t.melody[i] >= 0)
            Pluck(mix, t, i * t.beat / 2, Note(Degree(t, t.melody[i])), note, 0.22);
    for (int i = 0; i < 16; ++i)
        Pluck(mix, t, i * t.beat, Note(Degree(t, t.bass[i / 2]) - 24 + 12 * (i % 2)), note, 0.28);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
    {
        perror(path.c_str());
        return false;
    }
    uint32_t bytes = (uint32_t)(mix.size() * 2);
    fputs("RIFF", f);
    Put(f, 36 + bytes, 4);
    fputs("WAVEfmt ", f);
    Put(f, 16, 4);
    Put(f, 1, 2);
    Put(f, 1, 2);
    Put(f, kRate, 4);
    Put(f, kRate * 2, 4);
    Put(f, 2, 2);
    Put(f, 16, 2);
    fputs("data", f);
    Put(f, bytes, 4);
    for (double v : mix)
    {
        double c = std::max(-1.0, std::min(1.0, v));
        Put(f, (uint32_t)(uint16_t)(int16_t)std::lround(c * 30000.0), 2);
    }
    return fclose(f) == 0;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: kk_demomusic <Music folder>\n");
        return 2;
    }
    for (const Tune& t : kTunes)
        if (!WriteTune(std::string(argv[1]) + "/" + t.file, t)) return 1;
    return 0;
}
