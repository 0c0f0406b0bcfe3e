/*
 * Turns C++ members into type-erased entries that can be set, remapped or called at run time.
 * ClassBuilder copies a member pointer into a byte buffer, or builds it into the call, and pairs
 * it with a captureless lambda that knows the real types and casts the component back. FieldOps
 * chooses by field type how a scene value is read and how references move to a copy. registerClass
 * ties this together: it registers the base, creates the ClassInfo, fills in factories and hook
 * bits, sets the class slot and then runs bind. Method look-ups read a table built once, so
 * binding has to be finished before the first of them.
 */
#pragma once
// The class registry: every component class registers its name, a factory, its
// base class, its scene fields and its by-name operations. Scene loading,
// messages, timed calls, routines started by name and UI bindings all go
// through it.
//
//   class Foo : public rl::Component {
//       RL_CLASS(Foo, rl::Component)
//   public:
//       static void bind(rl::ClassBuilder<Foo>& b) {
//           b.field("speed", &Foo::speed);
//           b.method<&Foo::Jumpnow>("Jumpnow");
//       }
//       float speed = 1;
//       void Jumpnow();
//   };
//
// One explicit list calls rl::registerClass<Foo>() for every class at start
// (static self-registration would be dropped by the linker from static
// libraries). A wrong name or argument logs one line and does nothing.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Name.h"
#include "platform/core/Routine.h"
#include "platform/core/Value.h"

namespace rl {

struct Routine;

/// One argument of a by-name call.
struct Arg {
    enum class Kind : unsigned char { None, Int, Float, Bool, String, Object };
    // Names the one member that holds the value; the others keep their defaults. None stands both
    // for no argument and, in MethodInfo, for an operation without a parameter.
    Kind kind = Kind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    GameObject* o = nullptr;

