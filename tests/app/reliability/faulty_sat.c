/* A device library that misbehaves in one way, chosen when it is built:
   FAULT_NULL  every function answers a null pointer;
   FAULT_CRASH every function crashes (writes through a null pointer);
   FAULT_NONE  exports none of the device's functions. */
#include <stddef.h>

#if defined(FAULT_NONE)
int NotADeviceFunction(void)
{
    return 0;
}
#else
#if defined(FAULT_CRASH)
static char* fault(void)
{
    volatile int* nowhere = NULL;
    *nowhere = 1;
    return NULL;
}
#else
static char* fault(void)
{
    return NULL;
}
#endif

char* ConsultarSAT(int s) { (void)s; return fault(); }
char* TesteFimAFim(int s, char* c, char* d) { (void)s; (void)c; (void)d; return fault(); }
char* ConsultarStatusOperacional(int s, char* c) { (void)s; (void)c; return fault(); }
char* ConsultarNumeroSessao(int s, char* c, int n) { (void)s; (void)c; (void)n; return fault(); }
char* AssociarAssinatura(int s, char* c, char* cnpj, char* a) { (void)s; (void)c; (void)cnpj; (void)a; return fault(); }
char* AtualizarSoftwareSAT(int s, char* c) { (void)s; (void)c; return fault(); }
char* ExtrairLogs(int s, char* c) { (void)s; (void)c; return fault(); }
char* BloquearSAT(int s, char* c) { (void)s; (void)c; return fault(); }
char* DesbloquearSAT(int s, char* c) { (void)s; (void)c; return fault(); }
char* TrocarCodigoDeAtivacao(int s, char* c, int o, char* n, char* n2) { (void)s; (void)c; (void)o; (void)n; (void)n2; return fault(); }
char* ConfigurarInterfaceDeRede(int s, char* c, char* d) { (void)s; (void)c; (void)d; return fault(); }
char* AtivarSAT(int s, int sub, char* c, char* cnpj, int uf) { (void)s; (void)sub; (void)c; (void)cnpj; (void)uf; return fault(); }
char* ConsultarUltimaSessaoFiscal(int s, char* c) { (void)s; (void)c; return fault(); }
#endif
