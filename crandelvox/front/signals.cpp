// Interruption: the handlers only record the signal; the search polls it
// where it unwinds, so the run ends through the same path as a limit.
#include "signals.h"

#include "store.h"

#include <csignal>

namespace {

extern "C" void record_stop_signal(int sig) {
    if (stop_signal == 0) stop_signal = sig;
}

} // namespace

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = record_stop_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted writes and reads resume; everything else runs on.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGXCPU, &action, nullptr);
    // The first SIGINT asks for a stop; the handler then falls back to the
    // default, so a second SIGINT ends the process at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
}
