#include "media/SoundMixer.h"

#include "media/Clock.h"
#include "media/MediaEvents.h"
#include "media/OutputPacer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define TAVREL_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVREL_LEAK_CHECKS 1
#endif
#endif
#if defined(TAVREL_LEAK_CHECKS)
#include <sanitizer/lsan_interface.h>
#endif

namespace media {

namespace {

// The mixer's external-player music keeps a copy of the command it never
// frees when the music is freed. That block is the library's, lost once per
// external tune; the leak checker is told to look away for that one call so
// that a leak of ours still fails the sanitizer run.
struct LibraryLeakAllowed {
#if defined(TAVREL_LEAK_CHECKS)
    LibraryLeakAllowed() { __lsan_disable(); }
    ~LibraryLeakAllowed() { __lsan_enable(); }
#endif
};

// The mixer's finished callbacks carry no context, so the tags of what
// each channel and the music slot hold live here. Written by the main
// thread while the audio lock is held (or after the halt that could have
// fired the callback), read by the callbacks.
std::atomic<uint32_t> channel_tags[SoundMixer::CHANNELS];
std::atomic<uint32_t> music_tag{0};
// Tags only grow, across mixers too, so a stale end never matches.
std::atomic<uint32_t> next_tag{0};

uint32_t newTag() { return ++next_tag; }

// A sound that ends by itself (played once) is something the engine may
// wait for, and its end comes from the audio thread in real time: while
// one plays, a virtual test clock must let real time pass. Each such sound
// counts once, from just before it starts until its end has been posted.
std::atomic<bool> channel_counted[SoundMixer::CHANNELS];
std::atomic<bool> music_counted{false};

void countRealTimeSound(std::atomic<bool>& counted)
{
    if (!counted.exchange(true)) addRealTimeSource();
}

void uncountRealTimeSound(std::atomic<bool>& counted)
{
    if (counted.exchange(false)) removeRealTimeSource();
}

// Posted only for pieces whose end the engine asked to hear about.
void musicFinished()
{
    pushUserEvent(STREAM_END_EVENT, 0, music_tag.load());
    uncountRealTimeSound(music_counted);
}

Mix_Chunk* chunkOf(void* p) { return static_cast<Mix_Chunk*>(p); }
Mix_Music* musicOf(void* p) { return static_cast<Mix_Music*>(p); }

bool validChannel(int channel) { return channel >= 0 && channel < SoundMixer::CHANNELS; }

bool fileExists(const char* path)
{
    struct stat info {};
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// What runs after each mix, on the audio thread: a test's observer, then
// the pacing of a device that has nowhere to play. Changed only through
// setPostMix.
struct PostMix {
    OutputObserver observer = nullptr;
    void* user = nullptr;
    OutputPacer* pacer = nullptr;
};
PostMix post_mix;

void postMix(void* arg, Uint8* stream, int length)
{
    auto* slot = static_cast<PostMix*>(arg);
    if (slot->observer) slot->observer(slot->user, stream, length);
    if (slot->pacer) std::this_thread::sleep_for(slot->pacer->mixed(length, OutputPacer::Clock::now()));
}

// The mixer sets its post-mix hook under the audio lock, so once the hook
// is cleared no mix is using the slot and it may change.
void setPostMix(const PostMix& wanted)
{
    Mix_SetPostMix(nullptr, nullptr);
    post_mix = wanted;
    if (post_mix.observer || post_mix.pacer) Mix_SetPostMix(postMix, &post_mix);
}

}  // namespace

void SoundMixer::channelFinished(int channel)
{
    uint32_t tag = validChannel(channel) ? channel_tags[channel].load() : 0;
    pushUserEvent(CHANNEL_END_EVENT, channel, tag);
    if (validChannel(channel)) uncountRealTimeSound(channel_counted[channel]);
}

SoundMixer::~SoundMixer()
{
    hookMusic(nullptr, nullptr);
    stopMusic();
    for (int channel = 0; channel < CHANNELS; ++channel) freeChannel(channel);
}

bool SoundMixer::loadSample(int channel, const unsigned char* data, size_t length)
{
    if (!validChannel(channel) || !data || length == 0 || length > size_t(INT32_MAX)) return false;
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(length));
    if (!source) return false;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1);
    if (!chunk) return false;
    freeChannel(channel);
    chunks_[channel] = chunk;
    // After the halt: an end posted from here on is the new sample's.
    channel_tags[channel].store(newTag());
    return true;
}

void SoundMixer::playChannel(int channel, bool loop)
{
    if (!validChannel(channel) || !chunks_[channel]) return;
    // The halt ends (and uncounts) what played before, so the count below
    // belongs to the new sound alone.
    Mix_HaltChannel(channel);
    if (!loop) countRealTimeSound(channel_counted[channel]);
    if (Mix_PlayChannel(channel, chunkOf(chunks_[channel]), loop ? -1 : 0) < 0)
        uncountRealTimeSound(channel_counted[channel]);
}

