#pragma once

namespace tarvintel_app {

// The window's whole life: opens it and runs the event loop until the window
// closes or SIGTERM, SIGHUP or SIGINT quits it the same way. Returns the exit
// status once the window and the application are gone, and with them
// everything the pages started.
int run_window(int& argc, char** argv);

// Ends the process once every store write is on disk and every child session
// and group is ended, without the destruction of static objects: background
// jobs may still run on the pool's threads, in Qt's own code, which would
// run on into it.
[[noreturn]] void end_program(int status);

}  // namespace tarvintel_app
