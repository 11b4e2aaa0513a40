#pragma once
// Baked navigation meshes kept by a key of everything they are made from (the level geometry, the
// area, the build settings), so that a level is baked once: in this process's memory and, with a
// folder, in files that later runs read. Tiles are kept as the bytes the bake made, so a kept mesh is
// the baked one, byte for byte. No Recast or Detour type appears here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::navcache {

struct Tile {
    int x = 0, y = 0;
    std::vector<unsigned char> data;
};

struct Bake {
    std::vector<Tile> tiles;
};

// FNV-1a, 64 bits: the key of a bake's input.
class Hasher {
  public:
    void Bytes(const void* p, size_t n);
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Text(std::string_view s) { Bytes(s.data(), s.size()); }
    uint64_t value() const { return h_; }

  private:
    uint64_t h_ = 1469598103934665603ull;
};

enum class Source { Baked, Memory, Folder };

// The bake with that key from memory, else from `folder` (when not empty; a file that is unreadable,
// damaged or of another key counts as missing); null when neither has it.
std::shared_ptr<const Bake> Find(uint64_t key, const std::string& folder, Source& from);
// Keeps a bake in memory and, when `folder` is not empty, as a file there (written whole or not at
// all; a folder that cannot be written is skipped with a warning).
void Keep(uint64_t key, const std::shared_ptr<const Bake>& bake, const std::string& folder);
// Empties this process's memory of bakes.
void Forget();
// The file of a key in a folder.
std::string FileOf(const std::string& folder, uint64_t key);

}  // namespace engine::navcache
