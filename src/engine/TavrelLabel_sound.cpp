// Playing and stopping sounds: the one entry playSound that routes a file
// by its bytes, music and its fade-out, the CD-track substitutes, and the
// sound events the audio and timer threads post.

#include "engine/TavrelLabel.h"
#include "archive/GameFiles.h"
#include "media/MediaSystem.h"
#include "media/MediaTimer.h"
#include "media/SoundMixer.h"
#include "platform/FileSystem.h"
#include "sound/SoundFormat.h"

#include <cstdio>
#include <string>

using namespace sound;

namespace {

// Fade steps come every 20 ms, about 50 ticks a second.
constexpr uint32_t FADE_TICK_MS = 20;

// Runs on the timer thread: posts a tick and stays armed.
uint32_t fadeOutCallback(uint32_t interval, void*)
{
    // The tick is handled on the main thread by flushEventSub, which calls fadeOutTick.
    media::pushUserEvent(media::FADEOUT_TICK_EVENT);
    return interval;
}

}  // namespace

// Replaces any earlier mixer. A missing sound font only produces a warning.
void TavrelLabel::startSoundMixer()
{
    sound.mixer = std::make_unique<media::SoundMixer>();
    if (media::setupSoundFont().empty())
        std::fprintf(stderr, "No sound font found: MIDI music will be silent.\n");
}

// Returns SND_NONE when audio is off, the file is missing, or a skip silences it. Returns
// SND_OTHER when the bytes cannot be read or played. Otherwise it returns the format of the route
// taken, which playCDAudio compares with the format it asked for.
int TavrelLabel::playSound(const CBString& name, int formats, bool loop, int channel)
{
    if (!audio_open_flag || !sound.mixer) return SND_NONE;
    BaseReader* reader = script_h.cBR.get();
    // A name that leaves the game's folders is never looked up.
    const size_t length = reader && staysInsideGameFolders(name) ? reader->getFileLength(name) : 0;
    if (length == 0) {
        errorAndCont(name + " not found");
        return SND_NONE;
    }
    // Skipping silences effects and voices, but never the music channel.
    if (!settings.mode_wave_demo && (waits.skip_mode || waits.ctrl_keys != 0) && (formats & (SND_WAVE | SND_OGG)) && channel <= CH_UNUSED)
        return SND_NONE;

    std::shared_ptr<const SoundBytes> bytes;
    // Stream formats first look in the music cache by name and length, so a looping piece is not
    // read from the archive again.
    if (formats & (SND_OGG_STREAM | SND_MP3)) bytes = sound.music_cache.find(name, length);
    const bool cached = bytes != nullptr;
    if (!cached) {
        GameFileRead file = GameFiles(&archive_path, reader).readMember(name, GameFileKind::SOUND);
        if (!file.ok()) {
            std::fprintf(stderr, " *** can't load file [%s]: %s ***\n", name.c_str(), file.reason());
            return SND_OTHER;
        }
        // Shared ownership lets a streaming player keep the bytes after this call returns.
        bytes = std::make_shared<const SoundBytes>(std::move(file.bytes));
    }

    // The route depends on the requested formats and on what the bytes themselves are, not on the
    // file name.
    const SoundRoute route = chooseRoute(formats, detectSoundKind(bytes->data(), bytes->size()));
    bool played = false;
    switch (route) {
    case SoundRoute::OGG_SAMPLE:
    case SoundRoute::WAVE_SAMPLE:
        played = playWave(*bytes, formats, loop, channel);
        break;
    case SoundRoute::OGG_STREAM:
    case SoundRoute::MP3_STREAM:
        played = playStream(name, bytes, loop, route == SoundRoute::MP3_STREAM);
        break;
    case SoundRoute::MIDI_MUSIC:
        played = playMIDI(*bytes, loop);
        break;
    case SoundRoute::NONE:
        break;
    }
    if (!played) {
        // If cached bytes fail to play, they are dropped so the next attempt reads the file again.
        if (cached) sound.music_cache.clear();
        return SND_OTHER;
    }
    return routeFormat(route);
}

