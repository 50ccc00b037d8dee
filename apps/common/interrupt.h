#pragma once

// Ctrl-C ends a program with a line that says so, not in silence.

namespace unionbound {

// From now on, SIGINT (Ctrl-C) writes "<program>interrupted (Ctrl-C); <what>" on standard error
// and ends the program with status 130 (128 + SIGINT, as shells report a program ended by it).
// A SIGINT that was ignored when the program started (a background job of a shell without job
// control) stays ignored. The line is made here, so that the handler only writes it.
void EndWithLineOnInterrupt(const char* program, const char* what);

}  // namespace unionbound
