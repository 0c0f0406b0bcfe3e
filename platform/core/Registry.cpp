/*
 * Keeps the table of component classes and calls their methods by name id. Classes are stored
 * under both a name and a C++ type, and either one finds the ClassInfo. A call looks the method up
 * in the class's flattened table, converts the argument if its kind differs from what the method
 * takes, and then runs the method or, for a routine, hands the result to the component's
 * startRoutine.
 */
#include "platform/core/Registry.h"

#include <deque>
#include <sstream>

#include "platform/core/World.h"

namespace rl {

const char* argKindName(Arg::Kind k) {
    switch (k) {
        case Arg::Kind::None:
            return "nothing";
        case Arg::Kind::Int:
            return "int";
        case Arg::Kind::Float:
            return "float";
        case Arg::Kind::Bool:
            return "bool";
        case Arg::Kind::String:
            return "string";
        case Arg::Kind::Object:
            return "object";
    }
    return "?";
}

Arg Arg::fromValue(const Value& v) {
    switch (v.type()) {
        case Value::Type::Bool:
            return Arg(v.asBool());
        case Value::Type::Number: {
            double d = 0;
            v.get(d);
            if (d == double(int(d))) return Arg(int(d));
            return Arg(float(d));
        }
        case Value::Type::String:
            return Arg(v.asString());
        default:
            return Arg();
    }
}

std::string Arg::describe() const {
    std::ostringstream s;
    switch (kind) {
        case Kind::None:
            s << "nothing";
            break;
        case Kind::Int:
            s << "int " << i;
            break;
        case Kind::Float:
            s << "float " << f;
            break;
        case Kind::Bool:
            s << "bool " << (b ? "true" : "false");
            break;
        case Kind::String:
            s << "string \"" << this->s << '"';
            break;
        case Kind::Object:
            s << "object " << (o ? o->name() : "null");
            break;
    }
    return s.str();
}

namespace detail {
// Tries the few conversions a call allows and leaves out untouched when it returns false. Float to
// int drops the fraction (2.9 becomes 2), int to bool tests for non-zero, and a string neither
// comes from nor turns into another kind.
bool convertArg(const Arg& a, Arg::Kind want, Arg& out) {
    if (a.kind == want) {
        out = a;
        return true;
    }
    switch (want) {
        case Arg::Kind::Int:
            if (a.kind == Arg::Kind::Float) {
                out = Arg(int(a.f));
                return true;
            }
            if (a.kind == Arg::Kind::Bool) {
                out = Arg(a.b ? 1 : 0);
                return true;
            }
            return false;
        case Arg::Kind::Float:
            // Arg::fromValue turns a whole number such as 3 into an Int, so without this case it
            // could not reach a method that takes a float.
            if (a.kind == Arg::Kind::Int) {
                out = Arg(float(a.i));
                return true;
            }
            return false;
        case Arg::Kind::Bool:
            if (a.kind == Arg::Kind::Int) {
                out = Arg(a.i != 0);
                return true;
            }
            return false;
        case Arg::Kind::Object:
            if (a.kind == Arg::Kind::None) {
                out = Arg(static_cast<GameObject*>(nullptr));
                return true;
            }
            return false;
        default:
            return false;
    }
}
}  // namespace detail

bool ClassInfo::isA(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == other) return true;
    return false;
}

// Builds a table indexed directly by name id, then answers from it. If the largest method id in
// the chain is 9, the table gets 10 entries, null where the chain has no such method; ids past the
// end also return null. The entries point at elements of the methods lists, so those must stay in
// place while the table is in use.
const MethodInfo* ClassInfo::buildAndFind(NameId mid) const {
    {
        // Flatten: the most derived class's operation wins.
        NameId maxId = 0;
        for (const ClassInfo* c = this; c; c = c->base)
            for (auto& m : c->methods) maxId = std::max(maxId, m.id);
        m_table.assign(std::size_t(maxId) + 1, nullptr);
        for (const ClassInfo* c = this; c; c = c->base)
            for (auto& m : c->methods)
                if (!m_table[m.id]) m_table[m.id] = &m;
        m_built = true;
    }
    return mid < m_table.size() ? m_table[mid] : nullptr;
}

// The walk starts at this class, so a derived field hides a base field of the same name.
const FieldInfo* ClassInfo::findField(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (auto& f : c->fields)
            if (f.name == n) return &f;
    return nullptr;
}

namespace registry {
namespace {
struct State {
    // The list and both maps hold pointers to these elements; a deque keeps them valid as more
    // classes are added.
    std::deque<ClassInfo> classes;
    std::vector<ClassInfo*> list;
    std::unordered_map<std::string, ClassInfo*> byName;
    std::unordered_map<std::type_index, ClassInfo*> byType;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

ClassInfo* find(std::string_view name) {
    auto& s = state();
    auto it = s.byName.find(std::string(name));
    return it == s.byName.end() ? nullptr : it->second;
}

ClassInfo* find(std::type_index t) {
    auto& s = state();
    auto it = s.byType.find(t);
    return it == s.byType.end() ? nullptr : it->second;
}

ClassInfo& add(std::string_view name, std::type_index t) {
    auto& s = state();
    s.classes.emplace_back();
    ClassInfo& info = s.classes.back();
    info.name = name;
    info.id = intern(name);
    info.type = t;
    s.list.push_back(&info);
    // A repeated name now leads to the newer entry, while the emplace below keeps the first entry
    // for a repeated type.
    s.byName[info.name] = &info;
    s.byType.emplace(t, &info);
    return info;
}

const std::vector<ClassInfo*>& all() { return state().list; }

// True means that the class has the method, even if callResolved then refuses the argument.
bool call(Component* c, NameId method, const Arg& arg) {
    const ClassInfo* info = c->classInfo();
    if (!info) return false;
    const MethodInfo* m = info->findMethod(method);
    if (!m) return false;
    callResolved(c, m, arg);
    return true;
}

void callResolved(Component* c, const MethodInfo* m, const Arg& arg) {
    const ClassInfo* info = c->classInfo();
    const Arg* use = &arg;
    Arg converted;
    // A method without a parameter accepts an argument of any kind, so nothing is converted or
    // refused for it.
    if (m->param != Arg::Kind::None && arg.kind != m->param) {
        if (!detail::convertArg(arg, m->param, converted)) {
            logError("call ", info->name, ".", m->name, " on \"", c->gameObject() ? c->gameObject()->name() : "?",
                     "\": it takes ", argKindName(m->param), " but was given ", arg.describe(), "; not called");
            return;
        }
        use = &converted;
    }
    if (m->isRoutine)
        c->startRoutine(m->callRoutine(*m, c, *use));
    else
        m->call(*m, c, *use);
}
}  // namespace registry

}  // namespace rl