    Arg() = default;
    Arg(int v) : kind(Kind::Int), i(v) {}
    Arg(float v) : kind(Kind::Float), f(v) {}
    // Without this overload a literal such as 1.5 would be ambiguous between int, float and bool.
    // The value is narrowed to float.
    Arg(double v) : kind(Kind::Float), f(float(v)) {}
    Arg(bool v) : kind(Kind::Bool), b(v) {}
    // Without this overload a string literal would turn into a bool, because a pointer converts to
    // bool ahead of any class conversion. The pointer must not be null.
    Arg(const char* v) : kind(Kind::String), s(v) {}
    Arg(std::string v) : kind(Kind::String), s(std::move(v)) {}
    Arg(std::string_view v) : kind(Kind::String), s(v) {}
    Arg(GameObject* v) : kind(Kind::Object), o(v) {}
    // One shared instance, so a message without an argument doesn't build an Arg and its string
    // each time.
    static const Arg& none() {
        static const Arg a;
        return a;
    }
    /// Reads a scene binding argument: number, bool, string or null.
    static Arg fromValue(const Value& v);
    std::string describe() const;
};
const char* argKindName(Arg::Kind k);

/// Resolves references written in a scene file ({"ref": "id"}).
class FieldResolver {
public:
    virtual ~FieldResolver() = default;
    // Failure is reported through err, not through a null result: the field code below tests err
    // alone, so null with an empty err is stored as a valid empty reference.
    virtual GameObject* resolveObject(const Value& v, std::string& err) = 0;
    virtual Component* resolveComponent(const Value& v, const ClassInfo* cls, std::string& err) = 0;
};

/// Maps references into a template onto references into its copy.
class RefRemapper {
public:
    virtual ~RefRemapper() = default;
    // Null arrives here too: the object and component fields pass their pointer on unchecked,
    // while the transform field tests first.
    virtual GameObject* map(GameObject* o) const = 0;
    virtual Component* map(Component* c) const = 0;
};

/// One name of a number that scene files write by name (see ClassBuilder::enumField).
struct EnumName {
    std::string_view name;
    int value;
};

struct FieldInfo {
    std::string name;
    NameId id = 0;
    bool isReference = false;
    const EnumName* names = nullptr;  ///< the field's names, when it is written by name
    std::size_t nameCount = 0;
    // The raw bytes of the member pointer. Their type is known just to the functions stored beside
    // them, so the buffer and those functions must come from the same builder call.
    alignas(16) unsigned char member[16] = {};
    bool (*set)(const FieldInfo&, Component*, const Value&, FieldResolver&, std::string& err) = nullptr;
    // Stays null for an entry made by ClassBuilder::property, so test it before calling.
    void (*remap)(const FieldInfo&, Component*, const RefRemapper&) = nullptr;
};

struct MethodInfo {
    std::string name;
    NameId id = 0;
    Arg::Kind param = Arg::Kind::None;
    // Decides which function below is set: a routine has callRoutine and a null call, a plain
    // operation the reverse. Test this before using either one.
    bool isRoutine = false;
    alignas(16) unsigned char member[16] = {};
    void (*call)(const MethodInfo&, Component*, const Arg&) = nullptr;
    Routine (*callRoutine)(const MethodInfo&, Component*, const Arg&) = nullptr;
};

struct ClassInfo {
    std::string name;
    NameId id = 0;
    const ClassInfo* base = nullptr;
    std::type_index type = typeid(void);
    // Null for an abstract class, which can be looked up but not made.
    Component* (*create)() = nullptr;
    // Null when the class is abstract or cannot be copied.
    Component* (*clone)(const Component&) = nullptr;
    unsigned hooks = 0;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    bool isA(const ClassInfo* other) const;
    /// Searches this class and its bases; nullptr when absent.
    const MethodInfo* findMethod(NameId id) const {
        // The table is indexed by name id, so a look-up costs one bounds test. Ids beyond its end,
        // such as names interned after it was built, count as absent.
        if (m_built) return id < m_table.size() ? m_table[id] : nullptr;
        return buildAndFind(id);
    }
    /// Builds the method table now (it is otherwise built by the first look-up).
    void prepareMethods() const {
        // Looks up id 0, the empty name, just for the build it sets off; the result is dropped.
        if (!m_built) buildAndFind(0);
    }
    const FieldInfo* findField(std::string_view name) const;

private:
    const MethodInfo* buildAndFind(NameId id) const;
    // Mutable because the table is filled by the first look-up, which is const.
    mutable std::vector<const MethodInfo*> m_table;
    mutable bool m_built = false;
};

namespace registry {
ClassInfo* find(std::string_view name);
ClassInfo* find(std::type_index t);
// registerClass keeps the address of the returned entry in the class slot and in the base link of
// derived classes, so an entry has to stay in place once added.
ClassInfo& add(std::string_view name, std::type_index t);
const std::vector<ClassInfo*>& all();
/// Calls `method` on `c` if its class has it; logs one line for a wrong argument.
/// Returns whether the method exists.
bool call(Component* c, NameId method, const Arg& arg);
/// The same with the method already looked up (the slow path: conversions, routines).
void callResolved(Component* c, const MethodInfo* m, const Arg& arg);
}  // namespace registry

// ---- field conversions ----
namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};

// The general case takes enums, raw Values and whatever Value::get can read; pointers, Refs,
// assets and lists have their own versions below. Set returns false with err filled, and remap
// adjusts a copied component's field.
template <class F>
struct FieldOps {
    static constexpr bool isReference = false;
    static bool set(F& out, const Value& v, FieldResolver&, std::string& err) {
        if constexpr (std::is_enum_v<F>) {
            int i;
            if (!v.get(i)) {
                err = "expected a whole number, got " + v.typeName();
                return false;
            }
            // The number is cast as it stands, without comparing it to the enumerators.
            out = F(i);
            return true;
        } else if constexpr (std::is_same_v<F, Value>) {
            // Keeps the scene value unread, for the component to interpret itself.
            out = v;
            return true;
        } else {
            if (!v.get(out)) {
                err = "wrong value type " + v.typeName();
                return false;
            }
            return true;
        }
    }
    // Plain values point at nothing in the template, so the copied value is already right.
    static void remap(F&, const RefRemapper&) {}
};

