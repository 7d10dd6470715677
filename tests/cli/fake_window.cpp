// A window's library that shows no window: it prints what the program handed it, so a test sees
// that the program loaded it from its own folder and passed the start options on.
#include "satlib/StartOptions.h"
#include "app/WindowEntry.h"

#include <cstdio>

extern "C" __attribute__((visibility("default"))) int brevant_window_main(int* argc, char** argv,
                                                                          const StartOptions* options)
{
    std::printf("janela: simulado=%d biblioteca=%s argumentos=%d primeiro=%s\n", options->simulated ? 1 : 0,
                options->library.toUtf8().constData(), *argc, argv[0]);
    return 7;
}
