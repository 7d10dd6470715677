/* A device library for tests of another process: a function answers the bytes of the file
   respostas/<function> beside this library when there is one (a null pointer when there is a
   respostas/<function>.nula), and otherwise passes the call to the simulated device copied
   beside it as emulador.so. The activation code of each call is written to
   chamadas/<function>, and every argument after the session number to chamadas/<function>.args
   (each followed by a NUL byte, numbers in decimal), so a test sees what crossed the boundary.
   A file respostas/<function>.demora holding a number of milliseconds makes the call last that
   long. With a file bifurcar beside
   it, each call forks a child that lives on for a minute holding every descriptor it inherited
   (its number in bifurcado.pid), as a library that starts a helper of its own may. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char folder[4096];

static const char* here(void)
{
    if (!folder[0]) {
        Dl_info info;
        if (dladdr((void*)&here, &info) && info.dli_fname) {
            strncpy(folder, info.dli_fname, sizeof folder - 1);
            char* slash = strrchr(folder, '/');
            if (slash)
                *slash = '\0';
        }
    }
    return folder;
}

static void* real(const char* name)
{
    static void* emulator;
    if (!emulator) {
        char path[4200];
        snprintf(path, sizeof path, "%s/emulador.so", here());
        emulator = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    }
    return emulator ? dlsym(emulator, name) : NULL;
}

static void record(const char* name, const char* code, int session)
{
    char path[4300];
    snprintf(path, sizeof path, "%s/chamadas/%s", here(), name);
    FILE* f = fopen(path, "wb");
    if (!f)
        return;
    if (code)
        fwrite(code, 1, strlen(code), f);
    fclose(f);
    /* Every session number the function received, one a line. */
    snprintf(path, sizeof path, "%s/chamadas/%s.sessoes", here(), name);
    f = fopen(path, "ab");
    if (!f)
        return;
    fprintf(f, "%06d\n", session);
    fclose(f);
}

static const char* num(int value)
{
    static char buffers[4][16];
    static int next;
    char* b = buffers[next++ % 4];
    snprintf(b, sizeof buffers[0], "%d", value);
    return b;
}

static void recordArgs(const char* name, const char* const* texts, int count)
{
    char path[4300];
    snprintf(path, sizeof path, "%s/chamadas/%s.args", here(), name);
    FILE* f = fopen(path, "wb");
    if (!f)
        return;
    for (int i = 0; i < count; ++i)
        fwrite(texts[i], 1, strlen(texts[i]) + 1, f);
    fclose(f);
}

static void delayIfAsked(const char* name)
{
    char path[4300];
    snprintf(path, sizeof path, "%s/respostas/%s.demora", here(), name);
    FILE* f = fopen(path, "rb");
    if (!f)
        return;
    long ms = 0;
    if (fscanf(f, "%ld", &ms) != 1)
        ms = 0;
    fclose(f);
    usleep((useconds_t)ms * 1000);
}

/* 1 with the forced answer in *answer (may be null), 0 when the call goes to the device. */
static int forced(const char* name, char** answer)
{
    char path[4300];
    snprintf(path, sizeof path, "%s/respostas/%s.nula", here(), name);
    if (access(path, F_OK) == 0) {
        *answer = NULL;
        return 1;
    }
    snprintf(path, sizeof path, "%s/respostas/%s", here(), name);
    FILE* f = fopen(path, "rb");
    if (!f)
        return 0;
    fseek(f, 0, SEEK_END);
    const long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    char* bytes = malloc((size_t)size + 1);
    const size_t got = bytes ? fread(bytes, 1, (size_t)size, f) : 0;
    fclose(f);
    if (!bytes)
        return 0;
    bytes[got] = '\0';
    *answer = bytes; /* kept: the caller copies it, and a test's process is short */
    return 1;
}

static void forkIfAsked(void)
{
    char path[4300];
    snprintf(path, sizeof path, "%s/bifurcar", here());
    if (access(path, F_OK) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        /* Only the standard streams let go: the test waits for the program's output to end. */
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd)
            dup2(null, fd);
        sleep(60);
        _exit(0);
    }
    snprintf(path, sizeof path, "%s/bifurcado.pid", here());
    FILE* f = fopen(path, "w");
    if (f) {
        fprintf(f, "%d\n", (int)child);
        fclose(f);
    }
}

#define PASS(name, params, args, code, ...)                       \
    char* name params                                             \
    {                                                             \
        char* answer;                                             \
        forkIfAsked();                                            \
        record(#name, code, s);                                   \
        const char* texts[] = {"", ##__VA_ARGS__};                \
        recordArgs(#name, texts + 1, (int)(sizeof texts / sizeof texts[0]) - 1); \
        delayIfAsked(#name);                                      \
        if (forced(#name, &answer))                               \
            return answer;                                        \
        char*(*fn) params = (char*(*) params)real(#name);         \
        return fn ? fn args : NULL;                               \
    }

PASS(ConsultarSAT, (int s), (s), NULL)
PASS(TesteFimAFim, (int s, char* c, char* d), (s, c, d), c, c, d)
PASS(ConsultarStatusOperacional, (int s, char* c), (s, c), c, c)
PASS(ConsultarNumeroSessao, (int s, char* c, int n), (s, c, n), c, c, num(n))
PASS(AssociarAssinatura, (int s, char* c, char* cnpj, char* a), (s, c, cnpj, a), c, c, cnpj, a)
PASS(AtualizarSoftwareSAT, (int s, char* c), (s, c), c, c)
PASS(ExtrairLogs, (int s, char* c), (s, c), c, c)
PASS(BloquearSAT, (int s, char* c), (s, c), c, c)
PASS(DesbloquearSAT, (int s, char* c), (s, c), c, c)
PASS(TrocarCodigoDeAtivacao, (int s, char* c, int o, char* n, char* n2), (s, c, o, n, n2), c, c, num(o), n, n2)
PASS(ConfigurarInterfaceDeRede, (int s, char* c, char* d), (s, c, d), c, c, d)
PASS(AtivarSAT, (int s, int sub, char* c, char* cnpj, int uf), (s, sub, c, cnpj, uf), c, num(sub), c, cnpj, num(uf))
PASS(ConsultarUltimaSessaoFiscal, (int s, char* c), (s, c), c, c)