template <>
struct FieldOps<GameObject*> {
    static constexpr bool isReference = true;
    static bool set(GameObject*& out, const Value& v, FieldResolver& r, std::string& err) {
        if (v.isNull()) {
            out = nullptr;
            return true;
        }
        out = r.resolveObject(v, err);
        // Success is read from err, so the caller must pass it in empty; text left from an earlier
        // field would make a good reference look like a failure.
        return err.empty();
    }
    static void remap(GameObject*& p, const RefRemapper& m) { p = m.map(p); }
};

/// A transform field names its object: {"ref": "objectId"}.
template <>
struct FieldOps<Transform*> {
    static constexpr bool isReference = true;
    static bool set(Transform*& out, const Value& v, FieldResolver& r, std::string& err) {
        if (v.isNull()) {
            out = nullptr;
            return true;
        }
        GameObject* o = r.resolveObject(v, err);
        out = o ? &o->transform() : nullptr;
        return err.empty();
    }
    static void remap(Transform*& p, const RefRemapper& m) {
        if (!p) return;
        // A remapper knows objects and components, not transforms, so the way leads through the
        // owning object and back to its transform.
        GameObject* o = m.map(p->gameObject());
        p = o ? &o->transform() : nullptr;
    }
};

template <class T>
requires std::is_base_of_v<Component, T>
struct FieldOps<T*> {
    static constexpr bool isReference = true;
    static bool set(T*& out, const Value& v, FieldResolver& r, std::string& err) {
        if (v.isNull()) {
            out = nullptr;
            return true;
        }
        const ClassInfo* cls = nullptr;
        // For Component itself cls stays null, so the resolver gets no particular class to look
        // for.
        if constexpr (!std::is_same_v<T, Component>) cls = T::staticClass();
        Component* c = r.resolveComponent(v, cls, err);
        if (!err.empty()) return false;
        // Checks the resolver's answer against the real C++ type. A null component without an
        // error passes and clears the field.
        out = dynamic_cast<T*>(c);
        if (c && !out) {
            err = "referenced component has the wrong class";
            return false;
        }
        return true;
    }
    // The cast is unchecked: map must return a component of the same class as the one it was
    // given, or null.
    static void remap(T*& p, const RefRemapper& m) { p = static_cast<T*>(m.map(static_cast<Component*>(p))); }
};

template <class T>
struct FieldOps<Ref<T>> {
    static constexpr bool isReference = true;
    static bool set(Ref<T>& out, const Value& v, FieldResolver& r, std::string& err) {
        T* p = nullptr;
        // Going through a raw pointer leaves the old reference in place when resolving fails; the
        // assignment below then takes the new target's handle.
        if (!FieldOps<T*>::set(p, v, r, err)) return false;
        out = p;
        return true;
    }
    static void remap(Ref<T>& p, const RefRemapper& m) {
        // A reference to a destroyed target reads as null here, so map is not handed a dangling
        // pointer.
        T* raw = p.get();
        FieldOps<T*>::remap(raw, m);
        p = raw;
    }
};

template <class T>
requires std::is_base_of_v<Asset, T>
struct FieldOps<std::shared_ptr<T>> {
    static constexpr bool isReference = false;
    static bool set(std::shared_ptr<T>& out, const Value& v, FieldResolver&, std::string& err) {
        if (v.isNull()) {
            out.reset();
            return true;
        }
        std::string path;
        if (!v.get(path)) {
            err = "expected an asset path, got " + v.typeName();
            return false;
        }
        // The field is overwritten before the test, so a failed load leaves it empty, whereas a
        // value that is no path leaves it unchanged.
        out = assets::load<T>(path);
        if (!out) {
            err = "asset \"" + path + "\" could not be loaded";
            return false;
        }
        return true;
    }
    // The template and its copy go on sharing one asset.
    static void remap(std::shared_ptr<T>&, const RefRemapper&) {}
};

