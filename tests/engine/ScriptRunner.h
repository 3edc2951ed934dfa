#pragma once

#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "media/AudioDevice.h"
#include "media/Clock.h"
#include "media/MediaEvents.h"
#include "media/MediaTimer.h"
#include "media/MediaWindow.h"
#include "media/VirtualClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <list>
#include <memory>
#include <sstream>

// Runs a script through the real engine, headless, from start-up to its end
// through the event loop, and keeps what a script author would see: the
// standard output (where `say` writes), the standard error and the exit
// status. Input events can be fed in at given moments.
//
// Time is virtual (media::VirtualClock, in force while the runner lives):
// timed waits end at once, inputs and the quit guard are timers of that
// clock, so every run takes the same course and no test waits for real.
// A WINDOWLESS runner starts no media layer at all (no window, no sound
// card; events travel on the clock's own queue): for the script language.
struct ScriptRun {
    std::string out;
    std::string err;
    int status = 1000;  // none: the script did not end
    // The guard against a hanging game fired: a quit request ended a game
    // that was still waiting.
    bool timed_out = false;
    std::unique_ptr<TavrelLabel> engine;

    // `say` output lines, without the quotes of single-item lines.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream stream(out);
        std::string line;
        while (std::getline(stream, line)) result.push_back(line);
        return result;
    }
};

class ScriptRunner {
public:
    enum Media { WITH_WINDOW, WINDOWLESS };

    explicit ScriptRunner(Media media = WITH_WINDOW) : windowless_(media == WINDOWLESS)
    {
        dir_.makeDir("save");
        if (!windowless_) keepAudioOpen();
    }

    // Writes `script` as the game's 0.utf (or 0.txt with cp932), then starts
    // the engine and runs until the program ends.
    ScriptRun run(const std::string& script, bool cp932 = false, int debug_level = 0)
    {
        dir_.write(cp932 ? "game/0.txt" : "game/0.utf", script);
        return runGame(debug_level);
    }

    // Feeds `event` into the queue `at_ms` milliseconds (of the virtual
    // clock) after the event loop starts (for the next run).
    void inputAt(uint32_t at_ms, const media::MediaEvent& event) { inputs_.push_back({at_ms, event, 0}); }
    void keyUpAt(uint32_t at_ms, int32_t key)
    {
        media::MediaEvent event;
        event.kind = media::MediaEvent::KEY_UP;
        event.key = key;
        inputAt(at_ms, event);
    }
    void clickAt(uint32_t at_ms)
    {
        media::MediaEvent event;
        event.kind = media::MediaEvent::MOUSE_BUTTON_UP;
        event.button = media::BUTTON_LEFT;
        inputAt(at_ms, event);
    }
    // Runs `action` on the engine `at_ms` milliseconds after the event loop
    // starts (for the next run), on the loop's own thread: a test reads the
    // engine then, or feeds input computed from what the engine shows.
    void callAt(uint32_t at_ms, std::function<void(TavrelLabel&)> action)
    {
        actions_.push_back({at_ms, std::move(action), nullptr, 0});
    }
    // Resizes the window right after start-up (for the next run), as the
    // player dragging its border would.
    void setWindowSize(int width, int height)
    {
        window_width_ = width;
        window_height_ = height;
    }
    // How long a game may wait before the guard asks it to quit.
    void setTimeLimit(uint32_t ms) { time_limit_ms_ = ms; }
    // Runs `hook` on the next run's engine once it has started, just
    // before its event loop.
    void afterStart(std::function<void(TavrelLabel&)> hook) { after_start_ = std::move(hook); }
    // Unattended play (`--autoplay`) for the next runs.
    void setAutoplay() { autoplay_ = true; }
    static constexpr int STATEMENT_SLICE = 1000;

