/* A device library that does nothing, for the command line's benchmarks: ConsultarSAT answers
   at once, ExtrairLogs answers the bytes of the file BREVANT_BENCH_LOGS names (read on the first
   call and kept, as a library keeps its last answer). */
#include <stdio.h>
#include <stdlib.h>

static char queryAnswer[] = "1|08000|SAT em opera\xc3\xa7\xc3\xa3o||";
static char* logs;

char* ConsultarSAT(int sessao)
{
    (void)sessao;
    return queryAnswer;
}

char* ExtrairLogs(int sessao, char* codigo)
{
    (void)sessao;
    (void)codigo;
    if (!logs) {
        const char* name = getenv("BREVANT_BENCH_LOGS");
        FILE* f = name ? fopen(name, "rb") : NULL;
        if (!f)
            return NULL;
        fseek(f, 0, SEEK_END);
        const long size = ftell(f);
        fseek(f, 0, SEEK_SET);
        logs = malloc((size_t)size + 1);
        if (!logs || fread(logs, 1, (size_t)size, f) != (size_t)size) {
            fclose(f);
            free(logs);
            logs = NULL;
            return NULL;
        }
        logs[size] = '\0';
        fclose(f);
    }
    return logs;
}
