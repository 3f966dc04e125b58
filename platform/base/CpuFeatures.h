#pragma once

// What the processor offers beyond the x86-64 baseline the program is built for, asked once.
namespace dioravel::CpuFeatures {

inline bool hasAvx2()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}

}
