/*
 * Reads, edits, prints and frees the JSON-like tree held in a Value. The get overloads return
 * false and leave their output alone when the type does not fit, and lookups that miss return a
 * shared null, so a chain such as v["pos"]["x"] needs only one check at its end. Arrays and
 * objects sit behind shared pointers: readers use them directly, while mutableArray and
 * mutableObject first make a private copy if anyone else holds the same one. The destructor
 * follows the same ownership count.
 */
#include "platform/core/Value.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace rl {

// Static because lookups return references, and a miss needs something that outlives the call.
const Value& Value::null() {
    static const Value v;
    return v;
}

// Only a real bool is taken. The reverse is allowed: get(int) reads true as 1.
bool Value::get(bool& out) const {
    if (auto* b = std::get_if<bool>(&m_v)) {
        out = *b;
        return true;
    }
    return false;
}
bool Value::get(int& out) const {
    if (auto* d = std::get_if<double>(&m_v)) {
        // Converting a double outside int's range is undefined, so NaN, infinities and values like
        // 1e10 are refused before the cast. Fractions are cut towards zero: -2.9 becomes -2.
        if (!std::isfinite(*d) || *d > 2147483647.0 || *d < -2147483648.0) return false;
        out = int(*d);
        return true;
    }
    if (auto* b = std::get_if<bool>(&m_v)) {
        out = *b ? 1 : 0;
        return true;
    }
    return false;
}
bool Value::get(float& out) const {
    if (auto* d = std::get_if<double>(&m_v)) {
        out = float(*d);
        return true;
    }
    return false;
}
bool Value::get(double& out) const {
    if (auto* d = std::get_if<double>(&m_v)) {
        out = *d;
        return true;
    }
    return false;
}
bool Value::get(std::string& out) const {
    if (auto* s = std::get_if<std::string>(&m_v)) {
        out = *s;
        return true;
    }
    return false;
}

