// The sound commands: samples on channels, music, CD tracks, loop music,
// volumes, and the voices of clicks and menus.

#include "engine/TavrelLabel.h"
#include "media/MediaEvents.h"
#include "sound/SoundFormat.h"

#include <cstdio>

using namespace sound;

namespace {

// Sound commands read their arguments from the script and pass a file name, the formats allowed, a
// loop flag and a channel to playSound. The sound state records what plays, so a piece can be
// stopped later or restored with a loaded game. Wave and music commands stop whatever already
// holds their slot before they store the new name and start it. The dwave commands address
// numbered channels, which first go through clampScriptChannel. The volume commands set stored
// defaults, and chvol also sets the live mixer channel when it holds a sample. The click, select
// and menu voice commands only store names for later use.
constexpr int EFFECT_FORMATS = SND_WAVE | SND_OGG;
// Music also accepts streamed Ogg, MP3 and MIDI, while effects accept only wave and Ogg.
constexpr int MUSIC_FORMATS = SND_WAVE | SND_OGG_STREAM | SND_MP3 | SND_MIDI;

}  // namespace

int TavrelLabel::voiceCommand(const CBString& word)
{
    // "v12" plays "wav\12" on the wave channel, "dv12" "voice\12" on the
    // voice channel that voice waits watch.
    const int channel = word[0] == 'v' ? CH_WAVE : CH_VOICE;
    // The result of playSound is ignored, so a missing voice file does not stop the script.
    playSound(voiceFileName(word), EFFECT_FORMATS, false, channel);
    return RESULT_CONTINUE;
}

int TavrelLabel::waveCommand(const CBString& word)
{
    const CBString name = script_h.readStrValue();
    // Stopping frees CH_WAVE and clears wave_name, so the new name has to be stored after this
    // call; the other way round would leave wave_name empty.
    wavestopCommand("wavestop");
    sound.wave_name = name;
    // Only the word waveloop loops; any other word sharing this handler plays once.
    sound.wave_looping = word == "waveloop";
    playSound(name, EFFECT_FORMATS, sound.wave_looping, CH_WAVE);
    return RESULT_CONTINUE;
}

int TavrelLabel::wavestopCommand(const CBString&)
{
    if (sound.mixer) sound.mixer->freeChannel(CH_WAVE);
    sound.wave_name.clear();
    return RESULT_CONTINUE;
}

int TavrelLabel::dwaveCommand(const CBString& word)
{
    // The channel number goes through clampScriptChannel before use, as in the other dwave
    // commands and in chvol.
    const int channel = clampScriptChannel(script_h.readIntValue());
    const CBString name = script_h.readStrValue();
    playSound(name, EFFECT_FORMATS, word == "dwaveloop", channel);
    return RESULT_CONTINUE;
}

int TavrelLabel::dwaveloadCommand(const CBString&)
{
    const int channel = clampScriptChannel(script_h.readIntValue());
    const CBString name = script_h.readStrValue();
    // With SND_PRELOAD the sample is put on the channel for dwaveplay to start later, and
    // dwaveplay chooses the loop flag at that point.
    playSound(name, EFFECT_FORMATS | SND_PRELOAD, false, channel);
    return RESULT_CONTINUE;
}

int TavrelLabel::dwaveplayCommand(const CBString& word)
{
    const int channel = clampScriptChannel(script_h.readIntValue());
    // Nothing is loaded here: the channel plays what dwaveload put there, and only dwaveplayloop
    // loops it.
    if (sound.mixer) sound.mixer->playChannel(channel, word == "dwaveplayloop");
    return RESULT_CONTINUE;
}

int TavrelLabel::dwavestopCommand(const CBString&)
{
    const int channel = clampScriptChannel(script_h.readIntValue());
    if (sound.mixer) sound.mixer->freeChannel(channel);
    return RESULT_CONTINUE;
}

int TavrelLabel::mp3Command(const CBString& word)
{
    const CBString name = script_h.readStrValue();
    // Only mp3loop and bgm loop; every other word sharing this handler plays once.
    const bool looping = word == "mp3loop" || word == "bgm";
    // Pieces that play once from mp3 and bgmonce are not restored by a
    // loaded game.
    sound.music_saved = word != "mp3" && word != "bgmonce";
    // The old music is stopped before music_looping and music_name take the new values, so stopBGM
    // acts on the old piece.
    stopBGM(false);
    sound.music_looping = looping;
    sound.music_name = name;
    playSound(name, MUSIC_FORMATS, looping, CH_MUSIC);
    return RESULT_CONTINUE;
}

int TavrelLabel::mp3stopCommand(const CBString&)
{
    stopBGM(false);
    return RESULT_CONTINUE;
}

int TavrelLabel::stopCommand(const CBString&)
{
    stopBGM(false);
    return wavestopCommand("wavestop");
}

int TavrelLabel::mp3fadeoutCommand(const CBString&)
{
    startFadeOut(script_h.readIntValue());
    // The script waits on a timer while the fade runs, and RESULT_WAIT holds it at this statement
    // until that wait ends.
    waits.wait_state |= WAIT_TIMER;
    // Unattended play: the fade ends at its first tick, which comes at once.
    if (options.autoplay_flag) {
        ++input.autoplay_waits;
        media::pushUserEvent(media::FADEOUT_TICK_EVENT);
    }
    return RESULT_WAIT;
}

