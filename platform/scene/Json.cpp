#include "platform/scene/Json.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Asset.h"

namespace rl::json {
namespace {

Value toValue(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return Value();
        case nlohmann::json::value_t::boolean: return Value(j.get<bool>());
        case nlohmann::json::value_t::number_integer: return Value(double(j.get<std::int64_t>()));
        case nlohmann::json::value_t::number_unsigned: return Value(double(j.get<std::uint64_t>()));
        case nlohmann::json::value_t::number_float: return Value(j.get<double>());
        case nlohmann::json::value_t::string: return Value(j.get_ref<const std::string&>());
        case nlohmann::json::value_t::array: {
            Value::Array a;
            a.reserve(j.size());
            for (auto& e : j) a.push_back(toValue(e));
            return Value(std::move(a));
        }
        case nlohmann::json::value_t::object: {
            Value::Object o;
            for (auto it = j.begin(); it != j.end(); ++it) o.emplace(it.key(), toValue(it.value()));
            return Value(std::move(o));
        }
        default: return Value();
    }
}

}  // namespace

bool parse(std::string_view text, Value& out, std::string& err) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text.begin(), text.end(), nullptr, true, false);
    } catch (const nlohmann::json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ..." -> from "line".
        std::string what = e.what();
        auto at = what.find("at line");
        err = at == std::string::npos ? what : what.substr(at + 3);
        return false;
    } catch (const std::exception& e) {
        err = e.what();
        return false;
    }
    out = toValue(j);
    return true;
}

bool readFile(const std::string& path, Value& out, std::string& err) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        err = "cannot open \"" + path + "\"";
        return false;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    if (!parse(ss.str(), out, err)) {
        err = "syntax error at " + err;
        return false;
    }
    return true;
}

bool readContent(std::string_view contentPath, Value& out, std::string& err) {
    return readFile(assets::resolve(contentPath), out, err);
}

}  // namespace rl::json
