#pragma once
// The contract between the runner program and the app library. Plain C, so
// the runner links against nothing of the app.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZELK_HOST_INTERFACE_VERSION 2u
#define ZELK_APP_ENTRY_SYMBOL "zelk_app_main"

/* Receives one sign-in callback URL: UTF-8, zero-terminated. */
typedef void (*ZelkCallbackReceiver)(void* receiverContext, const char* url);

typedef struct ZelkHost {
  uint32_t version;       /* ZELK_HOST_INTERFACE_VERSION */
  uint32_t size;          /* sizeof(ZelkHost) as the runner built it */
  const char* dataDir;    /* the data folder beside the program, UTF-8 */
  const char* programPath;/* the program's own path, UTF-8 */
  void* context;          /* handed back to the callbacks below */
  /* Called by the app once its first frame has been drawn; may be null. */
  void (*firstFrame)(void* context);
  /* Version 2. Installs the app's receiver of sign-in callback URLs handed
     over by later starts of the program, or removes it (null). URLs that
     arrived before are passed to it at once, oldest first. UI thread only. */
  void (*setCallbackReceiver)(void* context, ZelkCallbackReceiver receiver, void* receiverContext);
} ZelkHost;

/* Whether the runner that built `host` provides `field`: fields are only
   ever appended, so an older runner's struct is shorter. */
#define ZELK_HOST_HAS(host, field) \
  ((host) != NULL && (host)->size >= offsetof(ZelkHost, field) + sizeof((host)->field) && (host)->field != NULL)

typedef int (*ZelkAppEntry)(int argc, char** argv, const ZelkHost* host);

#ifdef __cplusplus
}
#endif
