// The sound commands on the real event loop, headless: the dummy audio
// driver plays in real time, so channel ends, the end of a voice and the
// fade-out arrive as they would for a player (only silent).

#include "ScriptRunner.h"
#include "SoundFiles.h"
#include "media/SoundMixer.h"
#include "sound/SoundChannels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string game(const std::string& define, const std::string& body)
{
    return "*define\n" + define + "game\n*start\n" + body;
}

// The number a `say` of one integer printed, or -1.
int saidNumber(const ScriptRun& run, size_t index = 0)
{
    // say prints a number in quotes, for example "2400" with its quotes. Parsing therefore starts
    // after the first character and atoi stops at the closing quote, giving 2400. A missing index
    // or a line shorter than two characters gives -1.
    std::vector<std::string> lines = run.lines();
    if (index >= lines.size() || lines[index].size() < 2) return -1;
    return std::atoi(lines[index].c_str() + 1);
}

// The engine's mixer, read after the run to see which channels hold or play samples.
const media::SoundMixer& mixerOf(const ScriptRun& run) { return *run.engine->sound.mixer; }

// One runner per test, with the sound files written into its game folder before each test. Tests
// that run several scripts reuse the runner.
class SoundCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // short.wav ends well within the waits used below, while long.wav outlasts them. long2.wav
        // is built with a second argument, so it is a different sample from long.wav.
        runner.dir().write("game/short.wav", sound_files::wav(80));
        runner.dir().write("game/long.wav", sound_files::wav(3000));
        runner.dir().write("game/long2.wav", sound_files::wav(3000, 660));
        runner.dir().write("game/music.ogg", sound_files::oggVorbis(3000));
        runner.dir().write("game/tune.mid", sound_files::midi(3000));
    }
    ScriptRunner runner;
};

}  // namespace

