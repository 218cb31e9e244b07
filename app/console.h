// The headless console mode of the program: the same window, built unseen, driven from
// the command line for scripts and servers without a desktop.
#pragma once

// True when the arguments ask for the console mode (--import, --empty or --help).
bool IsConsoleCommandLine(int argc, char** argv);
// Runs the console mode; answers the exit status.
int RunConsole(int argc, char** argv);
