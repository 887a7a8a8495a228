// Interruption by signals.
#pragma once

// SIGINT, SIGTERM and SIGXCPU set stop_signal; a second SIGINT ends the
// process at once.
void install_stop_signals();
