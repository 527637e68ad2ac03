#pragma once
// The x86 paths of the decoder's kernels, each in its own source file built for
// its instruction set; only the portable source chooses between them.

#include "jpeg/jpeg_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#define VX_JPEG_X86 1
#else
#define VX_JPEG_X86 0
#endif

#if VX_JPEG_X86
namespace vx {

// SSE2 is the floor of every x86 build (the 32-bit one is built for it too).
extern const JpegKernels kSse2Kernels;
extern const JpegKernels kAvx2Kernels;

// Whether the processor, and the system's saving of its registers, allow AVX2.
inline bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

}  // namespace vx
#endif