int TavrelLabel::channelMixerVolume(int channel) const
{
    switch (volumeRoleOf(channel)) {
    case VolumeRole::VOICE: return mixerVolume(sound.voice_volume);
    case VolumeRole::MUSIC: return mixerVolume(sound.music_volume);
    case VolumeRole::EFFECT: break;
    }
    return mixerVolume(sound.effect_volume);
}

// With SND_PRELOAD the sample is only loaded and given its volume; it does not start playing.
bool TavrelLabel::playWave(const SoundBytes& bytes, int formats, bool loop, int channel)
{
    if (!sound.mixer->loadSample(channel, bytes.data(), bytes.size())) return false;
    sound.mixer->setChannelVolume(channel, channelMixerVolume(channel));
    if (!(formats & SND_PRELOAD)) sound.mixer->playChannel(channel, loop);
    return true;
}

// An external player is tried first when one is configured. Any failure there falls through to the
// mixer's own player. On success either way, the bytes are held in the music cache under this
// name.
bool TavrelLabel::playStream(const CBString& name, std::shared_ptr<const SoundBytes> bytes, bool loop, bool mpeg)
{
    // An external player named by the environment plays MPEG audio from a
    // file in the save folder.
    if (mpeg && !options.player_cmd.empty()) {
        const CBString path = options.save_path + "tmp.mus";
        if (!platform::writeFileAtomically(path, std::string(bytes->begin(), bytes->end()))) {
            std::fprintf(stderr, "can't open temporary music file %s\n", "tmp.mus");
        } else if (sound.mixer->playMusicFile(path, options.player_cmd, loop, mixerVolume(sound.music_volume))) {
            sound.music_cache.hold(name, std::move(bytes));
            return true;
        } else {
            std::fprintf(stderr, "can't load Music file %s\n", path.c_str());
        }
    }
    if (!sound.mixer->playMusic(bytes, loop, mixerVolume(sound.music_volume), true)) return false;
    sound.music_cache.hold(name, std::move(bytes));
    return true;
}

bool TavrelLabel::playMIDI(const SoundBytes& bytes, bool loop)
{
    bool played = false;
    if (!options.music_cmd.empty()) {
        // An external MIDI player reads a file; the mixer's own player
        // reads the bytes from memory.
        const CBString path = options.save_path + "tmp.mid";
        if (!platform::writeFileAtomically(path, std::string(bytes.begin(), bytes.end())))
            std::fprintf(stderr, "can't open temporary MIDI file %s\n", "tmp.mid");
        else
            played = sound.mixer->playMusicFile(path, options.music_cmd, loop, mixerVolume(sound.music_volume));
    } else {
        played = sound.mixer->playMusic(std::make_shared<const SoundBytes>(bytes), loop,
                                        mixerVolume(sound.music_volume), false);
    }
    // -2 marks MIDI as playing, apart from the -1 that stopBGM(false) sets.
    if (played) sound.cd_track = -2;
    return played;
}

// With continue_flag set, the names, looping flags and cache survive so the same piece can be
// started again. The end-of-stream handler relies on this.
void TavrelLabel::stopBGM(bool continue_flag)
{
    if (sound.mixer) {
        sound.mixer->stopMusic();
        sound.mixer->freeChannel(CH_MUSIC);
    }
    if (!continue_flag) {
        sound.music_name.clear();
        sound.music_looping = false;
        sound.music_cache.clear();
        sound.midi_name.clear();
        sound.midi_looping = false;
        sound.cd_track = -1;
    }
}

void TavrelLabel::stopAllDWAVE()
{
    if (!sound.mixer) return;
    // Frees channels 0 up to, but not including, DWAVE_CHANNELS.
    for (int channel = 0; channel < DWAVE_CHANNELS; ++channel) sound.mixer->freeChannel(channel);
}

void TavrelLabel::stopFadeOut()
{
    media::removeTimer(sound.fade_timer_id);
    sound.fade_timer_id = 0;
    sound.fading = false;
}

