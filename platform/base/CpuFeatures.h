#pragma once

// What the processor offers beyond the x86-64 baseline the program is built for, asked once.
namespace dioravel::CpuFeatures {

// AVX2, unless the run asks for the plain paths (HAVRELLE_NO_AVX2), so that tests can hold both
// paths to the same results on any machine.
bool detectAvx2();

inline bool hasAvx2()
{
    static const bool has = detectAvx2();
    return has;
}

}