template <class E, class A>
struct FieldOps<std::vector<E, A>> {
    // A list counts as a reference when its items do, through nested lists as well.
    static constexpr bool isReference = FieldOps<E>::isReference;
    static bool set(std::vector<E, A>& out, const Value& v, FieldResolver& r, std::string& err) {
        if (!v.isArray()) {
            err = "expected a list, got " + v.typeName();
            return false;
        }
        // Items are read into a separate list, so one bad item leaves the field's old contents
        // whole.
        std::vector<E, A> tmp(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!FieldOps<E>::set(tmp[i], v[i], r, err)) {
                // Nested lists add a prefix at each level: a bad first item in the third inner
                // list reads "item 2: item 0: ...".
                err = "item " + std::to_string(i) + ": " + err;
                return false;
            }
        }
        out = std::move(tmp);
        return true;
    }
    static void remap(std::vector<E, A>& list, const RefRemapper& m) {
        // std::vector<bool> yields proxy objects that cannot bind to the loop's reference, and
        // bools have nothing to remap.
        if constexpr (std::is_same_v<E, bool>) {
            (void)list;
            (void)m;
        } else {
            for (auto& e : list) FieldOps<E>::remap(e, m);
        }
    }
};

// Strips const and reference, so a const std::string& parameter is treated as std::string.
template <class... P>
struct FirstParam {
    using type = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<P...>>>;
};

/// Owner, result and parameters of a member function pointer type.
template <class M>
struct MemberFn;
// Adding void to the pack gives FirstParam something to pick when there are no parameters: ()
// gives void, (int) gives int. Const and noexcept members match nothing here and don't compile.
template <class O, class R, class... P>
struct MemberFn<R (O::*)(P...)> {
    using Owner = O;
    static constexpr std::size_t arity = sizeof...(P);
    using Arg0 = typename FirstParam<P..., void>::type;
};

template <class P>
struct ArgOf {
    using T = std::remove_cvref_t<P>;
    static constexpr Arg::Kind kind = std::is_same_v<T, int>           ? Arg::Kind::Int
                                      : std::is_same_v<T, float>       ? Arg::Kind::Float
                                      : std::is_same_v<T, bool>        ? Arg::Kind::Bool
                                      : std::is_same_v<T, std::string> ? Arg::Kind::String
                                      : std::is_same_v<T, GameObject*> ? Arg::Kind::Object
                                                                       : Arg::Kind::None;
    // Without this check an unsupported type such as double would get kind None and pass for an
    // operation without a parameter.
    static_assert(kind != Arg::Kind::None || std::is_same_v<T, void>,
                  "by-name operations take nothing or one int, float, bool, string or GameObject*");
};

/// Converts an argument to the parameter type; false on a mismatch.
bool convertArg(const Arg& a, Arg::Kind want, Arg& out);

// Does not look at the kind: the caller must have matched or converted it, or a default value is
// read. The result refers into the Arg and is good only while that Arg lives.
template <class T>
const T& argValue(const Arg& a) {
    if constexpr (std::is_same_v<T, int>)
        return a.i;
    else if constexpr (std::is_same_v<T, float>)
        return a.f;
    else if constexpr (std::is_same_v<T, bool>)
        return a.b;
    else if constexpr (std::is_same_v<T, std::string>)
        return a.s;
    else
        return a.o;
}

template <class M>
void storeMember(unsigned char* buf, M m) {
    // Member pointers differ in size between compilers and kinds of class, so the fit in the
    // entry's buffer is tested while compiling.
    static_assert(sizeof(M) <= 16, "member pointer too large");
    std::memcpy(buf, &m, sizeof m);
}
// M must be exactly the type that was stored; the bytes carry no trace of it.
template <class M>
M loadMember(const unsigned char* buf) {
    M m;
    std::memcpy(&m, buf, sizeof m);
    return m;
}

