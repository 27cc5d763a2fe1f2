/* The engine's C interface. Every function here is exported from
 * libgridcore.so with default visibility; nothing else is. */
#ifndef GRIDCORE_H
#define GRIDCORE_H

#include <stdint.h>

#ifdef __cplusplus
#define GRIDCORE_EXTERN_C extern "C"
#else
#define GRIDCORE_EXTERN_C
#endif

#define GRIDCORE_EXPORT GRIDCORE_EXTERN_C __attribute__((visibility("default")))

#endif /* GRIDCORE_H */