int TavrelLabel::playCommand(const CBString& word)
{
    const CBString argument = script_h.readStrValue();
    const bool looping = word != "playonce";
    // An argument beginning with '*' names a CD track, and anything else is a MIDI file. For
    // example, "*3" gives track 3 through leadingInteger("3").
    if (!argument.empty() && argument[0] == '*') {
        // cd_looping is set even when the track does not change, so "play *3" after "playonce *3"
        // changes only the loop flag.
        sound.cd_looping = looping;
        const int track = leadingInteger(argument.substr(1));
        // The track that is current already plays (or has played once).
        if (track != sound.cd_track) {
            stopBGM(false);
            sound.cd_track = track;
            playCDAudio();
        }
        return RESULT_CONTINUE;
    }
    stopBGM(false);
    sound.midi_name = argument;
    sound.midi_looping = looping;
    // MIDI plays on CH_VOICE. The message is printed only when playSound did not report SND_MIDI
    // and audio is open, so a session without audio prints nothing.
    if (playSound(argument, SND_MIDI, looping, CH_VOICE) != SND_MIDI && audio_open_flag)
        std::fprintf(stderr, "can't play MIDI file %s\n", argument.c_str());
    return RESULT_CONTINUE;
}

int TavrelLabel::loopbgmCommand(const CBString&)
{
    sound.loopbgm_names[0] = script_h.readStrValue();
    sound.loopbgm_names[1] = script_h.readStrValue();
    // The loop part is loaded first, without starting, on its own channel; only the intro starts
    // playing now, and neither call asks to loop.
    playSound(sound.loopbgm_names[1], EFFECT_FORMATS | SND_PRELOAD, false, CH_LOOPBGM_LOOP);
    playSound(sound.loopbgm_names[0], EFFECT_FORMATS, false, CH_LOOPBGM_INTRO);
    return RESULT_CONTINUE;
}

int TavrelLabel::loopbgmstopCommand(const CBString&)
{
    if (sound.mixer) {
        sound.mixer->freeChannel(CH_LOOPBGM_INTRO);
        sound.mixer->freeChannel(CH_LOOPBGM_LOOP);
    }
    // Only the intro name is cleared, and loopbgm_names[1] keeps its value until the next loopbgm.
    sound.loopbgm_names[0].clear();
    return RESULT_CONTINUE;
}

int TavrelLabel::mp3volCommand(const CBString&)
{
    setMusicVolume(script_h.readIntValue());
    return RESULT_CONTINUE;
}

int TavrelLabel::voicevolCommand(const CBString&)
{
    setVoiceVolume(script_h.readIntValue());
    return RESULT_CONTINUE;
}

int TavrelLabel::sevolCommand(const CBString&)
{
    setEffectVolume(script_h.readIntValue());
    return RESULT_CONTINUE;
}

int TavrelLabel::chvolCommand(const CBString&)
{
    const int channel = clampScriptChannel(script_h.readIntValue());
    const int volume = clampVolume(script_h.readIntValue());
    // The clamped volume is stored even when the channel is empty; the mixer is told, through
    // mixerVolume, only when a sample is present.
    sound.channel_volume[channel] = volume;
    if (sound.mixer && sound.mixer->hasSample(channel)) sound.mixer->setChannelVolume(channel, mixerVolume(volume));
    return RESULT_CONTINUE;
}

int TavrelLabel::getmp3volCommand(const CBString& word)
{
    Expression destination = script_h.readIntExpr();
    // getvoicevol and getsevol pick their volumes, and any other word sharing this handler,
    // getmp3vol among them, reads the music volume.
    if (word == "getvoicevol") destination.mutate(sound.voice_volume);
    else if (word == "getsevol") destination.mutate(sound.effect_volume);
    else destination.mutate(sound.music_volume);
    return RESULT_CONTINUE;
}

int TavrelLabel::defmp3volCommand(const CBString& word)
{
    // The volume is clamped before it is stored, and the word chooses the target in the same way
    // as getmp3vol.
    const int volume = clampVolume(script_h.readIntValue());
    if (word == "defvoicevol") sound.voice_volume = volume;
    else if (word == "defsevol") sound.effect_volume = volume;
    else sound.music_volume = volume;
    return RESULT_CONTINUE;
}

int TavrelLabel::clickvoiceCommand(const CBString&)
{
    // One string is read for every slot of click_voices, in order, and each read replaces the
    // slot's old name.
    for (CBString& name : sound.click_voices) name = script_h.readStrValue();
    return RESULT_CONTINUE;
}

int TavrelLabel::selectvoiceCommand(const CBString&)
{
    // Same pattern as clickvoice, filling every slot of select_voices.
    for (CBString& name : sound.select_voices) name = script_h.readStrValue();
    return RESULT_CONTINUE;
}

int TavrelLabel::menuselectvoiceCommand(const CBString&)
{
    // Same pattern, filling menu_select_voices, which playMenuVoice indexes by position.
    for (CBString& name : sound.menu_select_voices) name = script_h.readStrValue();
    return RESULT_CONTINUE;
}
