#pragma once
/* The crash child's switch for the disk-change counter (see the .c file). */
#ifdef __cplusplus
extern "C" {
#endif

/* Reads the environment and starts counting from zero. */
void crash_shim_arm(void);
/* Stops counting and returns the number of changes counted. */
long crash_shim_disarm(void);
/* Appends a line to the trace file, if there is one. */
void crash_shim_trace(const char* text);

#ifdef __cplusplus
}
#endif
