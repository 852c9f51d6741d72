#include "platform/display/speaker.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Speaker {
    bool Enabled = false;
    bool Tried = false;  // opening the device failed once: stay silent
    SDL_AudioDeviceID Device = 0;
    int SampleRate = 44100;
    std::atomic<int> Hz{0};
    double Phase = 0.0;  // touched only by the audio thread
    int Requested = 0;
    std::atomic<int> BeepSamples{0};  // samples of the refusal beep still to play
    Uint32 SilentSince = 0;           // SDL ticks when the open device last fell silent
};

// An open device keeps SDL's audio thread waking for every buffer, silence or not: after this
// long without a tone it is closed, and the next tone opens it again.
constexpr Uint32 SpeakerRestMs = 2000;

void CloseDevice(Speaker& s) {
    if (!s.Device) return;
    SDL_CloseAudioDevice(s.Device);
    s.Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Speaker& State() {
    static Speaker speaker;
    return speaker;
}

constexpr Sint16 Amplitude = 2400;  // a quiet beep
constexpr int BeepHz = 680, BeepMs = 60;

void Fill(void* user, Uint8* stream, int length) {
    Speaker& s = *static_cast<Speaker*>(user);
    Sint16* samples = reinterpret_cast<Sint16*>(stream);
    const int count = length / static_cast<int>(sizeof(Sint16));
    int hz = s.Hz.load();
    if (const int beep = s.BeepSamples.load(); beep > 0) {
        hz = BeepHz;
        s.BeepSamples = beep > count ? beep - count : 0;
    }
    if (hz <= 0) {
        for (int i = 0; i < count; ++i) samples[i] = 0;
        s.Phase = 0.0;
        return;
    }
    const double step = static_cast<double>(hz) / s.SampleRate;
    for (int i = 0; i < count; ++i) {
        samples[i] = s.Phase < 0.5 ? Amplitude : static_cast<Sint16>(-Amplitude);
        s.Phase += step;
        if (s.Phase >= 1.0) s.Phase -= static_cast<int>(s.Phase);
    }
}

// Whether this machine can have a sound device at all: a sound server's socket, or a sound card's
// device files. Without either there is nothing to open, and trying only makes the sound
// libraries complain on standard error.
bool SoundPossible() {
    if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && *driver) return true;  // asked for
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (std::filesystem::exists(std::filesystem::path(runtime) / socket, ec)) return true;
    }
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
        if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
    return false;
}

// Standard error sent to /dev/null while the sound libraries look for a device: what they print
// about missing devices is no business of the user's terminal.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

bool OpenDevice(Speaker& s) {
    if (s.Device) return true;
    if (s.Tried) return false;
    s.Tried = true;
    if (!SoundPossible()) return false;
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = Fill;
    want.userdata = &s;
    SDL_AudioSpec have{};
    s.Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!s.Device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    s.SampleRate = have.freq > 0 ? have.freq : 44100;
    SDL_PauseAudioDevice(s.Device, 0);
    return true;
}

}  // namespace

void SpeakerStart(bool enabled) {
    Speaker& s = State();
    s.Enabled = enabled;
    s.Tried = false;
    s.Requested = 0;
    s.Hz = 0;
}

void SpeakerStop() {
    Speaker& s = State();
    s.Hz = 0;
    s.Requested = 0;
    CloseDevice(s);
    s.Enabled = false;
}

void SpeakerTone(int hz) {
    Speaker& s = State();
    if (hz < 0) hz = 0;
    s.Requested = hz;
    // Tones above what the sample rate can carry are as good as silence.
    if (hz > 20000) hz = 0;
    if (!s.Enabled) return;
    if (hz > 0 && !OpenDevice(s)) return;
    if (hz == 0 && s.Hz.load() != 0) s.SilentSince = SDL_GetTicks();
    s.Hz = hz;
}

void SpeakerRest() {
    Speaker& s = State();
    if (!s.Device || s.Hz.load() != 0 || s.BeepSamples.load() > 0 || SDL_GetTicks() - s.SilentSince < SpeakerRestMs)
        return;
    CloseDevice(s);
    s.Tried = false;  // opened again by the next tone
}

bool SpeakerDeviceOpen() { return State().Device != 0; }

int SpeakerCurrentHz() { return State().Requested; }

void SpeakerBeep() {
    Speaker& s = State();
    if (!s.Enabled || !OpenDevice(s)) return;
    s.BeepSamples = s.SampleRate * BeepMs / 1000;
    s.SilentSince = SDL_GetTicks();  // the rest is counted from the end of the beep's moment
}
