/*
 * Stores a map's records as a fixed header followed by untagged binary fields, and reads them
 * back. Records and ParseRecords are mirror images: with no names or types in the data, both must
 * visit the same fields in the same order and widths. ReadMapSidecar goes from the cheap checks to
 * the costly ones (magic, version, JSON size, then the records' size and hash) and parses last.
 * Reader throws Truncated when the bytes run out, and ReadMapSidecar turns that into an Error.
 */
#include "openworld/map_sidecar.h"

#include "platform/crypto/crypto.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>

namespace hd {
namespace {

// Put and Get copy values byte for byte, without swapping, so the machine's order is the file's
// order.
static_assert(std::endian::native == std::endian::little, "sidecar fields are stored little-endian");

constexpr char kMagic[8] = {'H', 'D', 'M', 'A', 'P', 'R', 'E', 'C'};
// A file with another number is refused, so a change to the layout of header or records needs a
// new one.
constexpr uint32_t kVersion = 1;
// magic, version, JSON size and hash, records size and hash
constexpr size_t kHeaderSize = sizeof kMagic + 4 + 8 + 32 + 8 + 32;

class Writer {
public:
    std::string out;
    template <typename T>
    void Put(T value) {
        // The type of the argument decides the width in the file, which is why callers cast to a
        // fixed-size type first.
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out.append(bytes, sizeof(T));
    }
    // Counts take 32 bits, matching Reader::Count.
    void Count(size_t n) { Put(uint32_t(n)); }
    void Point(const MapPoint& p) {
        Put(int32_t(p.x));
        Put(int32_t(p.y));
        Put(int32_t(p.z));
    }
    void Objects(const std::vector<EnviromentSerializable>& list) {
        Count(list.size());
        for (const EnviromentSerializable& e : list) {
            Put(int32_t(e.index));
            Point(e.position);
        }
    }
};

// `what` is not owned; the callers pass string literals, which outlive the throw.
struct Truncated {
    const char* what;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    template <typename T>
    T Get(const char* what) {
        // `at_` never passes the end, so the subtraction cannot wrap below zero.
        if (bytes_.size() - at_ < sizeof(T)) throw Truncated{what};
        T value;
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    /// A count of entries at least `entryBytes` long each, no more than the bytes left can hold.
    size_t Count(size_t entryBytes, const char* what) {
        const size_t n = Get<uint32_t>(what);
        // Dividing avoids an overflow that multiplying could cause, and the check stops a damaged
        // count from asking for a huge allocation. With 40 bytes left and entries of 16, a count
        // of 2 passes and 3 throws.
        if (n > (bytes_.size() - at_) / entryBytes) throw Truncated{what};
        return n;
    }
    MapPoint Point(const char* what) {
        MapPoint p;
        p.x = Get<int32_t>(what);
        p.y = Get<int32_t>(what);
        p.z = Get<int32_t>(what);
        return p;
    }
    std::vector<EnviromentSerializable> Objects(const char* what) {
        // An object takes 16 bytes: 4 for the index and 12 for the position.
        std::vector<EnviromentSerializable> list(Count(16, what));
        for (EnviromentSerializable& e : list) {
            e.index = Get<int32_t>(what);
            e.position = Point(what);
        }
        return list;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

std::string Records(const MapSerializable& map) {
    Writer w;
    w.Point(map.playerPosition);
    w.Count(map.voronoi.sites.size());
    for (const SiteSerializable& site : map.voronoi.sites) {
        w.Point(site.center);
        w.Count(site.edges.size());
        for (const EdgesSerializable& group : site.edges) {
            w.Count(group.edges.size());
            for (const EdgeSerializable& end : group.edges) {
                // One byte for the side and 12 for the position make the 13 bytes per end that
                // ParseRecords counts with.
                w.Put(uint8_t(end.LR));
                w.Point(end.position);
            }
        }
    }
    w.Count(map.chunks.size());
    for (const ChunkSerializable& chunk : map.chunks) {
        w.Put(int32_t(chunk.type));
        w.Point(chunk.position);
        w.Objects(chunk.enviromentObjects);
        w.Objects(chunk.enviromentObjectsNonCollider);
        w.Objects(chunk.monumentObjects);
    }
    // The grid as two planes: chunk indices, then one flag byte per square.
    w.Count(map.grid.size());
    for (const MapCellSerializable& cell : map.grid) w.Put(int32_t(cell.indexChunk));
    // Bit 1 is `full` and bit 2 is `occupation`, so a cell with both is stored as 3.
    for (const MapCellSerializable& cell : map.grid) w.Put(uint8_t((cell.full ? 1 : 0) | (cell.occupation ? 2 : 0)));
    return std::move(w.out);
}

// Each Count is given the smallest size an entry can have, with its nested lists empty, so that a
// valid file is never refused.
MapSerializable ParseRecords(std::span<const uint8_t> bytes) {
    Reader r(bytes);
    MapSerializable map;
    map.playerPosition = r.Point("playerPosition");
    // A site has at least its centre (12) and its count of groups (4).
    map.voronoi.sites.resize(r.Count(16, "voronoi.sites"));
    for (SiteSerializable& site : map.voronoi.sites) {
        site.center = r.Point("voronoi.sites");
        // An empty group is just its own count of 4 bytes.
        site.edges.resize(r.Count(4, "voronoi.sites.edges"));
        for (EdgesSerializable& group : site.edges) {
            group.edges.resize(r.Count(13, "voronoi.sites.edges"));
            for (EdgeSerializable& end : group.edges) {
                end.LR = r.Get<uint8_t>("voronoi.sites.edges.LR") == 0 ? Type::LEFT : Type::RIGHT;
                end.position = r.Point("voronoi.sites.edges.position");
            }
        }
    }
    // 28 is the type (4), the position (12) and the counts of three lists (12).
    map.chunks.resize(r.Count(28, "chunks"));
    for (ChunkSerializable& chunk : map.chunks) {
        chunk.type = r.Get<int32_t>("chunks.type");
        chunk.position = r.Point("chunks.position");
        chunk.enviromentObjects = r.Objects("chunks.enviromentObjects");
        chunk.enviromentObjectsNonCollider = r.Objects("chunks.enviromentObjectsNonCollider");
        chunk.monumentObjects = r.Objects("chunks.monumentObjects");
    }
    // A square takes 4 bytes in the index plane and 1 in the flag plane. One count serves both
    // planes.
    map.grid.resize(r.Count(5, "grid"));
    for (MapCellSerializable& cell : map.grid) cell.indexChunk = r.Get<int32_t>("grid.indexChunk");
    for (MapCellSerializable& cell : map.grid) {
        const uint8_t flags = r.Get<uint8_t>("grid");
        cell.full = flags & 1;
        cell.occupation = flags & 2;
    }
    // Leftover bytes mean that the data does not follow this layout, even though each field could
    // be read.
    if (!r.AtEnd()) throw Truncated{"the end of the records"};
    return map;
}

}  // namespace

std::string WriteMapSidecar(const MapSerializable& map, std::string_view json) {
    // The records are built first because the header in front of them holds their size and hash.
    const std::string records = Records(map);
    Writer w;
    w.out.reserve(kHeaderSize + records.size());
    w.out.append(kMagic, sizeof kMagic);
    w.Put(kVersion);
    w.Put(uint64_t(json.size()));
    for (uint8_t b : crypto::Sha256(crypto::AsBytes(json))) w.Put(b);
    w.Put(uint64_t(records.size()));
    for (uint8_t b : crypto::Sha256(crypto::AsBytes(records))) w.Put(b);
    w.out += records;
    return std::move(w.out);
}

Result<SidecarStamp> ReadSidecarStamp(std::span<const uint8_t> bytes, std::string_view source) {
    // Checking the full header size first means that the reads below cannot run out of bytes; this
    // function has no handler for Truncated.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return Error{fmt::format("map sidecar \"{}\" is not a map sidecar", source)};
    Reader r(bytes.subspan(sizeof kMagic));
    if (const uint32_t version = r.Get<uint32_t>("version"); version != kVersion)
        return Error{fmt::format("map sidecar \"{}\" has format {}, this game reads {}", source, version, kVersion)};
    SidecarStamp stamp;
    stamp.jsonSize = r.Get<uint64_t>("jsonSize");
    for (uint8_t& b : stamp.jsonSha256) b = r.Get<uint8_t>("jsonSha256");
    return stamp;
}

Result<MapSerializable> ReadMapSidecar(std::span<const uint8_t> bytes, uint64_t jsonSize, std::string_view source) {
    auto stamp = ReadSidecarStamp(bytes, source);
    if (!stamp) return Error{stamp.error()};
    if (stamp->jsonSize != jsonSize)
        return Error{fmt::format("map sidecar \"{}\" was made from a JSON of {} bytes, the JSON has {}", source,
                                 stamp->jsonSize, jsonSize)};
    // The last 40 header bytes are the records' size (8) and hash (32). The header is 92 bytes
    // long, so this starts at 52, just after the JSON's hash.
    Reader header(bytes.subspan(kHeaderSize - 40));
    const uint64_t recordsSize = header.Get<uint64_t>("recordsSize");
    std::array<uint8_t, 32> recordsHash;
    for (uint8_t& b : recordsHash) b = header.Get<uint8_t>("recordsSha256");
    const std::span<const uint8_t> records = bytes.subspan(kHeaderSize);
    // The size is compared first, so records of the wrong length are refused without being hashed.
    if (records.size() != recordsSize || crypto::Sha256(records) != recordsHash)
        return Error{fmt::format("map sidecar \"{}\" is damaged (its records do not match their hash)", source)};
    try {
        return ParseRecords(records);
    } catch (const Truncated& t) {
        return Error{fmt::format("map sidecar \"{}\": {} is cut short or malformed", source, t.what)};
    }
}

}  // namespace hd