void SoundMixer::freeChannel(int channel)
{
    if (!validChannel(channel) || !chunks_[channel]) return;
    // The halt posts the end of the old sample, with the old tag.
    Mix_HaltChannel(channel);
    Mix_FreeChunk(chunkOf(chunks_[channel]));
    chunks_[channel] = nullptr;
    channel_tags[channel].store(newTag());
}

bool SoundMixer::hasSample(int channel) const { return validChannel(channel) && chunks_[channel]; }

bool SoundMixer::isChannelPlaying(int channel) const
{
    return hasSample(channel) && Mix_Playing(channel) != 0;
}

void SoundMixer::setChannelVolume(int channel, int mixer_volume)
{
    if (validChannel(channel)) Mix_Volume(channel, mixer_volume);
}

int SoundMixer::channelVolume(int channel) const { return validChannel(channel) ? Mix_Volume(channel, -1) : 0; }

bool SoundMixer::channelEnded(int channel, uint32_t tag)
{
    if (!hasSample(channel) || channel_tags[channel].load() != tag) return false;
    freeChannel(channel);
    return true;
}

bool SoundMixer::playMusic(std::shared_ptr<const Bytes> bytes, bool loop, int mixer_volume, bool report_end)
{
    stopMusic();
    if (!bytes || bytes->empty() || bytes->size() > size_t(INT32_MAX)) return false;
    SDL_RWops* source = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (!source) return false;
    Mix_Music* music = Mix_LoadMUS_RW(source, 1);
    if (!music) return false;
    music_ = music;
    music_bytes_ = std::move(bytes);
    music_tag_ = report_end ? newTag() : 0;
    music_tag.store(music_tag_);
    Mix_HookMusicFinished(musicFinished);
    Mix_VolumeMusic(mixer_volume);
    if (report_end && !loop) countRealTimeSound(music_counted);
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        stopMusic();
        return false;
    }
    return true;
}

bool SoundMixer::playMusicFile(const CBString& path, const CBString& command, bool loop, int mixer_volume)
{
    stopMusic();
    Mix_SetMusicCMD(command.empty() ? nullptr : command.c_str());
    Mix_Music* music = nullptr;
    {
        [[maybe_unused]] LibraryLeakAllowed allowed;
        music = Mix_LoadMUS(path.c_str());
    }
    Mix_SetMusicCMD(nullptr);
    if (!music) return false;
    music_ = music;
    music_tag_ = 0;
    music_tag.store(0);
    Mix_VolumeMusic(mixer_volume);
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        stopMusic();
        return false;
    }
    return true;
}

void SoundMixer::stopMusic()
{
    if (!music_) return;
    // Whatever the halt posts is stale from here on.
    music_tag.store(0);
    Mix_HookMusicFinished(nullptr);
    Mix_HaltMusic();
    uncountRealTimeSound(music_counted);
    Mix_FreeMusic(musicOf(music_));
    music_ = nullptr;
    music_tag_ = 0;
    // Only now, with the decoder gone, may its bytes go.
    music_bytes_.reset();
}

bool SoundMixer::musicPlaying() const { return music_ && Mix_PlayingMusic() != 0; }

void SoundMixer::setMusicVolume(int mixer_volume) { Mix_VolumeMusic(mixer_volume); }

bool SoundMixer::isCurrentMusic(uint32_t tag) const { return music_ && tag != 0 && tag == music_tag_; }

void SoundMixer::hookMusic(MusicHook hook, void* user)
{
    if (!hook && !hooked_) return;
    // The mixer swaps the hook under the audio lock, so the old one has
    // returned by the time this does.
    Mix_HookMusic(hook, user);
    hooked_ = hook != nullptr;
}

CBString setupSoundFont()
{
    const char* chosen = std::getenv("SDL_SOUNDFONTS");
    if (chosen && *chosen && fileExists(chosen)) return chosen;
    static const char* const candidates[] = {
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    };
    for (const char* path : candidates) {
        if (fileExists(path)) {
            Mix_SetSoundFonts(path);
            return path;
        }
    }
    return CBString();
}

bool isSoundPlaying()
{
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return false;
    return Mix_Playing(-1) > 0 || Mix_PlayingMusic() != 0;
}

void observeOutput(OutputObserver observer, void* user)
{
    PostMix wanted = post_mix;
    wanted.observer = observer;
    wanted.user = user;
    setPostMix(wanted);
}

void paceOutput(OutputPacer* pacer)
{
    PostMix wanted = post_mix;
    wanted.pacer = pacer;
    setPostMix(wanted);
}

}  // namespace media
