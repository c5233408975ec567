// Writes the app's own sounds as WAV files: the duck's "cuack" and the short fanfare played
// once after connecting. Run at build time; the build turns them into MP3.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Samples per second; the lengths below are fractions of it.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

void put16(std::FILE *f, uint16_t v)
{
    // Low byte first, as WAV requires, whatever the machine's own order: 22050 (0x5622) is written
    // as 22 56.
    std::fputc(v & 0xff, f);
    std::fputc(v >> 8, f);
}

void put32(std::FILE *f, uint32_t v)
{
    put16(f, uint16_t(v & 0xffff));
    put16(f, uint16_t(v >> 16));
}

bool writeWav(const std::string &path, const std::vector<int16_t> &samples)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // Two bytes per sample, one channel.
    const uint32_t bytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);
    put16(f, 1);
    put32(f, kRate);
    // Bytes per second, 44100; it must change together with the rate, the channel count and the
    // sample width.
    put32(f, kRate * 2);
    put16(f, 2);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, bytes);
    for (int16_t s : samples)
        put16(f, uint16_t(s));
    // fclose writes out what is still buffered, so a full disk may show only here.
    return std::fclose(f) == 0;
}

// Two nasal bursts with a falling pitch.
std::vector<int16_t> cuack()
{
    std::vector<int16_t> out;
    double phase = 0;
    for (int burst = 0; burst < 2; ++burst) {
        // 3087 samples, 0.14 s.
        const int n = kRate * 14 / 100;
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / n;
            // The phase counts cycles and is summed sample by sample, so the fall from 520 to 300
            // Hz leaves no jumps in the wave.
            phase += (520 - 220 * t) / kRate;
            const double saw = 2 * (phase - std::floor(phase)) - 1;
            // The half sine starts and ends each burst near silence, which avoids clicks.
            out.push_back(int16_t(saw * std::sin(kPi * t) * 9000));
        }
        out.insert(out.end(), kRate / 20, 0);
    }
    return out;
}

// A rising arpeggio that ends on a held chord, about three seconds.
std::vector<int16_t> fanfare()
{
    const double notes[] = {261.63, 329.63, 392.00, 523.25, 659.25, 783.99};
    std::vector<int16_t> out;
    for (double f : notes) {
        // 0.3 s for each of six notes, 1.8 s together.
        const int n = kRate * 30 / 100;
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            const double env = std::exp(-t * 4);
            // Peaks stay below 1.3 * 8000 = 10400, inside int16_t.
            out.push_back(int16_t((std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t)) *
                                  env * 8000));
        }
    }
    const int n = kRate * 12 / 10;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double env = std::exp(-t * 2.5);
        const double v = std::sin(2 * kPi * 523.25 * t) + std::sin(2 * kPi * 659.25 * t) +
                         std::sin(2 * kPi * 783.99 * t);
        // Three sines reach at most 3 * 5000 = 15000, so the sum cannot overflow a sample.
        out.push_back(int16_t(v * env * 5000));
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The directory must exist already; if the first file fails, the second is not tried.
    return writeWav(dir + "/cuack.wav", cuack()) &&
                   writeWav(dir + "/ave_fenix_intro.wav", fanfare())
               ? 0
               : 1;
}