// After wait 500, the short effect on channel 1 has ended and its channel end has freed it, while
// channel 2 still plays.
TEST_F(SoundCommands, EffectsEndWithTheirChannelEnd)
{
    ScriptRun run = runner.run(game("", "dwave 1,\"short.wav\"\ndwave 2,\"long.wav\"\nwait 500\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The short effect ended and its channel was freed; the long one plays.
    EXPECT_FALSE(mixerOf(run).hasSample(1));
    EXPECT_TRUE(mixerOf(run).isChannelPlaying(2));
}

TEST_F(SoundCommands, EndOfAReplacedSampleLeavesTheNewOneAlone)
{
    // Each replacement halts the old sample, whose end arrives after the
    // new one is in place: played, and loaded but not started.
    ScriptRun run = runner.run(game("", "dwave 1,\"long.wav\"\ndwave 1,\"long2.wav\"\n"
                                        "dwave 2,\"long.wav\"\ndwaveload 2,\"long2.wav\"\n"
                                        "wait 300\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    // Channel 1 plays long2.wav although the halted long.wav's end arrives later; channel 2 keeps
    // its loaded long2.wav without starting it.
    EXPECT_TRUE(mixerOf(run).isChannelPlaying(1));
    EXPECT_TRUE(mixerOf(run).hasSample(2));
    EXPECT_FALSE(mixerOf(run).isChannelPlaying(2));
}

// Channel numbers outside the effect channels are clamped: 60 plays on 49, -3 plays on 0, and
// nothing lands on 50.
TEST_F(SoundCommands, ChannelNumbersAreHeldToTheEffectChannels)
{
    ScriptRun run = runner.run(game("", "dwaveloop 60,\"long.wav\"\ndwaveloop -3,\"long2.wav\"\nwait 50\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(mixerOf(run).isChannelPlaying(49));
    EXPECT_TRUE(mixerOf(run).isChannelPlaying(0));
    EXPECT_FALSE(mixerOf(run).hasSample(50));
}

// A sample loaded without playing starts with dwaveplay (once: its end
// frees the channel) or dwaveplayloop (for ever); dwavestop silences and
// frees a channel, whatever plays there. Channel numbers are held to the
// effect channels as everywhere.
TEST_F(SoundCommands, LoadedSamplesStartAndChannelsStopByNumber)
{
    // Each case is one script body, the channel to inspect, and the expected results of hasSample
    // and isChannelPlaying.
    struct Case {
        const char* body;
        int channel;
        bool loaded;   // the channel still holds a sample
        bool playing;
    } cases[] = {
        {"dwaveload 3,\"short.wav\"\ndwaveplay 3", 3, false, false},
        {"dwaveload 3,\"short.wav\"\ndwaveplayloop 3", 3, true, true},
        {"dwaveload 3,\"long.wav\"\ndwaveplay 3", 3, true, true},
        {"dwaveload 60,\"short.wav\"\ndwaveplayloop 70", 49, true, true},
        {"dwaveplayloop 4", 4, false, false},
        {"dwave 3,\"long.wav\"\ndwavestop 3", 3, false, false},
        {"dwaveloop 3,\"short.wav\"\ndwaveloop 4,\"short.wav\"\ndwavestop 3", 3, false, false},
        {"dwaveloop 3,\"short.wav\"\ndwaveloop 4,\"short.wav\"\ndwavestop 3", 4, true, true},
        {"dwaveload 3,\"long.wav\"\ndwavestop 3", 3, false, false},
        {"dwaveloop 49,\"short.wav\"\ndwavestop 80", 49, false, false},
    };
    // Tracing the cases: dwaveplay of short.wav ends within wait 500 and frees channel 3, while
    // dwaveplayloop keeps it. Both 60 and 70 clamp to 49, and dwaveplayloop on an empty channel
    // does nothing. dwavestop 3 frees channel 3 but leaves 4 looping, and dwavestop 80 clamps to
    // 49 and stops it.
    for (const Case& c : cases) {
        ScriptRun run = runner.run(game("", std::string(c.body) + "\nwait 500\nend\n"));
        ASSERT_EQ(run.status, 0) << c.body << run.err;
        EXPECT_EQ(run.err, "") << c.body;
        EXPECT_EQ(mixerOf(run).hasSample(c.channel), c.loaded) << c.body;
        EXPECT_EQ(mixerOf(run).isChannelPlaying(c.channel), c.playing) << c.body;
        // Each run's engine is released before the next run starts.
        run.engine.reset();
    }
}

// With automode_time 100, the click wait should last until the voice ends; without a voice it
// lasts about the auto-mode time.
TEST_F(SoundCommands, VoiceHoldsTheAutoModeTextWaitUntilItEnds)
{
    runner.dir().write("game/voice/7", sound_files::wav(3000));
    // %s takes the voice statement ("dv7\n" plays voice/7) or nothing, and %%1 becomes %1 after
    // formatting.
    const std::string body = "menu_automode\nresettimer\n%s^!s0a@\ngettimer %%1\nsay %%1\nend\n";
    ScriptRun with_voice = runner.run(game("automode_time 100\n", formatString(body.c_str(), "dv7\n")));
    ASSERT_EQ(with_voice.status, 0) << with_voice.err;
    // lines: the auto-mode note, then the time.
    const int voiced_ms = saidNumber(with_voice, 1);
    // The mixer finishes a sound when it has mixed its last buffer, which a
    // freshly opened device does several buffers (of about 93 ms) ahead.
    EXPECT_GE(voiced_ms, 2400) << with_voice.out;
    EXPECT_LT(voiced_ms, 8000) << with_voice.out;
    with_voice.engine.reset();

    // The same script without dv7, so only the 100 ms auto-mode wait is timed.
    ScriptRun without = runner.run(game("automode_time 100\n", formatString(body.c_str(), "")));
    ASSERT_EQ(without.status, 0) << without.err;
    // Only the auto-mode time (loose: the machine may be busy).
    EXPECT_GE(saidNumber(without, 1), 90) << without.out;
    EXPECT_LT(saidNumber(without, 1), 1200) << without.out;
}

// loopbgm plays the intro once and keeps the loop part loaded, then switches to the loop when the
// intro ends.
TEST_F(SoundCommands, LoopbgmMovesFromTheIntroToTheLoop)
{
    runner.dir().write("game/intro.wav", sound_files::wav(150));
    runner.dir().write("game/loop.wav", sound_files::wav(300, 330));
    // Long enough that it is still heard when the run is inspected.
    runner.dir().write("game/long_intro.wav", sound_files::wav(3000));
    // There is no wait, so the run ends while the long intro still plays and the loop part is
    // loaded but idle.
    ScriptRun early = runner.run(game("", "loopbgm \"long_intro.wav\",\"loop.wav\"\nend\n"));
    ASSERT_EQ(early.status, 0) << early.err;
    EXPECT_TRUE(mixerOf(early).isChannelPlaying(sound::CH_LOOPBGM_INTRO));
    EXPECT_TRUE(mixerOf(early).hasSample(sound::CH_LOOPBGM_LOOP));
    EXPECT_FALSE(mixerOf(early).isChannelPlaying(sound::CH_LOOPBGM_LOOP));
    early.engine.reset();

    // Well past both lengths: the loop part still plays, for ever.
    ScriptRun later = runner.run(game("", "sevol 40\nloopbgm \"intro.wav\",\"loop.wav\"\nwait 900\nend\n"));
    ASSERT_EQ(later.status, 0) << later.err;
    EXPECT_FALSE(mixerOf(later).hasSample(sound::CH_LOOPBGM_INTRO));
    EXPECT_TRUE(mixerOf(later).isChannelPlaying(sound::CH_LOOPBGM_LOOP));
    // sevol 40 also reaches the loop channel: 40 * 128 / 100 = 51 on the mixer's scale.
    EXPECT_EQ(mixerOf(later).channelVolume(sound::CH_LOOPBGM_LOOP), 40 * 128 / 100);
    EXPECT_EQ(later.engine->sound.loopbgm_names[1], "loop.wav");
    later.engine.reset();

    // loopbgmstop frees both channels and clears the stored names.
    ScriptRun stopped = runner.run(game("", "loopbgm \"intro.wav\",\"loop.wav\"\nloopbgmstop\nwait 300\nend\n"));
    ASSERT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_FALSE(mixerOf(stopped).hasSample(sound::CH_LOOPBGM_INTRO));
    EXPECT_FALSE(mixerOf(stopped).hasSample(sound::CH_LOOPBGM_LOOP));
    EXPECT_EQ(stopped.engine->sound.loopbgm_names[0], "");
}

TEST_F(SoundCommands, MusicFamilyRoutesByTheBytes)
{
    // The names lie; the bytes decide: Ogg streams, WAV is a sample on the
    // music channel, MIDI plays as music.
    runner.dir().write("game/ogg.wav", sound_files::oggVorbis(3000));
    runner.dir().write("game/wav.mp3", sound_files::wav(3000));
    // mp3loop of Ogg bytes named .wav streams: there is no sample on CH_MUSIC, and the looping and
    // saved flags are set.
    ScriptRun ogg = runner.run(game("", "mp3loop \"ogg.wav\"\nwait 200\nend\n"));
    ASSERT_EQ(ogg.status, 0) << ogg.err;
    // The end of the game stopped the music; the bytes it streamed from
    // are still held.
    EXPECT_FALSE(ogg.engine->sound.music_cache.empty());
    EXPECT_FALSE(mixerOf(ogg).hasSample(sound::CH_MUSIC));
    EXPECT_TRUE(ogg.engine->sound.music_looping);
    EXPECT_TRUE(ogg.engine->sound.music_saved);
    ogg.engine.reset();

    // WAV bytes named .mp3 load as a sample on CH_MUSIC; mp3vol 30 gives 30 * 128 / 100 = 38, and
    // bgmonce leaves music_saved false.
    ScriptRun wav = runner.run(game("", "mp3vol 30\nbgmonce \"wav.mp3\"\nwait 100\nend\n"));
    ASSERT_EQ(wav.status, 0) << wav.err;
    EXPECT_TRUE(mixerOf(wav).isChannelPlaying(sound::CH_MUSIC));
    EXPECT_EQ(mixerOf(wav).channelVolume(sound::CH_MUSIC), 30 * 128 / 100);
    EXPECT_FALSE(wav.engine->sound.music_saved);
    EXPECT_EQ(wav.engine->sound.music_name, "wav.mp3");
    wav.engine.reset();

    // bgmstop drops both the music name and the cached bytes.
    ScriptRun stopped = runner.run(game("", "bgm \"music.ogg\"\nbgmstop\nwait 100\nend\n"));
    ASSERT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_FALSE(mixerOf(stopped).musicLoaded());
    EXPECT_EQ(stopped.engine->sound.music_name, "");
    EXPECT_TRUE(stopped.engine->sound.music_cache.empty());
}

// A brief Ogg with wait 800 ends during the run, and its stream end clears the name and the cache.
TEST_F(SoundCommands, MusicPlayedOnceEndsAndIsForgotten)
{
    runner.dir().write("game/brief.ogg", sound_files::oggVorbis(200));
    ScriptRun run = runner.run(game("", "mp3 \"brief.ogg\"\nwait 800\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    // Its end arrived as a stream end: nothing is held any more.
    EXPECT_FALSE(mixerOf(run).musicLoaded());
    EXPECT_EQ(run.engine->sound.music_name, "");
    EXPECT_TRUE(run.engine->sound.music_cache.empty());
}

// A file with these leading bytes, named .wma, must be refused by both mp3 and play: nothing is
// loaded, one "can't play MIDI file" line is printed and no tmp.mid is written.
TEST_F(SoundCommands, AsfIsNeverHandedToTheMidiPlayer)
{
    runner.dir().write("game/song.wma", std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8) + std::string(200, '\0'));
    ScriptRun run = runner.run(game("", "mp3 \"song.wma\"\nplay \"song.wma\"\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(mixerOf(run).musicLoaded());
    EXPECT_EQ(run.err, "can't play MIDI file song.wma\n");
    EXPECT_EQ(runner.dir().read("save/tmp.mid"), "");
}

// Without MUSIC_CMD the MIDI plays from memory: midi_name is set, the play loops and cd_track
// becomes -2.
TEST_F(SoundCommands, MidiPlaysFromMemoryAsMusic)
{
    ScriptRun run = runner.run(game("", "play \"tune.mid\"\nwait 100\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.engine->sound.midi_name, "tune.mid");
    EXPECT_TRUE(run.engine->sound.midi_looping);
    EXPECT_EQ(run.engine->sound.cd_track, -2);
    // Nothing was written to feed it.
    EXPECT_EQ(runner.dir().read("save/tmp.mid"), "");
}

// mp3fadeout 300 blocks for about its length, so the timer reads between 280 and 1500; afterwards
// the music is unloaded and wait_state is back to 0.
TEST_F(SoundCommands, FadeOutStopsTheMusicAfterItsLength)
{
    ScriptRun run = runner.run(game("", "bgm \"music.ogg\"\nresettimer\nmp3fadeout 300\ngettimer %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GE(saidNumber(run), 280) << run.out;
    EXPECT_LT(saidNumber(run), 1500) << run.out;
    EXPECT_FALSE(mixerOf(run).musicLoaded());
    EXPECT_EQ(run.engine->sound.music_name, "");
    EXPECT_EQ(run.engine->waits.wait_state, 0u);
}

// With left Ctrl held, the 5000 fade-out ends in under 1000 and still unloads the music.
TEST_F(SoundCommands, FadeOutEndsAtOnceWhileCtrlIsHeld)
{
    media::MediaEvent ctrl;
    ctrl.kind = media::MediaEvent::KEY_DOWN;
    ctrl.key = media::KEY_LCTRL;
    runner.inputAt(1, ctrl);
    ScriptRun run = runner.run(game("", "bgm \"music.ogg\"\nwait 100\nresettimer\nmp3fadeout 5000\ngettimer %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_LT(saidNumber(run), 1000) << run.out;
    EXPECT_FALSE(mixerOf(run).musicLoaded());
}

// While Ctrl skips, dwave 1 is silenced but bgm keeps its cached bytes; with mode_wave_demo the
// effect plays on.
TEST_F(SoundCommands, SkippingSilencesEffectsButNotMusic)
{
    media::MediaEvent ctrl;
    ctrl.kind = media::MediaEvent::KEY_DOWN;
    ctrl.key = media::KEY_LCTRL;
    runner.inputAt(1, ctrl);
    const std::string body = "wait 100\ndwave 1,\"long.wav\"\ndwave 2,\"missing.wav\"\nbgm \"music.ogg\"\nend\n";
    ScriptRun skipping = runner.run(game("", body));
    ASSERT_EQ(skipping.status, 0) << skipping.err;
    EXPECT_FALSE(mixerOf(skipping).hasSample(1));
    EXPECT_FALSE(skipping.engine->sound.music_cache.empty());
    // A missing file is reported before the skip would silence it.
    EXPECT_NE(skipping.err.find("missing.wav not found"), std::string::npos) << skipping.err;
    skipping.engine.reset();

    // The same key-down is queued again for the second run.
    runner.inputAt(1, ctrl);
    ScriptRun demo = runner.run(game("mode_wave_demo\n", body));
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_TRUE(mixerOf(demo).isChannelPlaying(1));
}

// "*N" names a substitute file cd/trackNN with whichever extension exists: track02.wav plays as a
// sample on CH_MUSIC, while track03.ogg streams.
TEST_F(SoundCommands, CdTrackPlaysItsSubstituteFile)
{
    runner.dir().write("game/cd/track02.wav", sound_files::wav(3000));
    runner.dir().write("game/cd/track03.ogg", sound_files::oggVorbis(3000));
    // playonce of the same track 2 keeps it playing and only clears cd_looping.
    ScriptRun wav = runner.run(game("", "play \"*2\"\nwait 100\nplayonce \"*2\"\nend\n"));
    ASSERT_EQ(wav.status, 0) << wav.err;
    EXPECT_EQ(wav.err, "");
    EXPECT_TRUE(mixerOf(wav).isChannelPlaying(sound::CH_MUSIC));
    EXPECT_EQ(wav.engine->sound.cd_track, 2);
    // The same track again changed nothing but the looping flag.
    EXPECT_FALSE(wav.engine->sound.cd_looping);
    wav.engine.reset();

    ScriptRun ogg = runner.run(game("", "playonce \"*3\"\nwait 100\nend\n"));
    ASSERT_EQ(ogg.status, 0) << ogg.err;
    EXPECT_EQ(ogg.err, "");
    EXPECT_FALSE(ogg.engine->sound.music_cache.empty());
    EXPECT_EQ(ogg.engine->sound.cd_track, 3);
    EXPECT_FALSE(mixerOf(ogg).hasSample(sound::CH_MUSIC));
    ogg.engine.reset();

    // Track 5 has no file, so the error names cd/track05.mp3, and cd_track is -1 after playstop.
    ScriptRun missing = runner.run(game("", "play \"*5\"\nplaystop\nend\n"));
    ASSERT_EQ(missing.status, 0) << missing.err;
    EXPECT_EQ(missing.err, "Error at line 4: cd/track05.mp3 not found\n(*start line 1)\n");
    EXPECT_EQ(missing.engine->sound.cd_track, -1);
}

// defsevol 250 reads back as 100 and mp3vol -4 as 0, so volumes are clamped to 0..100 before they
// are stored.
TEST_F(SoundCommands, VolumesAreHeldToTheirRangeAndReadBack)
{
    ScriptRun run = runner.run(game("defvoicevol 70\ndefsevol 250\n",
                                    "getvoicevol %1\nsay %1\ngetsevol %2\nsay %2\n"
                                    "mp3vol -4\ngetmp3vol %3\nsay %3\nbgmvol 55\ngetbgmvol %4\nsay %4\n"
                                    "voicevol 20\ngetvoicevol %5\nsay %5\nsevol 35\ngetsevol %6\nsay %6\n"
                                    "dwave 3,\"long.wav\"\nchvol 3,10\nchvol 4,400\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"70\"", "\"100\"", "\"0\"", "\"55\"", "\"20\"", "\"35\""}));
    // chvol 3,10 gives the mixer 10 * 128 / 100 = 12. chvol 4,400 is stored as 100, voicevol 20
    // lands in channel 0 and sevol 35 reaches channel 49.
    EXPECT_EQ(mixerOf(run).channelVolume(3), 10 * 128 / 100);
    EXPECT_EQ(run.engine->sound.channel_volume[3], 10);
    EXPECT_EQ(run.engine->sound.channel_volume[4], 100);
    EXPECT_EQ(run.engine->sound.channel_volume[0], 20);
    EXPECT_EQ(run.engine->sound.channel_volume[49], 35);
}

TEST_F(SoundCommands, MissingFilesAreReportedWithTheirNames)
{
    // Each missing name is reported at its own line. v12 looks for wav\12, and play adds the MIDI
    // line after gone.mid is not found.
    ScriptRun run = runner.run(game("", "wave \"gone.wav\"\nv12\nplay \"gone.mid\"\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "Error at line 4: gone.wav not found\n(*start line 1)\n"
              "Error at line 5: wav\\12 not found\n(*start line 2)\n"
              "Error at line 6: gone.mid not found\n(*start line 3)\n"
              "can't play MIDI file gone.mid\n");
    // wave_name keeps gone.wav even though the load failed.
    EXPECT_EQ(run.engine->sound.wave_name, "gone.wav");
}

TEST_F(SoundCommands, NamesLeavingTheGameFolderAreNeverLookedUp)
{
    // A real sound beside the game folder: the reader alone would serve it.
    runner.dir().write("outside.wav", sound_files::wav(500));
    ScriptRun run = runner.run(game("", "wave \"..\\outside.wav\"\nwait 50\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "Error at line 4: ..\\outside.wav not found\n(*start line 1)\n");
    EXPECT_FALSE(mixerOf(run).hasSample(sound::CH_WAVE));
}

// waveloop keeps short.wav playing long past its length; stop then clears both the wave name and
// the music name.
TEST_F(SoundCommands, WaveStopAndStopEndTheWaveSound)
{
    ScriptRun run = runner.run(game("", "waveloop \"short.wav\"\nwait 300\ngetsevol %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    // Looping: still there long after its length.
    EXPECT_TRUE(mixerOf(run).isChannelPlaying(sound::CH_WAVE));
    EXPECT_TRUE(run.engine->sound.wave_looping);
    run.engine.reset();

    ScriptRun stopped = runner.run(game("", "waveloop \"long.wav\"\nbgm \"music.ogg\"\nstop\nend\n"));
    ASSERT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_FALSE(mixerOf(stopped).hasSample(sound::CH_WAVE));
    EXPECT_EQ(stopped.engine->sound.wave_name, "");
    EXPECT_EQ(stopped.engine->sound.music_name, "");
}

// With a click at 100, the click wait plays a click voice on CH_WAVE; the names are stored by
// position, with page.wav at index 1.
TEST_F(SoundCommands, ClickVoicePlaysAtTheClickWait)
{
    runner.dir().write("game/click.wav", sound_files::wav(2000));
    runner.clickAt(100);
    ScriptRun run = runner.run(game("clickvoice \"click.wav\",\"page.wav\"\n", "^!s0a@\nwait 50\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(mixerOf(run).isChannelPlaying(sound::CH_WAVE));
    EXPECT_EQ(run.engine->sound.click_voices[1], "page.wav");
}

TEST_F(SoundCommands, VoiceSettingsBelongToTheDefineSection)
{
    const char* cases[][2] = {
        {"clickvoice \"a\",\"b\"", "clickvoice: not in the define section"},
        {"selectvoice \"a\",\"b\",\"c\"", "selectvoice: not in the define section"},
        {"menuselectvoice \"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\"", "menuselectvoice: not in the define section"},
    };
    for (auto& c : cases) {
        ScriptRun run = runner.run(game("", std::string(c[0]) + "\nend\n"));
        EXPECT_EQ(run.status, -1) << c[0];
        EXPECT_EQ(run.err, std::string("Error at line 4: ") + c[1] + "\n(*start line 1)\n") << c[0];
    }
    ScriptRun define = runner.run(
        game("selectvoice \"s1\",\"s2\",\"s3\"\nmenuselectvoice \"m1\",\"m2\",\"m3\",\"m4\",\"m5\",\"m6\",\"m7\"\n", "end\n"));
    ASSERT_EQ(define.status, 0) << define.err;
    EXPECT_EQ(define.engine->sound.select_voices[2], "s3");
    EXPECT_EQ(define.engine->sound.menu_select_voices[6], "m7");
}

TEST_F(SoundCommands, ExternalMidiPlayerReadsATemporaryFileInTheSaveFolder)
{
    // The player command (a harmless one) is named by the environment at
    // the engine's construction; the bytes reach it as "tmp.mid".
    setenv("MUSIC_CMD", "true", 1);
    ScriptRun run = runner.run(game("", "play \"tune.mid\"\nend\n"));
    // Unset right after the run, so later engines are built without it.
    unsetenv("MUSIC_CMD");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // tmp.mid holds exactly the bytes of tune.mid, and cd_track is -2 as with the in-memory MIDI.
    EXPECT_EQ(runner.dir().read("save/tmp.mid"), sound_files::midi(3000));
    EXPECT_EQ(run.engine->sound.cd_track, -2);
}
