#pragma once

struct StartOptions;

// The window lives in a library of its own, beside the executable, loaded by its full path only
// when the window opens: the executable links Qt Core only, so a command maps no Qt Gui or
// Widgets. This is the library's one entry: it runs the window with the start options the
// executable read, on the executable's arguments (which Qt's application object keeps), and
// gives the exit code.
extern "C" int brevant_window_main(int* argc, char** argv, const StartOptions* options);
using WindowMain = decltype(&brevant_window_main);
inline constexpr char kWindowEntry[] = "brevant_window_main";
