/* A device library that tells, in its answer to ConsultarStatusOperacional, what a library can
   see of the program that calls it: whether the activation code's variable is still in the
   environment (also in the block /proc/self/environ shows) and whether the process may be
   dumped or read by another process. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>

static char answer[512];

static int inProcEnviron(const char* needle)
{
    FILE* f = fopen("/proc/self/environ", "rb");
    if (!f)
        return -1;
    char block[65536];
    const size_t n = fread(block, 1, sizeof block, f);
    fclose(f);
    const size_t len = strlen(needle);
    for (size_t i = 0; i + len <= n; ++i)
        if (memcmp(block + i, needle, len) == 0)
            return 1;
    return 0;
}

char* ConsultarStatusOperacional(int sessao, char* codigo)
{
    (void)codigo;
    const char* variable = getenv("BREVANT_CODIGO_ATIVACAO");
    snprintf(answer, sizeof answer, "%d|10001|variavel=%s;despejavel=%d;environ=%d|||", sessao,
             variable ? variable : "(nenhuma)", prctl(PR_GET_DUMPABLE, 0, 0, 0, 0),
             inProcEnviron("codigo-secreto-42"));
    return answer;
}
