#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Library/LibraryAsset.h"
#include "platform/image/Image.h"
#include "platform/stage/Texture.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// A read-only library of hand-made sprite assets on disk: found, indexed or scanned once when
// made; afterwards only its caches of decoded sheets and frame textures grow, under one lock, so
// every scene and world build of the process shares them.
class AssetLibrary {
public:
    // Indexes with more entries, and category folders with more assets, are read this far only.
    static constexpr std::size_t maxAssets = 20000;
    static constexpr std::size_t maxIndexBytes = std::size_t(32) << 20;
    static constexpr std::size_t maxManifestBytes = std::size_t(1) << 20;

    // Over the given folder, or the located one when none is given; a folder that holds nothing
    // usable gives an empty library, never a failure.
    explicit AssetLibrary(std::optional<std::filesystem::path> root);

    // The process-wide library, made on first use over the located folder.
    static std::shared_ptr<const AssetLibrary> shared();
    // Puts another library in its place from now on (tests and tools that bring their own).
    static void replaceShared(std::shared_ptr<const AssetLibrary> library);

    // HAVRELLE_LIBRARY when it names something that exists; else the first "library" folder
    // holding an index.json, then the first holding a category folder, found walking up from the
    // executable's folder, the folder of argument 0 and the current folder.
    static std::optional<std::filesystem::path> locate();
    // The entry objects of an index: its "assets" list, or the index itself when that is a list;
    // none unless every element is an object.
    static const nlohmann::json* indexEntries(const nlohmann::json& index);
    // The assets in the category folders of a root, in category order, then by folder name.
    static std::vector<LibraryAsset> scan(const std::filesystem::path& root);

    const std::optional<std::filesystem::path>& root() const { return m_root; }
    // Sorted by category, then id; stable.
    const std::vector<LibraryAsset>& all() const { return m_all; }
    // The first asset of the id in all() order; exact and case-sensitive.
    const LibraryAsset* asset(std::string_view id) const;
    std::vector<const LibraryAsset*> assets(std::string_view category) const;

    struct Scored {
        const LibraryAsset* asset;
        double score;
    };
    // The assets that suit a query, best first; equal scores by id, then in all() order.
    std::vector<Scored> scored(const std::vector<std::string>& tags, const std::vector<std::string>& biomes,
        const std::vector<std::string>& time, std::optional<std::string_view> category, bool requireTag) const;

    // The decoded sheet.png of an asset; none (with a line naming the asset) when it cannot be
    // read. A failure is not remembered.
    std::shared_ptr<const Image> sheet(const LibraryAsset& asset) const;
    // The pixels of one frame (clamped into the strip) as a canvas; none without a sheet, or
    // when the frame lies wholly outside it.
    std::optional<Canvas> frameCanvas(const LibraryAsset& asset, std::int64_t frame) const;
    // One frame as a nearest-filtered texture, cached under the clamped frame.
    TexturePtr texture(const LibraryAsset& asset, std::int64_t frame) const;
    // Frames 0 up to frames - 1, leaving out those that yield no texture.
    std::vector<TexturePtr> frames(const LibraryAsset& asset) const;

private:
    void load();

    std::optional<std::filesystem::path> m_root;
    std::vector<LibraryAsset> m_all;
    std::map<std::string, std::size_t, std::less<>> m_byID;

    mutable std::mutex m_lock;
    mutable std::map<std::string, std::shared_ptr<const Image>, std::less<>> m_sheets;
    mutable std::map<std::string, TexturePtr, std::less<>> m_textures;
};

// A placeable picture of one frame of an asset, or none without its pixels.
std::optional<PropArt> libraryPropArt(const LibraryAsset& asset, std::int64_t frame, const AssetLibrary& library);

}
