#include "platform/app/stop_signals.hpp"

#include <SDL.h>

#include <csignal>

namespace jf {
namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void OnStopSignal(int signal) { received = signal; }

}  // namespace

void StopSignals::Install() {
    // SDL would otherwise turn the signals into a quit event, which a headless run never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Slow system calls (a sleep of the frame limiter) resume, as the loop checks every frame;
    // a second signal finds the default action again and ends a run that no longer answers.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignals::Received() { return received; }

void StopSignals::Clear() { received = 0; }

}  // namespace jf
