/*
 * Turns JSON text into a Value tree, from memory, a file path or a content path. The entry points
 * are layered: readContent resolves the path and calls readFile, which loads the text and calls
 * parse, which drives a ValueSax through the library's event parser. On failure they return false
 * and leave the caller's Value untouched.
 */
#include "platform/scene/Json.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Asset.h"
#include "platform/core/File.h"

namespace rl::json {
namespace {

// Builds Values straight from the parser's events, without an intermediate tree.
struct ValueSax : nlohmann::json_sax<nlohmann::json> {
    std::vector<Value> stack;
    // Names awaiting their values, one per open member: in {"a": {"b": 1}} it holds a and b until
    // 1 takes b and the inner closing brace takes a.
    std::vector<std::string> keys;
    Value root;
    std::string error;

    // Places a finished value in the innermost open container, or makes it the root. A repeated
    // object key keeps the last value.
    bool add(Value v) {
        if (stack.empty()) {
            root = std::move(v);
        } else if (stack.back().isArray()) {
            stack.back().mutableArray().push_back(std::move(v));
        } else {
            stack.back().mutableObject().insert_or_assign(std::move(keys.back()), std::move(v));
            keys.pop_back();
        }
        return true;
    }
    bool null() override { return add(Value()); }
    bool boolean(bool v) override { return add(Value(v)); }
    bool number_integer(number_integer_t v) override { return add(Value(double(v))); }
    bool number_unsigned(number_unsigned_t v) override { return add(Value(double(v))); }
    bool number_float(number_float_t v, const string_t&) override { return add(Value(v)); }
    bool string(string_t& v) override { return add(Value(std::move(v))); }
    bool binary(binary_t&) override { return add(Value()); }
    bool tooDeep() {
        // Tested before the push, so 256 open containers are allowed and the 257th is refused.
        if (stack.size() < std::size_t(kMaxDepth)) return false;
        error = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
        return true;
    }
    bool start_object(std::size_t) override {
        if (tooDeep()) return false;
        stack.emplace_back(Value::Object{});
        return true;
    }
    bool key(string_t& k) override {
        keys.push_back(std::move(k));
        return true;
    }
    bool end_object() override {
        Value v = std::move(stack.back());
        stack.pop_back();
        return add(std::move(v));
    }
    bool start_array(std::size_t) override {
        if (tooDeep()) return false;
        stack.emplace_back(Value::Array{});
        return true;
    }
    bool end_array() override {
        Value v = std::move(stack.back());
        stack.pop_back();
        return add(std::move(v));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ..." -> from "line".
        std::string what = e.what();
        auto at = what.find("at line");
        // Skips "at ", leaving the "line " prefix that readFile tests for; a message without a
        // position is kept whole.
        error = at == std::string::npos ? what : what.substr(at + 3);
        return false;
    }
};

}  // namespace

bool parse(std::string_view text, Value& out, std::string& err) {
    ValueSax sax;
    bool ok = false;
    try {
        // Strict mode on, comment support off: a comment, or text after the document, is an error.
        // A handler that returns false ends the parse.
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true,
                                       false);
    } catch (const std::exception& e) {
        sax.error = e.what();
        ok = false;
    }
    if (!ok) {
        err = sax.error.empty() ? "unreadable JSON" : sax.error;
        return false;
    }
    out = std::move(sax.root);
    return true;
}

bool readFile(const std::string& path, Value& out, std::string& err) {
    std::string text;
    if (!readWholeFile(path, kMaxFileBytes, text, err)) return false;
    if (!parse(text, out, err)) {
        err = (err.rfind("line ", 0) == 0 ? "syntax error at " : "refused: ") + err;
        return false;
    }
    return true;
}

bool readContent(std::string_view contentPath, Value& out, std::string& err) {
    return readFile(assets::resolve(contentPath), out, err);
}

}  // namespace rl::json
