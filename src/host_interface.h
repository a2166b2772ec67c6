#pragma once
// The contract between the runner program and the app library. Plain C, so
// the runner links against nothing of the app.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZELK_HOST_INTERFACE_VERSION 1u
#define ZELK_APP_ENTRY_SYMBOL "zelk_app_main"

typedef struct ZelkHost {
  uint32_t version;       /* ZELK_HOST_INTERFACE_VERSION */
  uint32_t size;          /* sizeof(ZelkHost) as the runner built it */
  const char* dataDir;    /* the data folder beside the program, UTF-8 */
  const char* programPath;/* the program's own path, UTF-8 */
  void* context;          /* handed back to the callbacks below */
  /* Called by the app once its first frame has been drawn; may be null. */
  void (*firstFrame)(void* context);
} ZelkHost;

typedef int (*ZelkAppEntry)(int argc, char** argv, const ZelkHost* host);

#ifdef __cplusplus
}
#endif
