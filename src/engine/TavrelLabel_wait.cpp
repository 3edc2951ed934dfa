// The wait and timer commands, and the commands that switch the engine
// modes from the script.

#include "engine/TavrelLabel.h"
#include "media/MediaSystem.h"

#include <cstdio>

namespace {

// While skipping, timed waits last a tenth, at most 10 ms for short ones.
int shortenedWait(int count)
{
    // While skipping, waits are shortened as in these examples: 500 becomes 50, 50 becomes 10, 5
    // stays 5, and a negative count becomes 0.
    if (count > 100) return count / 10;
    if (count > 10) return 10;
    return count < 0 ? 0 : count;
}

}  // namespace

void TavrelLabel::resetWaitState()
{
    removeTimer();
    waits.reset();
    capture.btndown_mode = false;
}

int TavrelLabel::waitCommand(const CBString&)
{
    int count = script_h.readIntValue();
    // Skip, page skip or held control keys shorten the wait.
    if (waits.skip_mode || waits.page_skip_mode || waits.ctrl_keys) count = shortenedWait(count);
    waits.skip_to_wait = false;
    startTimer(count);
    return RESULT_WAIT;
}

int TavrelLabel::waittimerCommand(const CBString&)
{
    int count = script_h.readIntValue();
    // Unsigned tick arithmetic, so that a wrapped tick count still gives
    // the right distance.
    uint32_t elapsed = media::getTicks() - waits.timer_base;
    // The target is measured from the last resettimer, so only the remainder is waited. For
    // example, a count of 1000 with 300 already elapsed starts a 700 timer.
    startTimer(static_cast<int>(static_cast<uint32_t>(count) - elapsed));
    return RESULT_WAIT;
}

int TavrelLabel::delayCommand(const CBString&)
{
    // The command runs in two passes. The first pass sets WAIT_CLICK and returns REREAD, so the
    // same statement comes back after the wait. The second pass sees the flag, clears it, and
    // reads the argument only to step past it.
    if ((waits.wait_state & WAIT_CLICK) == WAIT_CLICK) {
        waits.wait_state = 0;
        script_h.readIntValue();  // the length is read again, and passed over
        return RESULT_CONTINUE;
    }
    int count = script_h.readIntValue();
    // When skipping, the delay still sets up its click wait, but with a zero-length timer.
    if (waits.skip_mode || waits.skip_to_wait || waits.ctrl_keys) count = 0;
    waits.key_consumed = false;
    waits.wait_state = WAIT_CLICK;
    startTimer(count);
    return RESULT_WAIT | RESULT_REREAD;
}

int TavrelLabel::clickCommand(const CBString&)
{
    if ((waits.wait_state & WAIT_CLICK) == WAIT_CLICK) {
        waits.wait_state = 0;
        return RESULT_CONTINUE;
    }
    // The same two-pass scheme as delay. Skip mode is turned off first so that skipping stops at
    // this click.
    setSkipMode(false);
    waits.key_consumed = false;
    waits.wait_state = WAIT_CLICK;
    return RESULT_WAIT | RESULT_REREAD;
}

int TavrelLabel::resettimerCommand(const CBString&)
{
    waits.timer_base = media::getTicks();
    return RESULT_CONTINUE;
}

int TavrelLabel::gettimerCommand(const CBString& word)
{
    Expression destination = script_h.readIntExpr();
    if (word == "getbtntimer")
        destination.mutate(waits.btnwait_time);
    else
        destination.mutate(static_cast<int>(media::getTicks() - waits.timer_base));
    return RESULT_CONTINUE;
}

int TavrelLabel::skipoffCommand(const CBString&)
{
    setSkipMode(false);
    return RESULT_CONTINUE;
}

int TavrelLabel::isskipCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    // The checks run in order, so auto mode (2) wins over skip (1), and skip wins over control
    // keys (3).
    destination.mutate(waits.auto_mode ? 2 : waits.skip_mode ? 1 : waits.ctrl_keys ? 3 : 0);
    return RESULT_CONTINUE;
}

int TavrelLabel::automode_timeCommand(const CBString&)
{
    waits.automode_time = script_h.readIntValue();
    return RESULT_CONTINUE;
}

int TavrelLabel::autoclickCommand(const CBString&)
{
    waits.autoclick_time = script_h.readIntValue();
    return RESULT_CONTINUE;
}

int TavrelLabel::menu_automodeCommand(const CBString&)
{
    setAutoMode(true);
    std::printf("menu_automode: change to automode\n");
    return RESULT_CONTINUE;
}