/// True when T declares bind() itself (an inherited one binds the base only).
template <class T>
constexpr bool declaresOwnBind() {
    // The types of the two functions tell them apart. If Derived has no bind, &Derived::bind is
    // Base's and takes ClassBuilder<Base>&, so the types are equal and the answer is false. Its
    // own bind takes ClassBuilder<Derived>&, so they differ. A class directly under Component has
    // no registered base to inherit from.
    if constexpr (!requires { &T::bind; })
        return false;
    else if constexpr (std::is_same_v<typename T::Super, Component>)
        return true;
    else if constexpr (!requires { &T::Super::bind; })
        return true;
    else
        return !std::is_same_v<decltype(&T::bind), decltype(&T::Super::bind)>;
}

// The type of &C::update names the class that declares it. It stays void (Component::*)() until C
// or a base between overrides update; with Foo overriding it becomes void (Foo::*)() and the bit
// is set. This needs each hook to be accessible and not overloaded in C.
template <class C, class = void>
struct HooksOf {
    static constexpr unsigned value =
        (std::is_same_v<decltype(&C::fixedUpdate), void (Component::*)()> ? 0u : kHookFixedUpdate) |
        (std::is_same_v<decltype(&C::update), void (Component::*)()> ? 0u : kHookUpdate) |
        (std::is_same_v<decltype(&C::lateUpdate), void (Component::*)()> ? 0u : kHookLateUpdate) |
        (std::is_same_v<decltype(&C::onPointerDown), void (Component::*)(const PointerEvent&)> ? 0u
                                                                                               : kHookPointerDown) |
        (std::is_same_v<decltype(&C::onDrag), void (Component::*)(const PointerEvent&)> ? 0u : kHookDrag) |
        (std::is_same_v<decltype(&C::onPointerUp), void (Component::*)(const PointerEvent&)> ? 0u : kHookPointerUp) |
        (std::is_same_v<decltype(&C::onPointerClick), void (Component::*)(const PointerEvent&)> ? 0u
                                                                                                : kHookPointerClick);
};
}  // namespace detail

