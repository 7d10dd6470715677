/* A device library that exports only some of the functions the program binds. */
static char answer[64] = "1|08000|SAT em operação||";

char* ConsultarSAT(int sessao)
{
    (void)sessao;
    return answer;
}

char* AtivarSAT(int sessao, int subComando, char* codigo, char* cnpj, int cUF)
{
    (void)sessao; (void)subComando; (void)codigo; (void)cnpj; (void)cUF;
    return answer;
}
