#pragma once

#include "common/StringUtil.h"
#include "media/SoundMixer.h"
#include "save/RecordSync.h"
#include "sound/MusicCache.h"
#include "sound/SoundChannels.h"

#include <array>
#include <cstdint>
#include <memory>

// Everything the sound commands keep between statements: the three
// volumes, what plays where, the names a saved game records, the voices
// of clicks and menus, the running fade-out. The samples and the music
// themselves are the mixer's (present only while the audio device is
// open).
struct SoundState {
    // Script volumes, 0..100 (held to that range wherever they are set).
    // Preferences of the player: the engine reset keeps them.
    int music_volume = 100;
    int voice_volume = 100;
    int effect_volume = 100;
    // Per-channel volumes of channels 0..49 (`chvol`); entry 0 follows the
    // voice volume and the others the effect volume.
    std::array<int, sound::DWAVE_CHANNELS> channel_volume = filledVolumes(100, 100);

    // What was last started, for the restarts and the save format.
    CBString wave_name;     // `wave`
    CBString music_name;    // the mp3 family
    CBString midi_name;     // `play` with a file
    std::array<CBString, 2> loopbgm_names;
    bool music_looping = false;
    bool cd_looping = false;
    bool midi_looping = false;
    bool wave_looping = false;
    bool music_saved = false;  // the save format records the music
    int cd_track = -1;         // -1 none, -2 while MIDI plays

    // The bytes of the streamed music, by name and length.
    sound::MusicCache music_cache;

    // Music fade-out: running, start tick, length, the 20 ms ticker (0:
    // none).
    bool fading = false;
    uint32_t fade_start = 0;
    int fade_duration = 0;
    int fade_timer_id = 0;

    std::array<CBString, 2> click_voices;        // click wait, page wait
    std::array<CBString, 3> select_voices;       // shown, hover, chosen
    std::array<CBString, 7> menu_select_voices;  // system menu

    // Samples and music; null while the audio device is closed.
    std::unique_ptr<media::SoundMixer> mixer;

    // Forgets what plays and the voices, keeping the volumes (and the
    // mixer, which the caller has silenced).
    void reset()
    {
        SoundState fresh;
        fresh.music_volume = music_volume;
        fresh.voice_volume = voice_volume;
        fresh.effect_volume = effect_volume;
        fresh.channel_volume = filledVolumes(voice_volume, effect_volume);
        fresh.mixer = std::move(mixer);
        *this = std::move(fresh);
    }

    // The saved game's part of the sound, both directions: the names and
    // looping switches of what plays. A load applies it over silence: the
    // engine first stops everything (which forgets the track and the MIDI
    // loop), so a track is taken only when one was saved, and looping MIDI
    // claims the track (-2). The engine starts the sounds afterwards.
    void sync(RecordSync& s, SaveFileRecord& r)
    {
        s.text(r.midi_name, midi_name);
        s.text(r.wave_name, wave_name);
        s.nonNegative(r.cd_track, cd_track);
        s.flag(r.midi_looping, midi_looping);
        if (s.applying() && midi_looping) cd_track = -2;
        s.flag(r.wave_looping, wave_looping);
        s.flag(r.cd_looping, cd_looping);
        s.flag(r.music_looping, music_looping);
        s.flag(r.music_saved, music_saved);
        s.text(r.music_name, music_name);
        s.text(r.loopbgm_name[0], loopbgm_names[0]);
        s.text(r.loopbgm_name[1], loopbgm_names[1]);
    }

    static std::array<int, sound::DWAVE_CHANNELS> filledVolumes(int voice, int effect)
    {
        std::array<int, sound::DWAVE_CHANNELS> volumes{};
        volumes.fill(effect);
        volumes[sound::CH_VOICE] = voice;
        return volumes;
    }
};