// Appends entries to one ClassInfo in the order of the calls, which can be chained. A name given
// twice is not noticed here.
template <class C>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : m_info(info) {}

    /// A scene field bound straight to a member.
    template <class F, class Owner>
    ClassBuilder& field(std::string_view name, F Owner::*member) {
        // A member pointer carries the class that declares the member, so Owner may be a base of C
        // when an inherited field is bound.
        static_assert(std::is_base_of_v<Owner, C>);
        FieldInfo fi;
        fi.name = name;
        fi.id = intern(name);
        fi.isReference = detail::FieldOps<F>::isReference;
        detail::storeMember(fi.member, member);
        // A lambda without captures converts to the plain function pointer in FieldInfo, which is
        // why the member is read back from the entry. The cast to C is unchecked: c must be a C or
        // derived from it.
        fi.set = [](const FieldInfo& f, Component* c, const Value& v, FieldResolver& r, std::string& err) {
            auto m = detail::loadMember<F Owner::*>(f.member);
            return detail::FieldOps<F>::set(static_cast<C*>(c)->*m, v, r, err);
        };
        fi.remap = [](const FieldInfo& f, Component* c, const RefRemapper& rm) {
            auto m = detail::loadMember<F Owner::*>(f.member);
            detail::FieldOps<F>::remap(static_cast<C*>(c)->*m, rm);
        };
        m_info.fields.push_back(std::move(fi));
        return *this;
    }

    /// An int or enum field that scene files write by name ("MiddleCenter"); a
    /// number is taken too. An unknown name is refused with the names listed.
    /// `names` must outlive the registry (a static array beside the class).
    template <class F, class Owner, std::size_t N>
    ClassBuilder& enumField(std::string_view name, F Owner::*member, const EnumName (&names)[N]) {
        static_assert(std::is_same_v<F, int> || std::is_enum_v<F>, "enumField binds an int or an enum member");
        field(name, member);
        // Reuses the entry that field() just added and replaces its set, keeping its remap. The
        // reference holds until the next entry is added, which may move the list.
        FieldInfo& fi = m_info.fields.back();
        fi.names = names;
        fi.nameCount = N;
        fi.set = [](const FieldInfo& f, Component* c, const Value& v, FieldResolver& r, std::string& err) {
            auto m = detail::loadMember<F Owner::*>(f.member);
            if (!v.isString()) return detail::FieldOps<F>::set(static_cast<C*>(c)->*m, v, r, err);
            std::string s;
            v.get(s);
            // Names are compared exactly, upper and lower case included, and the first match wins.
            for (std::size_t i = 0; i < f.nameCount; ++i)
                if (f.names[i].name == s) {
                    static_cast<C*>(c)->*m = F(f.names[i].value);
                    return true;
                }
            err = "no value named \"" + s + "\"; the names are";
            // With the names Left and Right, the value "Up" gives: no value named "Up"; the names
            // are Left, Right.
            for (std::size_t i = 0; i < f.nameCount; ++i) err += (i ? ", " : " ") + std::string(f.names[i].name);
            return false;
        };
        return *this;
    }

    /// A scene field written through a setter, for values that must be checked.
    template <class P, class Owner, class R>
    ClassBuilder& property(std::string_view name, R (Owner::*setter)(P)) {
        using F = std::remove_cvref_t<P>;
        FieldInfo fi;
        fi.name = name;
        fi.id = intern(name);
        detail::storeMember(fi.member, setter);
        fi.set = [](const FieldInfo& f, Component* c, const Value& v, FieldResolver& r, std::string& err) {
            auto m = detail::loadMember<R (Owner::*)(P)>(f.member);
            F tmp{};
            // The value is converted into a temporary first, so the setter runs just for values of
            // the right type. What the setter returns is ignored.
            if (!detail::FieldOps<F>::set(tmp, v, r, err)) return false;
            (static_cast<C*>(c)->*m)(tmp);
            return true;
        };
        m_info.fields.push_back(std::move(fi));
        return *this;
    }

    /// A by-name operation taking nothing or one int, float, bool, string or object.
    template <class Owner, class R, class... P>
    ClassBuilder& method(std::string_view name, R (Owner::*fn)(P...)) {
        static_assert(sizeof...(P) <= 1, "by-name operations take at most one argument");
        static_assert(std::is_base_of_v<Owner, C>);
        MethodInfo mi;
        mi.name = name;
        mi.id = intern(name);
        detail::storeMember(mi.member, fn);
        if constexpr (sizeof...(P) == 1) {
            using T = typename detail::FirstParam<P...>::type;
            mi.param = detail::ArgOf<T>::kind;
            // Expects an argument of kind m.param already; GameObject::sendMessage calls it
            // directly only then. The operation's result is dropped.
            mi.call = [](const MethodInfo& m, Component* c, const Arg& a) {
                auto f = detail::loadMember<R (Owner::*)(P...)>(m.member);
                (static_cast<C*>(c)->*f)(detail::argValue<T>(a));
            };
        } else {
            mi.call = [](const MethodInfo& m, Component* c, const Arg&) {
                auto f = detail::loadMember<R (Owner::*)()>(m.member);
                (static_cast<C*>(c)->*f)();
            };
        }
        m_info.methods.push_back(std::move(mi));
        return *this;
    }

    /// The same with the operation named at compile time: `b.method<&Foo::Jumpnow>("Jumpnow")`.
    /// The call then goes straight to the member, which makes a message about twice as
    /// cheap; prefer it wherever the member is not overloaded.
    template <auto Fn>
    ClassBuilder& method(std::string_view name) {
        using Traits = detail::MemberFn<decltype(Fn)>;
        static_assert(Traits::arity <= 1, "by-name operations take at most one argument");
        static_assert(std::is_base_of_v<typename Traits::Owner, C>);
        MethodInfo mi;
        mi.name = name;
        mi.id = intern(name);
        if constexpr (Traits::arity == 1) {
            using T = typename Traits::Arg0;
            mi.param = detail::ArgOf<T>::kind;
            // Fn is a template argument and so part of the lambda itself; nothing is stored in the
            // entry's member buffer.
            mi.call = [](const MethodInfo&, Component* c, const Arg& a) {
                (static_cast<C*>(c)->*Fn)(detail::argValue<T>(a));
            };
        } else {
            mi.call = [](const MethodInfo&, Component* c, const Arg&) { (static_cast<C*>(c)->*Fn)(); };
        }
        m_info.methods.push_back(std::move(mi));
        return *this;
    }

    /// A routine that can be started by name, and is started when called by message.
    template <class Owner, class... P>
    ClassBuilder& routine(std::string_view name, Routine (Owner::*fn)(P...)) {
        static_assert(sizeof...(P) <= 1);
        MethodInfo mi;
        mi.name = name;
        mi.id = intern(name);
        // Sends messages for this entry down the slow path, since call stays null.
        mi.isRoutine = true;
        detail::storeMember(mi.member, fn);
        if constexpr (sizeof...(P) == 1) {
            using T = typename detail::FirstParam<P...>::type;
            mi.param = detail::ArgOf<T>::kind;
            // Hands the Routine back instead of dropping it, so that the caller can start it.
            mi.callRoutine = [](const MethodInfo& m, Component* c, const Arg& a) -> Routine {
                auto f = detail::loadMember<Routine (Owner::*)(P...)>(m.member);
                return (static_cast<C*>(c)->*f)(detail::argValue<T>(a));
            };
        } else {
            mi.callRoutine = [](const MethodInfo& m, Component* c, const Arg&) -> Routine {
                auto f = detail::loadMember<Routine (Owner::*)()>(m.member);
                return (static_cast<C*>(c)->*f)();
            };
        }
        m_info.methods.push_back(std::move(mi));
        return *this;
    }