void TavrelLabel::stopAllSound()
{
    // The fade is stopped first, so no tick later acts on a stopped piece.
    stopFadeOut();
    stopBGM(false);
    if (sound.mixer)
        for (int channel = 0; channel < MIXER_CHANNELS; ++channel) sound.mixer->freeChannel(channel);
}

void TavrelLabel::resetSound()
{
    stopAllSound();
    sound.reset();
}

// The substitutes are tried in order: MP3, OGG stream, then WAV. Playback stops at the first file
// whose playSound result equals the format asked for. A file that is present but fails to play
// moves on to the next one.
void TavrelLabel::playCDAudio()
{
    // No drive is read: files stand in for the tracks, the first one
    // present is played. Only when none is there is the track reported.
    struct Substitute {
        CdSubstitute kind;
        int format;
        int channel;
    };
    static const Substitute substitutes[] = {
        {CdSubstitute::MP3, SND_MP3, CH_VOICE},
        {CdSubstitute::OGG, SND_OGG_STREAM, CH_VOICE},
        {CdSubstitute::WAV, SND_WAVE, CH_MUSIC},
    };
    if (!audio_open_flag || !sound.mixer) return;
    BaseReader* reader = script_h.cBR.get();
    bool any_present = false;
    for (const Substitute& substitute : substitutes) {
        const CBString name = cdTrackFileName(sound.cd_track, substitute.kind);
        if (!reader || reader->getFileLength(name) == 0) continue;
        any_present = true;
        if (playSound(name, substitute.format, sound.cd_looping, substitute.channel) == substitute.format) return;
    }
    // Only the MP3 name is reported, even though every substitute was missing.
    if (!any_present) errorAndCont(cdTrackFileName(sound.cd_track, CdSubstitute::MP3) + " not found");
}

void TavrelLabel::playVoiceOnce(const CBString& name)
{
    // An empty name plays nothing and reports nothing.
    if (!name.empty()) playSound(name, SND_WAVE | SND_OGG, false, CH_WAVE);
}

void TavrelLabel::playClickVoice()
{
    // Other text wait states play no click voice.
    if (waits.text_wait_state == 1) playVoiceOnce(sound.click_voices[0]);
    else if (waits.text_wait_state == 2) playVoiceOnce(sound.click_voices[1]);
}

bool TavrelLabel::voiceLoaded() const { return sound.mixer && sound.mixer->hasSample(CH_VOICE); }

bool TavrelLabel::playingMusic() const
{
    return sound.mixer && (sound.mixer->musicPlaying() || sound.mixer->isChannelPlaying(CH_MUSIC));
}

// Applies a volume to both streamed music and the music-channel sample without changing the stored
// music_volume. The fade relies on this.
void TavrelLabel::setCurMusicVolume(int volume)
{
    if (!sound.mixer) return;
    const int mixer_volume = mixerVolume(volume);
    if (sound.mixer->musicLoaded()) sound.mixer->setMusicVolume(mixer_volume);
    if (sound.mixer->hasSample(CH_MUSIC)) sound.mixer->setChannelVolume(CH_MUSIC, mixer_volume);
}

void TavrelLabel::setMusicVolume(int volume)
{
    sound.music_volume = clampVolume(volume);
    setCurMusicVolume(sound.music_volume);
}

void TavrelLabel::setVoiceVolume(int volume)
{
    sound.voice_volume = clampVolume(volume);
    sound.channel_volume[CH_VOICE] = sound.voice_volume;
    if (sound.mixer && sound.mixer->hasSample(CH_VOICE))
        sound.mixer->setChannelVolume(CH_VOICE, mixerVolume(sound.voice_volume));
}

