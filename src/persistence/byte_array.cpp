/*
 * Packs a record's type name and fields into a two-item CBOR array and unpacks it again with
 * checks. Reading feeds the bytes through a SAX parser that builds the document while counting its
 * nesting, then compares the stored name with the wanted one before handing over the fields.
 * Failures come back as errors naming the wanted type.
 */
#include "persistence/byte_array.h"

namespace hd::detail {
namespace {

// Records nest a handful of levels; bytes from a peer nested deeper than this are refused
// before the recursive decoder can run out of stack.
constexpr int kMaxDepth = 64;

class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    explicit DepthLimitedBuilder(Json& out) : Base(out, false) {}

    bool start_object(std::size_t n) { return Enter() && Base::start_object(n); }
    bool start_array(std::size_t n) { return Enter() && Base::start_array(n); }
    bool end_object() { return Leave() && Base::end_object(); }
    bool end_array() { return Leave() && Base::end_array(); }

    bool tooDeep() const { return tooDeep_; }

private:
    bool Enter() {
        // Depth 64 passes and 65 ends the parse, since returning false stops it; the record's
        // outer array already takes one level.
        tooDeep_ = ++depth_ > kMaxDepth;
        return !tooDeep_;
    }
    bool Leave() {
        --depth_;
        return true;
    }

    int depth_ = 0;
    bool tooDeep_ = false;
};

}  // namespace

Bytes WriteRecordBytes(std::string_view type, const Json& fields) {
    return Json::to_cbor(Json::array({std::string(type), fields}));
}

Result<Json> ReadRecordBytes(std::string_view type, ByteView bytes) {
    if (bytes.empty()) return Error{fmt::format("no bytes for {}", type)};
    Json decoded;
    DepthLimitedBuilder builder(decoded);
    bool ok = false;
    try {
        // The final true asks for strict parsing, so bytes left over after the array count as
        // damage.
        ok = Json::sax_parse(bytes.begin(), bytes.end(), &builder, nlohmann::json::input_format_t::cbor, true);
    } catch (const std::exception&) {
        ok = false;
    }
    // Tested first because a depth refusal also leaves ok false and would otherwise be reported as
    // damage.
    if (builder.tooDeep()) return Error{fmt::format("bytes of {} nest deeper than {} levels", type, kMaxDepth)};
    if (!ok || builder.is_errored()) return Error{fmt::format("bytes of {} are damaged ({} bytes)", type, bytes.size())};
    if (!decoded.is_array() || decoded.size() != 2 || !decoded[0].is_string())
        return Error{fmt::format("bytes of {} do not hold a record", type)};
    auto& held = decoded[0].get_ref<const std::string&>();
    if (held != type) return Error{fmt::format("bytes hold a {}, not a {}", held, type)};
    return std::move(decoded[1]);
}

}  // namespace hd::detail
