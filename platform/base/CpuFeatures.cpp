/*
 * Tells whether AVX2 code may run: the processor must support it and the run must not forbid it.
 */
#include "platform/base/CpuFeatures.h"

#include "platform/base/RunConfig.h"

namespace dioravel::CpuFeatures {

bool detectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && !RunConfig::current().noAvx2;
}

}
