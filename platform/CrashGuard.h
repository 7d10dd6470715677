#pragma once

// Runs foreign code (the device maker's library) so that a crash inside it does not end the
// program: a fault signal raised on this thread while `fn` runs (bad memory access, illegal
// instruction, arithmetic fault, stack overflow) returns here instead.
// Returns 0 when `fn` returned normally, else the number of the signal that stopped it.
// `fn` must hold nothing that needs cleaning up: on a fault its frames are abandoned.
// A fault outside a guarded call keeps its usual effect.
int runCatchingCrash(void (*fn)(void*), void* arg);
