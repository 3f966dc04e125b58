/*
 * Chains the bounded file read and the depth-limited parse, turning an error from either into a
 * Failure that carries the path.
 */
#include "platform/files/JsonFile.h"

#include "platform/files/Files.h"
#include "platform/files/JsonText.h"

#include <nlohmann/json.hpp>

namespace dioravel::JsonFile {

std::string Failure::message() const { return file.string() + ": " + reason; }

Result<nlohmann::json, Failure> read(const std::filesystem::path& file, std::size_t maxBytes)
{
    Result<std::string> text = Files::readWhole(file, maxBytes);
    // With maxBytes 4096, a file of 5000 bytes ends here and is never parsed.
    if (!text)
        return Failure { file, text.error().message, true };
    Result<nlohmann::json> parsed = JsonText::parse(*text);
    if (!parsed)
        return Failure { file, parsed.error().message, false };
    return std::move(parsed).value();
}

Result<nlohmann::json, Failure> readObject(const std::filesystem::path& file, std::size_t maxBytes)
{
    Result<nlohmann::json, Failure> value = read(file, maxBytes);
    // A failed read skips the type check and keeps its own reason.
    if (value && !value->is_object())
        return Failure { file, "not a JSON object", false };
    return value;
}

}
