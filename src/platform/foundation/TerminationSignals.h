#pragma once

#include <functional>

class QObject;

// SIGTERM, SIGINT and SIGHUP end the program the way Quit does, so that what
// it cleans up at its end (the browser and its folders) goes with it. The
// handler itself only writes the signal's number into a pipe, all that is
// safe inside a signal handler; the event loop reads it and calls `quit`.
namespace TerminationSignals {

// Installs the handlers. `quit` runs on the thread of `context`, once for
// each signal received, for as long as the context lives; a later install
// replaces it.
void install(QObject *context, std::function<void(int signal)> quit);

} // namespace TerminationSignals