private:
    ClassInfo& m_info;
};

// Declared ahead because ensureRegistered calls it while its own body calls ensureRegistered for
// the base.
template <class T>
void registerClass();

namespace detail {
template <class T>
void ensureRegistered() {
    if (!T::classSlot()) registerClass<T>();
}
}  // namespace detail

/// Registers T (and its registered base first). Calling it twice is harmless.
template <class T>
void registerClass() {
    if (T::classSlot()) return;
    const ClassInfo* base = nullptr;
    // For Bar under Foo under Component, registering Bar registers Foo first and links to it. The
    // chain ends at Component, so Foo's base stays null.
    if constexpr (!std::is_same_v<typename T::Super, Component>) {
        detail::ensureRegistered<typename T::Super>();
        base = T::Super::staticClass();
    }
    ClassInfo& info = registry::add(T::className(), typeid(T));
    info.base = base;
    info.hooks = detail::HooksOf<T>::value;
    // An abstract class is still registered, as a base and for look-ups; its null factory is what
    // addComponent reports as "can be made (it is abstract)" refused.
    if constexpr (!std::is_abstract_v<T>) {
        info.create = []() -> Component* { return new T(); };
        // A class with a member that cannot be copied still compiles and just has no clone. The
        // component passed to clone must be exactly a T, since a derived one would lose its own
        // part.
        if constexpr (std::is_copy_constructible_v<T>)
            info.clone = [](const Component& c) -> Component* { return new T(static_cast<const T&>(c)); };
    }
    // Set before bind runs, so bind can already use staticClass(), and a nested registerClass for
    // T returns at once.
    T::classSlot() = &info;
    ClassBuilder<T> b(info);
    // A class without its own bind adds no entries; its base's operations are reached through the
    // base link.
    if constexpr (detail::declaresOwnBind<T>()) T::bind(b);
}

}  // namespace rl

/// Declares the class-registry glue inside a component class.
#define RL_CLASS(T, B)                                                        \
public:                                                                       \
    using Super = B;                                                          \
    static ::rl::ClassInfo*& classSlot() {                                    \
        static ::rl::ClassInfo* p = nullptr;                                  \
        return p;                                                             \
    }                                                                         \
    static const ::rl::ClassInfo* staticClass() { return classSlot(); }       \
    static constexpr const char* className() { return #T; }                   \
    const ::rl::ClassInfo* classInfo() const override { return classSlot(); } \
                                                                              \
private:
