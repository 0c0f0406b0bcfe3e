// Values and log lines stay safe however large or deep the input that made them.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Value.h"

using namespace rl;

namespace {
// Wraps the number 1 from the inside out. nested(2, false) gives [[1]], and nested(2, true) gives
// {"children":{"children":1}}.
Value nested(int depth, bool objects) {
    Value v = 1;
    for (int i = 0; i < depth; ++i) {
        if (objects)
            v = Value(Value::Object{{"children", std::move(v)}});
        else
            v = Value(Value::Array{std::move(v)});
    }
    return v;
}
}  // namespace

TEST(ValueLimits, DeepValuesAreFreedAndDumpedWithoutRecursingThroughThem) {
    for (bool objects : {false, true}) {
        SCOPED_TRACE(objects ? "objects" : "arrays");
        std::string text;
        {
            // At this depth, freeing or dumping with one function call per level could exhaust the
            // stack.
            Value deep = nested(265000, objects);
            text = deep.dump();
            Value copy = deep;  // shared: freed once, by whichever goes last
        }
        // The limit is 240 characters of text plus the three dots that mark a cut.
        EXPECT_LE(text.size(), 240u + 3u);
        EXPECT_NE(text.find(objects ? "{...}" : "[...]"), std::string::npos);
    }
}

TEST(ValueLimits, DumpIsOneBoundedLine) {
    Value::Array many;
    for (int i = 0; i < 1000000; ++i) many.emplace_back(i);
    const std::string big = Value(many).dump();
    // A million numbers far exceed the limit, so the length must be met exactly and not just kept
    // under.
    EXPECT_EQ(big.size(), 240u + 3u);
    EXPECT_EQ(big.substr(big.size() - 3), "...");
    EXPECT_EQ(Value("two\nlines \"quoted\"").dump(), R"("two\nlines \"quoted\"")");
    EXPECT_EQ(Value(Value::Object{{"a", Value::Array{1, true, nullptr}}}).dump(), R"({"a":[1,true,null]})");
}

TEST(LogLimits, EveryLineIsOneLineOfBoundedLength) {
    LogCapture log;
    logError("huge: ", std::string(7000000, 'x'));
    logError("first\nsecond\r\nthird");
    ASSERT_EQ(log.entries().size(), 2u);
    // The 40 spare bytes leave room for the closing note that says how much was cut.
    EXPECT_LE(log.entries()[0].text.size(), kMaxLogLine + 40);
    EXPECT_NE(log.entries()[0].text.find("more bytes)"), std::string::npos);
    // Each line-break character becomes one space, so "\n" leaves one and "\r\n" leaves two.
    EXPECT_EQ(log.entries()[1].text, "first second  third");
}
