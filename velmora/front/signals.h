// Stop requests: SIGINT, SIGTERM and SIGXCPU (sent at a soft processor-time
// limit, `ulimit -S -t`) ask the search to stop at its next pass, which then
// ends the run as its own time limit does. A second SIGINT ends the program
// at once.
#pragma once

// Installs the handlers of the three signals; they set searchStopRequested.
void InstallStopHandlers();