void TavrelLabel::setEffectVolume(int volume)
{
    sound.effect_volume = clampVolume(volume);
    const int mixer_volume = mixerVolume(sound.effect_volume);
    // Starts at channel 1, so channel 0 keeps its own volume.
    for (int channel = 1; channel < DWAVE_CHANNELS; ++channel) {
        sound.channel_volume[channel] = sound.effect_volume;
        if (sound.mixer && sound.mixer->hasSample(channel)) sound.mixer->setChannelVolume(channel, mixer_volume);
    }
    for (int channel : {CH_LOOPBGM_INTRO, CH_LOOPBGM_LOOP})
        if (sound.mixer && sound.mixer->hasSample(channel)) sound.mixer->setChannelVolume(channel, mixer_volume);
}

// Any fade already running is stopped first, so only one timer posts ticks at a time.
void TavrelLabel::startFadeOut(int duration_ms)
{
    stopFadeOut();
    sound.fade_start = media::getTicks();
    sound.fade_duration = duration_ms;
    sound.fading = true;
    sound.fade_timer_id = media::addTimer(FADE_TICK_MS, fadeOutCallback, nullptr);
    // Without a ticker the fade could never end: end it at once.
    if (sound.fade_timer_id == 0) {
        sound.fade_duration = 0;
        media::pushUserEvent(media::FADEOUT_TICK_EVENT);
    }
}

// Any skip or autoplay ends the fade at once at volume 0. While the fade runs, each tick sets the
// volume for the elapsed time. At the end it stops the music, clears WAIT_TIMER and posts a
// TIMER_EVENT so a command waiting on the fade goes on.
void TavrelLabel::fadeOutTick()
{
    if (!sound.fading) return;  // a tick queued before its fade ended
    if (waits.skip_mode || waits.page_skip_mode || waits.ctrl_keys != 0 || waits.skip_to_wait ||
        options.autoplay_flag) {
        sound.fade_duration = 0;
        if (sound.mixer) setCurMusicVolume(0);
    }
    // A negative elapsed time falls through to the end of the fade rather than setting a volume.
    const int elapsed = static_cast<int>(media::getTicks() - sound.fade_start);
    if (elapsed >= 0 && elapsed < sound.fade_duration) {
        setCurMusicVolume(fadeVolume(sound.music_volume, elapsed, sound.fade_duration));
        return;
    }
    stopFadeOut();
    sound.fade_duration = 0;
    waits.wait_state &= ~WAIT_TIMER;
    stopBGM(false);
    removeTimer();
    media::pushUserEvent(media::TIMER_EVENT);
}

void TavrelLabel::flushEventSub(const media::MediaEvent& event)
{
    // Only user events posted by the audio and timer threads are handled here.
    if (event.kind != media::MediaEvent::USER) return;
    switch (event.user_type) {
    case media::STREAM_END_EVENT:
        // Ends posted by a piece that was stopped or replaced are stale.
        if (!sound.mixer || !sound.mixer->isCurrentMusic(event.tag)) break;
        // A looping piece restarts: a named music file first, otherwise the CD track.
        if (sound.music_looping || sound.cd_looping) {
            stopBGM(true);
            if (!sound.music_name.empty())
                playSound(sound.music_name, SND_OGG_STREAM | SND_MP3, true, CH_VOICE);
            else
                playCDAudio();
        } else {
            stopBGM(false);
        }
        break;
    case media::CDAUDIO_END_EVENT:
        if (sound.cd_looping) {
            stopBGM(true);
            playCDAudio();
        } else {
            stopBGM(false);
        }
        break;
    case media::CHANNEL_END_EVENT: {
        if (!sound.mixer) break;
        const int channel = event.code;
        // The end of a sample that has since been replaced frees nothing
        // and starts nothing.
        if (!sound.mixer->channelEnded(channel, event.tag)) break;
        // When the intro of a two-part loop ends, the loop part starts repeating if it was named
        // and loaded.
        if (channel == CH_LOOPBGM_INTRO && !sound.loopbgm_names[1].empty() && sound.mixer->hasSample(CH_LOOPBGM_LOOP))
            sound.mixer->playChannel(CH_LOOPBGM_LOOP, true);
        break;
    }
    case media::FADEOUT_TICK_EVENT:
        fadeOutTick();
        break;
    default:
        break;
    }
}
