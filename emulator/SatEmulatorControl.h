/* Control interface of the simulated SAT device, for tests only: the program never calls it. */
#ifndef SAT_EMULATOR_CONTROL_H
#define SAT_EMULATOR_CONTROL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Queue `answer` as the next answer of `function` (exact export name); each call of that
   function takes the oldest queued answer instead of computing one, but still records its
   arguments. answer == NULL queues a NULL return pointer. */
void SatEmu_ForceNextAnswer(const char* function, const char* answer);

/* Calls of `function` since the library was loaded or last reset. */
int SatEmu_CallCount(const char* function);

/* Number of arguments of the last call of `function` (the session number included), or -1
   when it was never called. */
int SatEmu_LastArgCount(const char* function);

/* Argument `index` of the last call (0 = the session number); ints as decimal text, texts as
   the exact bytes received. *length gets the byte count; a NULL text argument gives NULL
   and *length = -1; an index out of range gives NULL and *length = -2. */
const char* SatEmu_LastArg(const char* function, int index, int* length);

/* Back to a factory-new device (state file rewritten), forced answers and call records cleared. */
void SatEmu_Reset(void);

/* Freeze the device clock at this local date-time (seconds since the epoch, as local time);
   0 returns to the real clock. */
void SatEmu_SetClock(long long secondsSinceEpoch);

#ifdef __cplusplus
}
#endif

#endif
