#pragma once

#include "core/HalfWorld/Library/AssetLibrary.h"
#include "core/Primitives/Canvas.h"
#include "platform/image/Image.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace dioravel::test {

// A small asset library written by the test into a fresh folder: manifests, sheets and an index.
class TestLibrary {
public:
    TestLibrary() { std::filesystem::create_directories(root()); }

    std::filesystem::path root() const { return m_folder / "library"; }

    // A strip of frames w x h, frame i filled with its own colour (20 * (i + 1), 40, 60).
    static Canvas strip(int w, int h, int frames)
    {
        Canvas sheet(w * frames, h);
        for (int i = 0; i < frames; ++i)
            sheet.rect(i * w, 0, w, h, frameColour(i));
        return sheet;
    }
    static RGBA frameColour(int i) { return { std::uint8_t(20 * (i + 1)), 40, 60, 255 }; }

    void write(const std::filesystem::path& relative, const std::string& text) const
    {
        std::filesystem::create_directories((root() / relative).parent_path());
        std::ofstream(root() / relative, std::ios::binary) << text;
    }
    // An asset folder with its manifest and, when given, its sheet.
    void asset(const std::filesystem::path& folder, const nlohmann::json& manifest, const Canvas* sheet = nullptr) const
    {
        write(folder / "manifest.json", manifest.dump());
        if (sheet)
            (void)ImageIO::writePng(root() / folder / "sheet.png", sheet->image());
    }
    // A still asset of one w x h frame in its category folder, its sheet drawn.
    void still(const std::string& category, const std::string& id, int w = 8, int h = 8, nlohmann::json extra = nlohmann::json::object()) const
    {
        nlohmann::json manifest = { { "id", id }, { "category", category }, { "size", { w, h } } };
        manifest.update(extra);
        Canvas sheet = strip(w, h, manifest.value("frames", 1));
        asset(std::filesystem::path(category) / id, manifest, &sheet);
    }
    void index(const nlohmann::json& json) const { write("index.json", json.dump()); }

    std::shared_ptr<const AssetLibrary> load() const { return std::make_shared<AssetLibrary>(root()); }

private:
    TempFolder m_folder;
};

// Puts a library in the place of the process-wide one while it lives; an empty one afterwards.
class SharedLibrary {
public:
    explicit SharedLibrary(std::shared_ptr<const AssetLibrary> library) { AssetLibrary::replaceShared(std::move(library)); }
    ~SharedLibrary() { AssetLibrary::replaceShared(std::make_shared<AssetLibrary>(m_empty.path())); }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

private:
    TempFolder m_empty;
};

// For test programs whose pictures and draw counts are those of the built-in art: registered as a
// global environment, it makes the shared library an empty one before any test, whatever the
// repository's library/ ships.
class EmptySharedLibrary : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_empty.emplace();
        AssetLibrary::replaceShared(std::make_shared<AssetLibrary>(m_empty->path()));
    }

private:
    std::optional<TempFolder> m_empty;
};

}
