// Writes the demo music: an eight-second tune in 16-bit mono WAV that loops
// without a seam (every note has died away before the end).
// usage: kk_demomusic <output.wav>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

static const int kRate = 22050;
static const double kBeat = 0.5; // seconds (120 beats a minute)
static const int kBeats = 16;

static double Note(int semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A plucked tone: a few harmonics under a fast attack and an exponential decay.
static void Pluck(std::vector<double>& out, double start, double hz, double length, double gain)
{
    size_t first = (size_t)(start * kRate);
    size_t count = (size_t)(length * kRate);
    for (size_t i = 0; i < count && first + i < out.size(); ++i)
    {
        double t = (double)i / kRate;
        double env = std::min(1.0, t / 0.005) * std::exp(-t * 5.0 / length);
        double v = std::sin(2 * M_PI * hz * t) + 0.35 * std::sin(4 * M_PI * hz * t) +
                   0.15 * std::sin(6 * M_PI * hz * t);
        out[first + i] += gain * env * v;
    }
}

static void Put(FILE* f, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) fputc((int)((v >> (8 * i)) & 0xFF), f);
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: kk_demomusic <output.wav>\n");
        return 2;
    }
    std::vector<double> mix((size_t)(kRate * kBeat * kBeats), 0.0);
    // C major pentatonic, in semitones from A4; -99 is a rest.
    const int melody[32] = {3, 7, 10, 7,  12, 10, 7,  -99, 5,  7, 10, 12, 15, 12,  10,  -99,
                            3, 7, 10, 12, 15, 17, 15, 12,  10, 7, 5,  7,  3,  -99, -99, -99};
    for (int i = 0; i < 32; ++i)
        if (melody[i] > -99) Pluck(mix, i * kBeat / 2, Note(melody[i]), 0.45, 0.22);
    const int bass[8] = {-21, -21, -16, -16, -19, -19, -14, -21}; // C, F, D, G under the tune
    for (int i = 0; i < kBeats; ++i)
        Pluck(mix, i * kBeat, Note(bass[i / 2] - 12 + 12 * (i % 2)), 0.4, 0.28);
    FILE* f = fopen(argv[1], "wb");
    if (!f)
    {
        perror(argv[1]);
        return 1;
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
    return fclose(f) == 0 ? 0 : 1;
}
