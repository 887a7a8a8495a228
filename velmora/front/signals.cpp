#include "signals.h"

#include <csignal>

#include "search.h"

// A handler may only touch a sig_atomic_t; the search polls the flag.
static void RequestStop(int) {
    searchStopRequested = 1;
}

void InstallStopHandlers() {
    struct sigaction sa = {};
    sa.sa_handler = RequestStop;
    sigemptyset(&sa.sa_mask);
    // Reads of the input resume after the handler, so a signal during reading
    // is no read error.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGXCPU, &sa, nullptr);
    // The first SIGINT puts the default action back, so the second one ends
    // the program without waiting for the search.
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
}
