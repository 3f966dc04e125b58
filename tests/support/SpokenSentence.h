#pragma once

#include <filesystem>
#include <string>

namespace dioravel::test {

// Speaks `text` with espeak-ng into a WAV file in `folder` (22.05 kHz mono) and gives its path; an
// empty path when espeak-ng could not make it. The voice and pace are ones the recogniser's US
// English model hears well.
std::filesystem::path speak(const std::filesystem::path& folder, const std::string& name, const std::string& text);

}
