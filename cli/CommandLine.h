#pragma once

// The program without a window: `brevant COMANDO [opções]`, for SSH sessions and monitoring
// systems. No display is needed: only Qt Core runs.
bool isCommandLine(int argc, char* argv[]);
// Runs the command and gives the exit code.
int runCommandLine(int argc, char* argv[]);
