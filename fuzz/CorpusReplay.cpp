// Feeds every file of a fuzz target's corpus to the target, as the normal test suite runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// The corpus folder comes from DIORAVEL_FUZZ_CORPUS, which the test's registration sets, so that
// this file compiles once for every target.
TEST(FuzzCorpus, EveryFileRunsThroughTheTarget)
{
    const char* corpus = std::getenv("DIORAVEL_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr) << "DIORAVEL_FUZZ_CORPUS names no corpus folder";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no seeds in " << corpus;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
    }
}
