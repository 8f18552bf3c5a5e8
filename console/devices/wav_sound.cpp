// WAV output. The header is written at once and its sizes are brought up to date after every
// write, so a program that is killed still leaves a file that players and tests can read.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "console/devices/sound_outputs.hpp"
#include "console/devices/synth.hpp"

namespace console {

namespace {

void putLe16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void putLe32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class WavSound : public SoundOutput {
public:
    explicit WavSound(std::FILE* file) : file_(file) {
        std::uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                                   ' ', 0,   0,   0,   0, 0, 0,   0,   0,   0,   0,   0,   0,   0,   0,
                                   0,   0,   0,   0,   0, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
        putLe32(header + 4, 36);
        putLe32(header + 16, 16);  // fmt chunk size
        putLe16(header + 20, 1);   // PCM
        putLe16(header + 22, 1);   // mono
        putLe32(header + 24, SampleRateHz);
        putLe32(header + 28, SampleRateHz * 2);  // bytes per second
        putLe16(header + 32, 2);                 // bytes per frame
        putLe16(header + 34, 16);                // bits per sample
        std::fwrite(header, 1, sizeof header, file_);
        std::fflush(file_);
    }
    ~WavSound() override { std::fclose(file_); }
    WavSound(const WavSound&) = delete;
    WavSound& operator=(const WavSound&) = delete;

    void queue(const std::vector<Note>& notes) override { append(renderNotes(notes)); }
    double pendingMs() override { return 0; }
    // The file stands for a device, so the beep goes into it too.
    bool beep() override {
        append(renderNotes({{800, 250, 0}}));
        return true;
    }

private:
    void append(const std::vector<std::int16_t>& samples) {
        if (samples.empty()) return;
        std::vector<std::uint8_t> bytes(samples.size() * 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            putLe16(bytes.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
        std::fseek(file_, 0, SEEK_END);
        dataBytes_ += std::fwrite(bytes.data(), 1, bytes.size(), file_);
        std::uint8_t size[4];
        putLe32(size, static_cast<std::uint32_t>(36 + dataBytes_));
        std::fseek(file_, 4, SEEK_SET);
        std::fwrite(size, 1, 4, file_);
        putLe32(size, static_cast<std::uint32_t>(dataBytes_));
        std::fseek(file_, 40, SEEK_SET);
        std::fwrite(size, 1, 4, file_);
        std::fflush(file_);
    }

    std::FILE* file_;
    std::uint64_t dataBytes_ = 0;
};

}  // namespace

std::unique_ptr<SoundOutput> openWavSound(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return nullptr;
    return std::make_unique<WavSound>(file);
}

}  // namespace console
