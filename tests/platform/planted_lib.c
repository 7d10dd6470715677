/* A library someone else put where the program looks for the device library: loading it runs
   its constructor, which leaves the caller's ids in the file $PLANTED_MARKER names. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void planted(void)
{
    const char* marker = getenv("PLANTED_MARKER");
    if (!marker)
        return;
    FILE* f = fopen(marker, "w");
    if (!f)
        return;
    fprintf(f, "uid=%d euid=%d\n", (int)getuid(), (int)geteuid());
    fclose(f);
}

char* ConsultarSAT(int sessao)
{
    static char answer[] = "1|08000|SAT em operação||";
    (void)sessao;
    return answer;
}
