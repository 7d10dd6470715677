#pragma once

class Invocation;

// What each command runs once its options are parsed: it reads its arguments, opens the
// device and gives the exit code.
int runConsultar(Invocation& c);
int runStatus(Invocation& c);
int runLogs(Invocation& c);
int runSessao(Invocation& c);
int runVerificar(Invocation& c);
int runMetricas(Invocation& c);
