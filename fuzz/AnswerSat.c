/* A device library for fuzzing: every function answers the text last given to FuzzSat_Answer
   (up to its first NUL, as a real library's answer ends). */
#include <stdlib.h>
#include <string.h>

/* Owned here and replaced by each FuzzSat_Answer; null before the first one. */
static char* answer;

void FuzzSat_Answer(const char* bytes, size_t size)
{
    /* Pointers handed out earlier die here, so a caller must have copied its answer before the
       next one is set. */
    free(answer);
    /* The extra byte holds the final NUL, so size 0 gives an empty string. If malloc fails, answer
       is left null and the device functions return null. */
    answer = malloc(size + 1);
    if (!answer)
        return;
    memcpy(answer, bytes, size);
    answer[size] = '\0';
}

static char* reply(void)
{
    /* Lent, not given: a caller that freed it would make the next FuzzSat_Answer free it twice. */
    return answer;
}

/* Arguments are ignored throughout, so the reply never depends on the session or code sent. */
char* ConsultarSAT(int s) { (void)s; return reply(); }
char* TesteFimAFim(int s, char* c, char* d) { (void)s; (void)c; (void)d; return reply(); }
char* ConsultarStatusOperacional(int s, char* c) { (void)s; (void)c; return reply(); }
char* ConsultarNumeroSessao(int s, char* c, int n) { (void)s; (void)c; (void)n; return reply(); }
char* AssociarAssinatura(int s, char* c, char* cnpj, char* a) { (void)s; (void)c; (void)cnpj; (void)a; return reply(); }
char* AtualizarSoftwareSAT(int s, char* c) { (void)s; (void)c; return reply(); }
char* ExtrairLogs(int s, char* c) { (void)s; (void)c; return reply(); }
char* BloquearSAT(int s, char* c) { (void)s; (void)c; return reply(); }
char* DesbloquearSAT(int s, char* c) { (void)s; (void)c; return reply(); }
char* TrocarCodigoDeAtivacao(int s, char* c, int o, char* n, char* n2) { (void)s; (void)c; (void)o; (void)n; (void)n2; return reply(); }
char* ConfigurarInterfaceDeRede(int s, char* c, char* d) { (void)s; (void)c; (void)d; return reply(); }
char* AtivarSAT(int s, int sub, char* c, char* cnpj, int uf) { (void)s; (void)sub; (void)c; (void)cnpj; (void)uf; return reply(); }
char* ConsultarUltimaSessaoFiscal(int s, char* c) { (void)s; (void)c; return reply(); }
