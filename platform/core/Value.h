#pragma once
// A JSON-like value: what scene fields, prefab overrides and content tables are
// read as. The game reads tables through this type and never sees a parser.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/math/Math.h"

namespace rl {

class Value {
public:
    using Array = std::vector<Value>;
    using Object = std::map<std::string, Value, std::less<>>;
    enum class Type { Null, Bool, Number, String, Array, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_v(b) {}
    Value(int i) : m_v(double(i)) {}
    Value(std::int64_t i) : m_v(double(i)) {}
    Value(float f) : m_v(double(f)) {}
    Value(double d) : m_v(d) {}
    Value(const char* s) : m_v(std::string(s)) {}
    Value(std::string s) : m_v(std::move(s)) {}
    Value(std::string_view s) : m_v(std::string(s)) {}
    Value(Array a) : m_v(std::make_shared<Array>(std::move(a))) {}
    Value(Object o) : m_v(std::make_shared<Object>(std::move(o))) {}
    /// Frees nested arrays and objects without recursion, however deep they are.
    ~Value();
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) noexcept = default;

    Type type() const { return Type(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Number; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    /// Typed reads: return false (leaving `out` alone) when the value has another type.
    bool get(bool& out) const;
    bool get(int& out) const;
    bool get(float& out) const;
    bool get(double& out) const;
    bool get(std::string& out) const;
    /// [x, y] / [x, y, z] / [x, y, z, w] arrays, or {"x":..,"y":..} objects.
    bool get(Vec2& out) const;
    bool get(Vec3& out) const;
    bool get(Vec4& out) const;
    /// [r, g, b] or [r, g, b, a], 0..1; or a "#rrggbb[aa]" string.
    bool get(Color& out) const;
    /// Euler angles [x, y, z] in degrees, or a quaternion [x, y, z, w].
    bool get(Quat& out) const;

    /// Reads with a fallback.
    bool asBool(bool def = false) const {
        get(def);
        return def;
    }
    int asInt(int def = 0) const {
        get(def);
        return def;
    }
    float asFloat(float def = 0) const {
        get(def);
        return def;
    }
    std::string asString(std::string def = {}) const {
        get(def);
        return def;
    }

    std::size_t size() const;
    const Value& operator[](std::size_t i) const;
    /// Member of an object; a shared null value when absent.
    const Value& operator[](std::string_view key) const;
    bool has(std::string_view key) const;
    const Array& array() const;
    const Object& object() const;
    Array& mutableArray();
    Object& mutableObject();

    static const Value& null();
    std::string typeName() const;
    /// Compact JSON-ish text on one line, for log lines: at most about `maxBytes`
    /// long ("..." marks a cut) and at most kDumpDepth levels deep.
    std::string dump(std::size_t maxBytes = 240) const;
    static constexpr int kDumpDepth = 16;

private:
    std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> m_v;
};

}  // namespace rl
