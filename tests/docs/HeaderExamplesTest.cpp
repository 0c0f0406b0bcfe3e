// The code examples that engine headers show compile here, and each must read
// exactly as in its header, so an example cannot drift from the API it shows.
// An example is the first run of "//   " lines in the header's opening comment;
// here it stands between "// example: <header>" and "// end of example".
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Registry.h"

namespace {

// example: platform/core/Registry.h
class Foo : public rl::Component {
    RL_CLASS(Foo, rl::Component)
public:
    static void bind(rl::ClassBuilder<Foo>& b) {
        b.field("speed", &Foo::speed);
        b.method<&Foo::Jumpnow>("Jumpnow");
    }
    float speed = 1;
    void Jumpnow();
};
// end of example

void Foo::Jumpnow() { speed = 2; }

std::shared_ptr<rl::AnimatorController> animatorExample(std::shared_ptr<rl::AnimationClip> idleClip,
                                                        std::shared_ptr<rl::AnimationClip> walkClip) {
    // example: platform/anim/AnimatorController.h
    auto c = std::make_shared<rl::AnimatorController>();
    c->addParameter("Walk", rl::AnimatorParameterType::Trigger);
    auto& base = c->addLayer("Base");
    base.addState("Idle", idleClip);
    base.addState("Walk", walkClip);
    base.addTransition("Any", "Walk").when(rl::ConditionMode::Trigger, "Walk").fade(0.2f);
    base.addTransition("Walk", "Idle").withExitTime(0.9f);
    // end of example
    return c;
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(std::string(RL_SOURCE_DIR) + "/" + path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a);
}

/// The header's example, each line without its comment mark and indentation.
std::vector<std::string> headerExample(const std::string& header) {
    std::vector<std::string> out;
    for (const std::string& l : readLines(header)) {
        if (l.rfind("//   ", 0) == 0)
            out.push_back(l.substr(5));
        else if (!out.empty())
            break;
    }
    return out;
}

/// The example's lines in this file, without the indentation of the first.
std::vector<std::string> compiledExample(const std::string& header) {
    std::vector<std::string> out;
    bool in = false;
    std::size_t indent = 0;
    for (const std::string& l : readLines("tests/docs/HeaderExamplesTest.cpp")) {
        if (trimmed(l) == "// example: " + header) {
            in = true;
            indent = l.find('/');
            continue;
        }
        if (in && trimmed(l) == "// end of example") break;
        if (in) out.push_back(l.size() >= indent ? l.substr(indent) : trimmed(l));
    }
    return out;
}

TEST(HeaderExamples, CompileAndReadAsInTheirHeaders) {
    for (const char* header : {"platform/core/Registry.h", "platform/anim/AnimatorController.h"}) {
        const std::vector<std::string> shown = headerExample(header);
        ASSERT_FALSE(shown.empty()) << header << " shows no example";
        EXPECT_EQ(shown, compiledExample(header)) << header << ": the example here and in the header differ";
    }
}

TEST(HeaderExamples, TheyWork) {
    rl::registerClass<Foo>();
    Foo f;
    ASSERT_TRUE(rl::registry::call(&f, rl::intern("Jumpnow"), rl::Arg::none()));
    EXPECT_EQ(f.speed, 2);
    auto c = animatorExample(nullptr, nullptr);
    ASSERT_EQ(c->layers().size(), 1u);
}

}  // namespace