    // Runs the game folder as it is (for second runs over saved data).
    ScriptRun runGame(int debug_level = 0)
    {
        ScriptRun result;
        result.engine = std::make_unique<TavrelLabel>();
        TavrelLabel& engine = *result.engine;
        for (int i = 0; i < debug_level; ++i) engine.setDebugMode();
        if (windowless_) engine.setWindowless();
        if (autoplay_) engine.setAutoplay(0);
        // Long runs hand the loop their turns at fixed statements, each
        // turn costing the clock its step: a busy loop still lets time
        // pass, and a loaded machine cannot add a turn (and a millisecond)
        // between two timed waits.
        engine.setStatementSlice(STATEMENT_SLICE);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        std::atomic<bool> guard_fired{false};
        int guard = 0;
        try {
            engine.setArchivePath(dir_.path() + "game");
            engine.setSavePath(dir_.path() + "save");
            if (engine.init("") != 0) {
                result.status = -1;
            } else {
                if (window_width_ > 0 && engine.window) engine.window->resize(window_width_, window_height_);
                window_width_ = window_height_ = 0;
                if (after_start_) after_start_(engine);
                for (Input& input : inputs_)
                    input.timer = media::addTimer(input.at_ms > 0 ? input.at_ms : 1, pushInput, &input.event);
                for (Action& action : actions_) {
                    action.engine = &engine;
                    action.timer = media::addTimer(action.at_ms > 0 ? action.at_ms : 1, runAction, &action);
                }
                guard = media::addTimer(time_limit_ms_, quitGuard, &guard_fired);
                engine.eventLoop();
                result.status = -1000;  // the event queue failed
            }
        } catch (const ProgramExit& exit) {
            result.status = exit.status;
        }
        media::removeTimer(guard);
        for (Input& input : inputs_) media::removeTimer(input.timer);
        inputs_.clear();
        for (Action& action : actions_) media::removeTimer(action.timer);
        actions_.clear();
        after_start_ = nullptr;
        // Nor may the finished engine's timer fire into the next run.
        clock_.removeAllTimers();
        // Whatever the finished game left queued must not reach the next.
        media::MediaEvent left;
        while (media::pollEvent(left)) {
        }
        result.timed_out = guard_fired.load();
        result.out = ::testing::internal::GetCapturedStdout();
        result.err = ::testing::internal::GetCapturedStderr();
        // The start-up lines about search directories are not the script's.
        const std::string announce = "archive_path: " + dir_.path() + "game/\n";
        if (result.out.compare(0, announce.size(), announce) == 0) result.out.erase(0, announce.size());
        // Nor is the note that a game without faces uses the system's.
        const size_t note = result.out.find("No \"default.ttf\" in the game: using the system font ");
        if (note != std::string::npos) result.out.erase(note, result.out.find('\n', note) + 1 - note);
        const std::string adding = "Adding: " + dir_.path() + "game\n";
        if (result.err.compare(0, adding.size(), adding) == 0) result.err.erase(0, adding.size());
        return result;
    }

    const TempDir& dir() const { return dir_; }

private:
    // Closing the dummy audio device waits for its buffer (about 0.2 s).
    // One device held open for the whole test program makes each engine's
    // open and close a matter of counting; the layer's exit hook closes it.
    static void keepAudioOpen()
    {
        static media::AudioDevice* keeper = [] {
            auto* device = new media::AudioDevice;
            device->open(44100, media::AudioDevice::FORMAT_S16LSB, 2);
            return device;
        }();
        (void)keeper;
    }

    struct Input {
        uint32_t at_ms;
        media::MediaEvent event;
        int timer;
    };

    struct Action {
        uint32_t at_ms;
        std::function<void(TavrelLabel&)> run;
        TavrelLabel* engine;
        int timer;
    };

    static uint32_t runAction(uint32_t, void* param)
    {
        Action* action = static_cast<Action*>(param);
        action->run(*action->engine);
        return 0;
    }

    static uint32_t pushInput(uint32_t, void* param)
    {
        media::pushEvent(*static_cast<const media::MediaEvent*>(param));
        return 0;
    }
    static uint32_t quitGuard(uint32_t, void* param)
    {
        static_cast<std::atomic<bool>*>(param)->store(true);
        media::MediaEvent quit;
        quit.kind = media::MediaEvent::QUIT;
        media::pushEvent(quit);
        return 0;
    }

    media::VirtualClock clock_;
    media::ScopedClock use_clock_{clock_};
    bool windowless_;
    TempDir dir_;
    // A list: timers hold pointers to its events.
    std::list<Input> inputs_;
    std::list<Action> actions_;
    uint32_t time_limit_ms_ = 20000;
    std::function<void(TavrelLabel&)> after_start_;
    bool autoplay_ = false;
    int window_width_ = 0;
    int window_height_ = 0;
};
