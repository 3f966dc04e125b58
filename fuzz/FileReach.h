#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace dioravel::fuzz {

// Told of the files made from each input once they are written and before the target reads them,
// so that the corpus replay can check that the target's reader opens every one of them.
inline std::function<void(const std::vector<std::filesystem::path>& written)> filesWritten;

}
