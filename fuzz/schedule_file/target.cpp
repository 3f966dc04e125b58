#include "core/Campus/ScheduleFile.h"
#include "fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>

// The schedule file as the support folder holds it, loaded and, when it reads, saved back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto folder = dioravel::fuzz::folderOf(data, size, { dioravel::ScheduleFile::fileName });
    std::vector<dioravel::Course> courses = dioravel::ScheduleFile::load(folder);
    if (!courses.empty())
        (void)dioravel::ScheduleFile::save(folder, courses);
    return 0;
}