// Takes a list of exactly n numbers or an object with the n keys; extra keys are ignored, a
// missing one reads as null and fails. out may be partly written on failure, so callers pass a
// local array and copy it only on success.
static bool readFloats(const Value& v, float* out, std::size_t n, const char* const* keys) {
    if (v.isArray()) {
        if (v.size() != n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (!v[i].get(out[i])) return false;
        return true;
    }
    if (v.isObject()) {
        for (std::size_t i = 0; i < n; ++i)
            if (!v[keys[i]].get(out[i])) return false;
        return true;
    }
    return false;
}

bool Value::get(Vec2& out) const {
    static const char* k[] = {"x", "y"};
    float f[2];
    if (!readFloats(*this, f, 2, k)) return false;
    out = {f[0], f[1]};
    return true;
}
bool Value::get(Vec3& out) const {
    static const char* k[] = {"x", "y", "z"};
    float f[3];
    if (!readFloats(*this, f, 3, k)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}
bool Value::get(Vec4& out) const {
    static const char* k[] = {"x", "y", "z", "w"};
    float f[4];
    if (!readFloats(*this, f, 4, k)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}
bool Value::get(Color& out) const {
    if (auto* s = std::get_if<std::string>(&m_v)) {
        unsigned r, g, b, a = 255;
        // The length is tested because sscanf ignores trailing text and accepts a single digit for
        // %2x. "#ff8000" gives 255, 128, 0 and the preset alpha 255, so about (1, 0.502, 0, 1).
        if (s->size() == 7 && std::sscanf(s->c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) {
        } else if (s->size() == 9 && std::sscanf(s->c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4) {
        } else {
            return false;
        }
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return true;
    }
    if (isArray() && (size() == 3 || size() == 4)) {
        // List components are used as they stand, without division by 255; with three of them
        // alpha stays 1.
        float f[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < size(); ++i)
            if (!(*this)[i].get(f[i])) return false;
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
    return false;
}
bool Value::get(Quat& out) const {
    // Three numbers are Euler angles, four are x, y, z, w and get normalized. The object form that
    // Vec3 and Vec4 accept is refused here.
    if (isArray() && size() == 3) {
        Vec3 e;
        if (!get(e)) return false;
        out = fromEuler(e);
        return true;
    }
    if (isArray() && size() == 4) {
        Vec4 q;
        if (!get(q)) return false;
        out = Quat{q.x, q.y, q.z, q.w}.normalized();
        return true;
    }
    return false;
}

std::size_t Value::size() const {
    if (auto* a = std::get_if<std::shared_ptr<Array>>(&m_v)) return (*a)->size();
    if (auto* o = std::get_if<std::shared_ptr<Object>>(&m_v)) return (*o)->size();
    return 0;
}

const Value& Value::operator[](std::size_t i) const {
    if (auto* a = std::get_if<std::shared_ptr<Array>>(&m_v))
        if (i < (*a)->size()) return (**a)[i];
    return null();
}

// A missing key and a key set to null look the same here; has() tells them apart.
const Value& Value::operator[](std::string_view key) const {
    if (auto* o = std::get_if<std::shared_ptr<Object>>(&m_v)) {
        auto it = (*o)->find(key);
        if (it != (*o)->end()) return it->second;
    }
    return null();
}

bool Value::has(std::string_view key) const {
    if (auto* o = std::get_if<std::shared_ptr<Object>>(&m_v)) return (*o)->find(key) != (*o)->end();
    return false;
}

const Value::Array& Value::array() const {
    static const Array empty;
    if (auto* a = std::get_if<std::shared_ptr<Array>>(&m_v)) return **a;
    return empty;
}
const Value::Object& Value::object() const {
    static const Object empty;
    if (auto* o = std::get_if<std::shared_ptr<Object>>(&m_v)) return **o;
    return empty;
}
Value::Array& Value::mutableArray() {
    // Any other content is discarded and replaced by an empty array.
    if (!isArray()) m_v = std::make_shared<Array>();
    auto& p = std::get<std::shared_ptr<Array>>(m_v);
    // Copied when shared, so the edit does not show in other holders. Sharing is tested only here,
    // so ask for the reference again once the value may have been copied.
    if (p.use_count() > 1) p = std::make_shared<Array>(*p);
    return *p;
}
Value::Object& Value::mutableObject() {
    if (!isObject()) m_v = std::make_shared<Object>();
    auto& p = std::get<std::shared_ptr<Object>>(m_v);
    if (p.use_count() > 1) p = std::make_shared<Object>(*p);
    return *p;
}

std::string Value::typeName() const {
    switch (type()) {
        case Type::Null:
            return "null";
        case Type::Bool:
            return "bool";
        case Type::Number:
            return "number";
        case Type::String:
            return "string";
        case Type::Array:
            return "array";
        case Type::Object:
            return "object";
    }
    return "?";
}

namespace {
void dumpInto(const Value& v, std::string& out, std::size_t limit, int depth) {
    // Tested between pieces, not within them, so out can run past the limit; dump() trims it.
    if (out.size() >= limit) return;
    switch (v.type()) {
        case Value::Type::Null:
            out += "null";
            return;
        case Value::Type::Bool:
            out += v.asBool() ? "true" : "false";
            return;
        case Value::Type::Number: {
            double d = 0;
            v.get(d);
            // Default stream precision keeps six significant digits, so 1234567 prints as
            // 1.23457e+06. The text is for reading, not for loading back.
            std::ostringstream s;
            s << d;
            out += s.str();
            return;
        }
        case Value::Type::String: {
            out += '"';
            for (char c : v.asString()) {
                if (out.size() >= limit) return;
                if (c == '\n')
                    out += "\\n";
                else if (c == '\r')
                    out += "\\r";
                else if (c == '"' || c == '\\')
                    out += {'\\', c};
                else
                    out += c;
            }
            out += '"';
            return;
        }
        case Value::Type::Array:
        case Value::Type::Object:
            break;
    }
    bool arr = v.isArray();
    // Bounds the recursion for deeply nested input.
    if (depth >= Value::kDumpDepth) {
        out += arr ? "[...]" : "{...}";
        return;
    }
    out += arr ? '[' : '{';
    bool first = true;
    if (arr) {
        for (auto& e : v.array()) {
            if (out.size() >= limit) return;
            if (!first) out += ',';
            first = false;
            dumpInto(e, out, limit, depth + 1);
        }
    } else {
        for (auto& [k, e] : v.object()) {
            if (out.size() >= limit) return;
            if (!first) out += ',';
            first = false;
            // The key is wrapped in a Value to get the same quoting and escaping as a string.
            dumpInto(Value(k), out, limit, depth + 1);
            out += ':';
            dumpInto(e, out, limit, depth + 1);
        }
    }
    out += arr ? ']' : '}';
}
}  // namespace

std::string Value::dump(std::size_t maxBytes) const {
    std::string out;
    dumpInto(*this, out, maxBytes, 0);
    // Reaching the limit counts as cut, so the result can be up to maxBytes + 3 bytes long.
    if (out.size() >= maxBytes) {
        out.resize(maxBytes);
        out += "...";
    }
    return out;
}

Value::~Value() {
    // Children that only this value holds are moved onto a list and freed one by one,
    // so a deeply nested document does not free itself by recursion.
    auto nested = [](const Value& c) {
        // The pointer is null once the value has been moved from, as happens to the children taken
        // by own.
        if (auto* a = std::get_if<std::shared_ptr<Array>>(&c.m_v)) return *a != nullptr;
        if (auto* o = std::get_if<std::shared_ptr<Object>>(&c.m_v)) return *o != nullptr;
        return false;
    };
    auto own = [&](Value& v, std::vector<Value>& list) {
        // Only a sole owner may empty the container; with other holders the children must stay in
        // place.
        if (auto* a = std::get_if<std::shared_ptr<Array>>(&v.m_v); a && *a && a->use_count() == 1) {
            for (Value& c : **a)
                if (nested(c)) list.push_back(std::move(c));
        } else if (auto* o = std::get_if<std::shared_ptr<Object>>(&v.m_v); o && *o && o->use_count() == 1) {
            for (auto& [k, c] : **o)
                if (nested(c)) list.push_back(std::move(c));
        }
    };
    if (!nested(*this)) return;
    std::vector<Value> list;
    own(*this, list);
    while (!list.empty()) {
        // Taken out before own runs, because own pushes to the same list and may reallocate it.
        // For [[[1]]] the list holds [[1]], then [1], then nothing: each v is destroyed with no
        // nested child left in it.
        Value v = std::move(list.back());
        list.pop_back();
        own(v, list);
    }
}

}  // namespace rl
