/*
 * Keeps finished navigation bakes under a 64-bit key in two places: a map shared by the whole
 * process and, when a folder is given, one checksummed file per key. Find asks the map first and
 * then the folder, and puts a bake read from disk into the map through Keep. Keep stores a new
 * bake in the map and then writes its file. The mutex covers the map alone, so disk work never
 * holds up another thread's lookup.
 */
#include "engine/physics/navigation_cache.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <system_error>

#include "engine/log.h"

namespace engine::navcache {

namespace {

namespace fs = std::filesystem;

// A file: magic, format, key, tile count, then per tile x, y, size and bytes, then the FNV-1a of all
// that (a file cut short or damaged is told from a good one).
constexpr char kMagic[8] = {'I', 'V', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kFormat = 1;
constexpr uint32_t kMaxTiles = 1u << 14;
constexpr uint32_t kMaxTileBytes = 64u << 20;
constexpr size_t kKeptInMemory = 16;  // levels, well above what one run plays

// Both containers hold the same keys and change together under the mutex. A bake dropped from here
// lives on while a caller still holds its pointer.
struct Memory {
    std::mutex mutex;
    std::map<uint64_t, std::shared_ptr<const Bake>> bakes;
    std::list<uint64_t> order;  // oldest first
};

Memory& TheMemory() {
    static Memory m;
    return m;
}

// Holds a reference, so the byte vector must outlive it. at_ never passes the end, which keeps the
// unsigned subtraction in the bounds checks from wrapping.
class Reader {
  public:
    explicit Reader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    template <class T>
    bool Value(T& out) {
        if (bytes_.size() - at_ < sizeof out) return false;
        std::memcpy(&out, bytes_.data() + at_, sizeof out);
        at_ += sizeof out;
        return true;
    }
    // The length is checked before the copy, so a wrong size in a file fails here without
    // allocating for it.
    bool Bytes(std::vector<unsigned char>& out, size_t n) {
        if (bytes_.size() - at_ < n) return false;
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return true;
    }
    size_t at() const { return at_; }

  private:
    const std::vector<unsigned char>& bytes_;
    size_t at_ = 0;
};

void PutBytes(std::vector<unsigned char>& out, const void* p, size_t n) {
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, p, n);
}

template <class T>
void Put(std::vector<unsigned char>& out, const T& v) {
    PutBytes(out, &v, sizeof v);
}

uint64_t Checksum(const unsigned char* p, size_t n) {
    Hasher h;
    h.Bytes(p, n);
    return h.value();
}

// Returns null on any mismatch, which Find treats as a miss. The last 8 bytes are the checksum and
// the rest is the body: a bake without tiles has 8 + 4 + 8 + 4 = 24 body bytes, 32 in all.
std::shared_ptr<const Bake> ReadFile(const std::string& path, uint64_t key) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(uint64_t)) return nullptr;
    const size_t body = bytes.size() - sizeof(uint64_t);
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + body, sizeof stored);
    if (stored != Checksum(bytes.data(), body)) return nullptr;

    Reader r(bytes);
    char magic[sizeof kMagic];
    uint32_t format = 0, count = 0;
    uint64_t fileKey = 0;
    if (!r.Value(magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return nullptr;
    if (!r.Value(format) || format != kFormat || !r.Value(fileKey) || fileKey != key) return nullptr;
    if (!r.Value(count) || count > kMaxTiles) return nullptr;
    auto bake = std::make_shared<Bake>();
    bake->tiles.resize(count);
    for (Tile& t : bake->tiles) {
        uint32_t size = 0;
        if (!r.Value(t.x) || !r.Value(t.y) || !r.Value(size) || size == 0 || size > kMaxTileBytes ||
            !r.Bytes(t.data, size))
            return nullptr;
    }
    // The reader also spans the checksum, so this rejects tiles that ran into it as well as bytes
    // left over after the last tile.
    if (r.at() != body) return nullptr;
    return bake;
}

void WriteFile(const std::string& folder, uint64_t key, const Bake& bake) {
    std::vector<unsigned char> bytes;
    PutBytes(bytes, kMagic, sizeof kMagic);
    Put(bytes, kFormat);
    Put(bytes, key);
    Put(bytes, static_cast<uint32_t>(bake.tiles.size()));
    for (const Tile& t : bake.tiles) {
        Put(bytes, t.x);
        Put(bytes, t.y);
        Put(bytes, static_cast<uint32_t>(t.data.size()));
        PutBytes(bytes, t.data.data(), t.data.size());
    }
    // The checksum is computed before Put grows the vector, so it covers everything except itself.
    Put(bytes, Checksum(bytes.data(), bytes.size()));

    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string path = FileOf(folder, key);
    // Written beside the file and renamed over it: runs baking the same level at once each leave a whole
    // file.
    const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing here brings a failed write to light before the rename can replace a good file.
        if (!out.flush()) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        Log::Warning("Navigation mesh not kept in '" + folder + "': cannot write " + path);
    }
}

}  // namespace

// The state carries over between calls: hashing "ab" and then "c" gives the same value as "abc".
void Hasher::Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        h_ ^= b[i];
        h_ *= 1099511628211ull;
    }
}

// Zero-padded to 16 hex digits, so key 255 becomes 00000000000000ff.navmesh.
std::string FileOf(const std::string& folder, uint64_t key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return (fs::path(folder) / name).string();
}

// `from` is set only when a bake is found; on null it keeps the caller's value.
std::shared_ptr<const Bake> Find(uint64_t key, const std::string& folder, Source& from) {
    {
        Memory& m = TheMemory();
        std::lock_guard<std::mutex> lock(m.mutex);
        if (auto it = m.bakes.find(key); it != m.bakes.end()) {
            from = Source::Memory;
            return it->second;
        }
    }
    if (folder.empty()) return nullptr;
    auto bake = ReadFile(FileOf(folder, key), key);
    if (!bake) return nullptr;
    from = Source::Folder;
    // The empty folder name stops Keep from rewriting the file just read.
    Keep(key, bake, "");
    return bake;
}

void Keep(uint64_t key, const std::shared_ptr<const Bake>& bake, const std::string& folder) {
    {
        Memory& m = TheMemory();
        std::lock_guard<std::mutex> lock(m.mutex);
        // A key already present keeps its first bake and its place in the order.
        if (m.bakes.emplace(key, bake).second) {
            m.order.push_back(key);
            // The 17th key pushes out the one added first; lookups do not renew a key's place.
            if (m.order.size() > kKeptInMemory) {
                m.bakes.erase(m.order.front());
                m.order.pop_front();
            }
        }
    }
    if (!folder.empty()) WriteFile(folder, key, *bake);
}

void Forget() {
    Memory& m = TheMemory();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.bakes.clear();
    m.order.clear();
}

}  // namespace engine::navcache
