/*
 * Builds game objects from a JSON scene or prefab in two stages. Loading expands the document,
 * prefabs included, into a flat list of nodes and checks structure, class names and ids without
 * touching the world. step() then makes one object per unit and, once all exist, sets component
 * fields one object per unit, so a reference may point forward or back in the file. Roots stay
 * inactive until activate(). The stages share the node list, the id table and the first error; a
 * failed field abandons the build.
 */
#include "platform/scene/SceneBuild.h"

#include <chrono>
#include <unordered_map>

#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/scene/Json.h"

namespace rl {
namespace {

// A prefab that (indirectly) contains itself would expand forever.
constexpr int kMaxPrefabDepth = 16;
// Objects nest at most this deep, prefabs included (a file's JSON depth bounds it too).
constexpr int kMaxObjectDepth = 128;

bool isHeaderKey(std::string_view k) {
    return k == "name" || k == "tag" || k == "layer" || k == "active" || k == "position" || k == "rotation" ||
           k == "scale";
}

// One entry of an "overrides" block, flattened by parseOverrides(). An empty path means it is for
// the object at hand; expand() strips one name per level on the way down. A null cls marks a
// header key, otherwise value is an object of component fields.
struct Override {
    std::vector<std::string> path;  // descendant names below the object the override was written for
    std::string key;                // header key or class name
    const ClassInfo* cls = nullptr;
    Value value;
    std::string scope;  // id scope of references inside `value`
    std::shared_ptr<int> hits = std::make_shared<int>(0);
    std::string origin;  // where it was written, for error lines
};

struct CompEntry {
    const ClassInfo* cls = nullptr;
    Value json;
    bool enabled = true;
    std::vector<std::pair<Value, std::string>> overrides;  // fields object, scope
    Component* made = nullptr;
};

// One object of the expanded tree. parent is an index into the node list, -1 for a root, and is
// smaller than the node's own index because expand() adds a parent before its children; create()
// relies on that.
struct Node {
    int parent = -1;
    std::string scope;
    std::string name = "GameObject";
    std::string path;    // "Root/Child", for error lines
    std::string origin;  // file it came from (a prefab path), empty for the build's own file
    std::string firstId;
    std::string tag;
    bool hasTag = false;
    int layer = 0;
    bool active = true;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::one();
    std::vector<CompEntry> comps;
    GameObject* go = nullptr;
};

std::vector<std::string> splitPath(std::string_view p) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i <= p.size()) {
        std::size_t j = p.find('/', i);
        if (j == std::string_view::npos) j = p.size();
        if (j > i) out.emplace_back(p.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

}  // namespace

// Implements FieldResolver so that field setters can call back to resolve references while
// setField() has curScope set.
struct SceneBuild::Impl : FieldResolver {
    World& world;
    std::string label;
    Options opt;
    std::vector<Node> nodes;
    // Scope plus id, to node index. Ids of the build's own file have an empty scope, those of a
    // prefab instance a prefix such as "#1/", so one prefab can be used many times without its ids
    // clashing.
    std::unordered_map<std::string, int> ids;
    std::unordered_map<std::string, Value> prefabCache;
    int instanceCounter = 0;
    bool parsed = false;
    std::size_t created = 0, fielded = 0;
    std::string err;
    // Field being set, for resolving references.
    std::string curScope;

    Impl(World& w, std::string l, Options o) : world(w), label(std::move(l)), opt(o) {}

    std::string where(const Node& n) const {
        std::string s = "object \"" + n.path + "\"";
        if (!n.firstId.empty()) s += " (id \"" + n.firstId + "\")";
        if (!n.origin.empty()) s += " from " + n.origin;
        return s;
    }
    // Keeps the first message and drops later ones. Returns false so that callers can return it
    // directly.
    bool fail(std::string msg) {
        if (err.empty()) err = std::move(msg);
        return false;
    }

    // ---- references ----
    GameObject* lookup(const Value& v, std::string& e) {
        if (!v.isObject() || !v["ref"].isString()) {
            e = "expected a reference {\"ref\": \"objectId\"}, got " + v.dump();
            return nullptr;
        }
        for (auto& [k, _] : v.object())
            if (k != "ref" && k != "component") {
                e = "unknown key \"" + k + "\" in reference " + v.dump();
                return nullptr;
            }
        std::string id = v["ref"].asString();
        // Looks only in the scope of the field being set: id "door" written inside the first
        // prefab instance is sought as "#1/door", with no fallback to an outer scope.
        auto it = ids.find(curScope + id);
        if (it == ids.end()) {
            e = "dangling reference: no object has id \"" + id + "\"";
            return nullptr;
        }
        GameObject* go = nodes[std::size_t(it->second)].go;
        if (!go) e = "reference to \"" + id + "\" before it was made";
        return go;
    }
    GameObject* resolveObject(const Value& v, std::string& e) override {
        if (v.isObject() && v.has("component")) {
            e = "an object field takes {\"ref\": \"id\"} without \"component\"";
            return nullptr;
        }
        return lookup(v, e);
    }
    // Finds the component a reference means. A "component" key names the class, which must be the
    // field's class or derive from it; without the key the field's own class is searched for.
    Component* resolveComponent(const Value& v, const ClassInfo* cls, std::string& e) override {
        GameObject* go = lookup(v, e);
        if (!go) return nullptr;
        const ClassInfo* want = cls;
        if (v.has("component")) {
            std::string cn = v["component"].asString();
            const ClassInfo* named = registry::find(cn);
            if (!named) {
                e = "reference names unknown component class \"" + cn + "\"";
                return nullptr;
            }
            if (cls && !named->isA(cls)) {
                e = "reference names a " + cn + " but the field holds a " + cls->name;
                return nullptr;
            }
            want = named;
        }
        // A field of the plain component type without a class named takes the object's first.
        Component* c = want ? go->getComponent(want) : (go->components().empty() ? nullptr : go->components()[0].get());
        if (!c) e = "object \"" + v["ref"].asString() + "\" has no " + (want ? want->name : std::string("component"));
        return c;
    }

    // ---- expansion ----
    bool loadPrefab(const std::string& path, const Value*& out) {
        auto it = prefabCache.find(path);
        if (it == prefabCache.end()) {
            Value v;
            std::string e;
            if (!json::readContent(path, v, e)) return fail("prefab \"" + path + "\": " + e);
            if (!v.isObject()) return fail("prefab \"" + path + "\": the file must hold one object");
            it = prefabCache.emplace(path, std::move(v)).first;
        }
        out = &it->second;
        return true;
    }
    static std::string prefabFile(const std::string& p) {
        return p.size() > 5 && p.compare(p.size() - 5, 5, ".json") == 0 ? p : p + ".json";
    }

    // Name an object entry will have once expanded (prefab instances take their root's name).
    bool peekName(const Value& obj, int depth, std::string& out) {
        // Takes the name from the entry's own overrides, else follows the prefab chain down to a
        // name, without making nodes. False with err still empty means the entry is malformed, and
        // expand() will word the error.
        if (!obj.isObject()) return false;
        if (obj.has("prefab")) {
            const Value& ov = obj["overrides"];
            if (ov.isObject() && ov["name"].isString()) {
                out = ov["name"].asString();
                return true;
            }
            if (depth > kMaxPrefabDepth || !obj["prefab"].isString()) return false;
            const Value* p = nullptr;
            if (!loadPrefab(prefabFile(obj["prefab"].asString()), p)) return false;
            return peekName(*p, depth + 1, out);
        }
        out = obj["name"].asString("GameObject");
        return true;
    }

    // Flattens a nested block into a list. A key is tried as a header key, then as a component
    // class and last as a child path, so a child's name that is also a class name is taken as the
    // class. {"Body/Head": {"layer": 3}} becomes one entry with path Body, Head, key layer and
    // value 3.
    bool parseOverrides(const Value& ov, std::vector<std::string> path, const std::string& scope,
                        const std::string& origin, std::vector<Override>& out) {
        for (auto& [k, v] : ov.object()) {
            if (isHeaderKey(k)) {
                out.push_back({path, k, nullptr, v, scope, std::make_shared<int>(0), origin});
            } else if (const ClassInfo* cls = registry::find(k)) {
                if (!v.isObject())
                    return fail("override of " + k + " must be an object of fields, got " + v.typeName());
                out.push_back({path, k, cls, v, scope, std::make_shared<int>(0), origin});
            } else {
                if (!v.isObject())
                    return fail("override key \"" + k +
                                "\" is neither an object property, a component class nor a child path");
                auto sub = path;
                for (auto& s : splitPath(k)) sub.push_back(s);
                if (!parseOverrides(v, sub, scope, origin, out)) return false;
            }
        }
        return true;
    }

    // Registers an id in one scope; null means the object has none. emplace refuses a second use
    // in the same scope, while the same id in another prefab instance has a different key.
    bool addId(const std::string& scope, const Value& idv, int node, const std::string& what) {
        if (idv.isNull()) return true;
        if (!idv.isString() || idv.asString().empty()) return fail(what + ": \"id\" must be a non-empty string");
        std::string key = scope + idv.asString();
        if (!ids.emplace(key, node).second) return fail(what + ": id \"" + idv.asString() + "\" is used twice");
        // Error lines show the first id registered. For a prefab instance that is the outermost
        // one given, as extraIds run from outside in and are added before the object's own id.
        if (nodes[std::size_t(node)].firstId.empty()) nodes[std::size_t(node)].firstId = idv.asString();
        return true;
    }

    bool readHeader(Node& n, std::string_view key, const Value& v, const std::string& what) {
        auto bad = [&](const char* want) {
            return fail(what + ": \"" + std::string(key) + "\" must be " + want + ", got " + v.dump());
        };
        if (key == "name") {
            if (!v.isString()) return bad("a string");
            n.name = v.asString();
        } else if (key == "tag") {
            if (!v.isString()) return bad("a string");
            n.tag = v.asString();
            n.hasTag = true;
        } else if (key == "layer") {
            int l = -1;
            // The last comparison refuses fractions: for 2.5 no whole l can equal the value. The
            // range matches the 32 bits of a layer mask.
            if (!v.get(l) || l < 0 || l > 31 || double(l) != v.asFloat(-1)) return bad("a whole number 0-31");
            n.layer = l;
        } else if (key == "active") {
            if (!v.isBool()) return bad("true or false");
            n.active = v.asBool();
        } else if (key == "position") {
            if (!v.isArray() || v.size() != 3 || !v.get(n.position)) return bad("[x, y, z]");
        } else if (key == "rotation") {
            Vec3 e;
            if (!v.isArray() || v.size() != 3 || !v.get(e)) return bad("Euler degrees [x, y, z]");
            n.rotation = fromEuler(e);
        } else if (key == "scale") {
            float s;
            if (v.isNumber() && v.get(s))
                n.scale = Vec3{s, s, s};
            else if (!v.isArray() || v.size() != 3 || !v.get(n.scale))
                return bad("[x, y, z] or a number");
        }
        return true;
    }

    // Turns one JSON entry into nodes, depth first. A prefab instance adds no node of its own: it
    // calls expand() again on the prefab's content and passes its overrides and id along, so they
    // land on the prefab's root. A plain object adds its node, applies header values, registers
    // ids, plans its components and then recurses into the children. pending holds the overrides
    // for this object or those below it; depth counts prefabs, not object levels.
    bool expand(const Value& obj, int parent, const std::string& parentPath, const std::string& scope,
                std::vector<Override> pending, int depth, std::vector<std::pair<std::string, Value>> extraIds,
                const std::string& origin) {
        std::string ctx = parentPath.empty() ? "an object" : "a child of \"" + parentPath + "\"";
        if (!origin.empty()) ctx += " in " + origin;
        if (!obj.isObject()) return fail(ctx + " is not a JSON object: " + obj.dump());
        int level = 0;
        for (int p = parent; p >= 0; p = nodes[std::size_t(p)].parent) ++level;
        if (level >= kMaxObjectDepth)
            return fail(ctx + ": objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        if (obj.has("prefab")) {
            for (auto& [k, _] : obj.object())
                if (k != "prefab" && k != "overrides" && k != "id")
                    return fail(ctx + ": unknown key \"" + k +
                                "\" in a prefab instance (allowed: id, prefab, overrides)");
            if (!obj["prefab"].isString()) return fail(ctx + ": \"prefab\" must be a content path string");
            // Depth starts at 0 and grows by one per prefab, so 16 nested instances expand and the
            // next is refused.
            if (depth >= kMaxPrefabDepth)
                return fail(ctx + ": prefabs nest deeper than " + std::to_string(kMaxPrefabDepth) +
                            " (does a prefab contain itself?)");
            std::string file = prefabFile(obj["prefab"].asString());
            const Value* p = nullptr;
            if (!loadPrefab(file, p)) return false;
            const Value& ov = obj["overrides"];
            std::vector<Override> mine;
            if (!ov.isNull()) {
                if (!ov.isObject()) return fail(ctx + ": \"overrides\" must be an object");
                if (!parseOverrides(ov, {}, scope, origin.empty() ? label : origin, mine)) {
                    err = ctx + " (prefab " + file + "): " + err;
                    return false;
                }
            }
            // Outer overrides come last so they win.
            for (auto& o : pending) mine.push_back(std::move(o));
            // The instance's id belongs to the file that uses the prefab, so it is stored with the
            // outer scope. Ids inside the prefab get the new inner one, for example "#1/" and, for
            // an instance within that, "#1/#2/".
            extraIds.emplace_back(scope, obj["id"]);
            std::string inner = scope + "#" + std::to_string(++instanceCounter) + "/";
            Value copy = *p;  // the cache may grow while this expands
            return expand(copy, parent, parentPath, inner, std::move(mine), depth + 1, std::move(extraIds), file);
        }

        // An index is kept, not a reference, because nested expand() calls append to nodes and may
        // move its elements. myPath below is a copy for the same reason.
        int idx = int(nodes.size());
        nodes.emplace_back();
        {
            Node& n = nodes.back();
            n.parent = parent;
            n.scope = scope;
            n.origin = origin;
        }
        std::string what =
            "object \"" + (parentPath.empty() ? "" : parentPath + "/") + obj["name"].asString("GameObject") + "\"";
        if (!origin.empty()) what += " in " + origin;
        for (auto& [k, v] : obj.object()) {
            if (k == "id" || k == "components" || k == "children") continue;
            if (!isHeaderKey(k))
                return fail(what + ": unknown key \"" + k +
                            "\" (allowed: id, name, tag, layer, active, position, rotation, scale, components, "
                            "children, prefab, overrides)");
            if (!readHeader(nodes[std::size_t(idx)], k, v, what)) return false;
        }
        // Header overrides follow the object's own keys and run in list order, so the outermost
        // value is the one that stays. They come before the path is built, so a new name shows in
        // it.
        for (auto& o : pending)
            if (o.path.empty() && !o.cls) {
                ++*o.hits;
                if (!readHeader(nodes[std::size_t(idx)], o.key, o.value, what + ", override from " + o.origin))
                    return false;
            }
        {
            Node& n = nodes[std::size_t(idx)];
            n.path = parentPath.empty() ? n.name : parentPath + "/" + n.name;
        }
        what = where(nodes[std::size_t(idx)]);
        for (auto& [sc, idv] : extraIds)
            if (!addId(sc, idv, idx, what)) return false;
        if (!addId(scope, obj["id"], idx, what)) return false;
        // Built again since addId() may have set the id that where() prints.
        what = where(nodes[std::size_t(idx)]);

        // Components.
        const Value& comps = obj["components"];
        if (!comps.isNull() && !comps.isArray()) return fail(what + ": \"components\" must be a list");
        std::vector<CompEntry> entries;
        for (std::size_t i = 0; i < comps.size(); ++i) {
            const Value& c = comps[i];
            if (!c.isObject() || !c["type"].isString())
                return fail(what + ": component " + std::to_string(i) + " needs a \"type\" class name");
            std::string type = c["type"].asString();
            const ClassInfo* cls = registry::find(type);
            if (!cls) return fail(what + ": unknown component class \"" + type + "\" (not registered)");
            if (!cls->create) return fail(what + ": component class \"" + type + "\" cannot be made (abstract)");
            CompEntry s;
            s.cls = cls;
            s.json = c;
            if (c.has("enabled")) {
                if (!c["enabled"].isBool())
                    return fail(what + ", component " + type + ": \"enabled\" must be true or false");
                s.enabled = c["enabled"].asBool();
            }
            entries.push_back(std::move(s));
        }
        // An override goes to the first component that is of the named class or derives from it.
        // "enabled" changes the plan here; the other fields wait for setFields(), as they need the
        // made component and may refer to objects not yet made.
        for (auto& o : pending) {
            if (!o.path.empty() || !o.cls) continue;
            CompEntry* target = nullptr;
            for (auto& s : entries)
                if (s.cls->isA(o.cls)) {
                    target = &s;
                    break;
                }
            if (!target)
                return fail(what + ": override from " + o.origin + " for " + o.key + ", but the object has none");
            ++*o.hits;
            if (o.value.has("enabled")) {
                if (!o.value["enabled"].isBool())
                    return fail(what + ", component " + o.key + ": override \"enabled\" must be true or false");
                target->enabled = o.value["enabled"].asBool();
            }
            target->overrides.emplace_back(o.value, o.scope);
        }
        nodes[std::size_t(idx)].comps = std::move(entries);

        // Children, each with the overrides addressed to it.
        const Value& kids = obj["children"];
        if (!kids.isNull() && !kids.isArray()) return fail(what + ": \"children\" must be a list");
        std::string myPath = nodes[std::size_t(idx)].path;
        for (std::size_t i = 0; i < kids.size(); ++i) {
            std::string childName;
            // Matching uses the name the child's own entry gives, before overrides from further
            // out apply: a block that renames Body must still address it as Body.
            if (!peekName(kids[i], depth, childName)) {
                if (!err.empty()) return false;
                childName.clear();
            }
            std::vector<Override> down;
            // Each child with the matching name gets a copy: for the path Arm, Hand, two children
            // called Arm both receive the path Hand.
            for (auto& o : pending)
                if (!o.path.empty() && o.path[0] == childName) {
                    Override d = o;  // shares the hit counter
                    d.path.erase(d.path.begin());
                    ++*o.hits;
                    down.push_back(std::move(d));
                }
            if (!expand(kids[i], idx, myPath, scope, std::move(down), depth, {}, origin)) return false;
        }
        for (auto& o : pending)
            if (!o.path.empty() && *o.hits == 0) {
                std::string p;
                for (auto& s : o.path) p += (p.empty() ? "" : "/") + s;
                return fail(what + ": override from " + o.origin + " for \"" + p + "\" matches no child");
            }
        return true;
    }

    // Accepts a scene with an "objects" list, or a single object as in a prefab file. An empty
    // list is valid and leaves nothing to build.
    bool loadDoc(const Value& doc) {
        if (!doc.isObject()) return fail("the file must hold a JSON object");
        if (doc.has("objects")) {
            for (auto& [k, _] : doc.object())
                if (k != "objects" && k != "name")
                    return fail("unknown top-level key \"" + k + "\" (a scene has \"objects\")");
            const Value& objs = doc["objects"];
            if (!objs.isArray()) return fail("\"objects\" must be a list");
            for (std::size_t i = 0; i < objs.size(); ++i)
                if (!expand(objs[i], -1, "", "", {}, 0, {}, "")) return false;
        } else if (!expand(doc, -1, "", "", {}, 0, {}, "")) {
            return false;
        }
        parsed = true;
        return true;
    }

    // ---- making ----
    void create(Node& n) {
        // The parent's object exists already, since nodes are made in list order; a root goes
        // under opt.parent.
        Transform* parent = n.parent >= 0 ? &nodes[std::size_t(n.parent)].go->transform() : opt.parent;
        // The world's current scene is switched just for createObject() and restored at once, so
        // the build does not change it for other code. A negative handle leaves it as it is.
        int saved = world.currentScene();
        if (opt.sceneHandle >= 0) world.setCurrentScene(opt.sceneHandle);
        GameObject* go = world.createObject(n.name, parent);
        world.setCurrentScene(saved);
        n.go = go;
        // Roots stay inactive until activate(); inner objects take their own flag at once.
        if (n.parent < 0 || !n.active) go->setActive(false);
        if (n.hasTag) go->setTag(n.tag);
        if (n.layer) go->setLayer(n.layer);
        go->transform().setLocalPosition(n.position);
        go->transform().setLocalRotation(n.rotation);
        go->transform().setLocalScale(n.scale);
        for (auto& s : n.comps) {
            Component* c = s.cls->create();
            if (!s.enabled) c->setEnabled(false);
            go->addComponentInternal(std::unique_ptr<Component>(c));
            s.made = c;
        }
    }

    // Sets one field through its registered setter, with this Impl as the resolver. scope decides
    // where ids in the value are looked up: that of the component's own file, or that of the file
    // which wrote the override.
    bool setField(Node& n, CompEntry& s, const std::string& field, const Value& v, const std::string& scope) {
        const FieldInfo* fi = s.cls->findField(field);
        if (!fi || !fi->set) return fail(where(n) + ", component " + s.cls->name + ": unknown field \"" + field + "\"");
        curScope = scope;
        std::string e;
        // A setter may fail by returning false or by leaving a message; either one ends the build.
        if (!fi->set(*fi, s.made, v, *this, e) || !e.empty())
            return fail(where(n) + ", component " + s.cls->name + ", field \"" + field +
                        "\": " + (e.empty() ? "value refused" : e));
        return true;
    }

    // The component's own fields come first, then the overrides from inner to outer, so the last
    // setter call wins: a field given 3 in the prefab, 5 by its instance and 7 by an outer
    // override is set three times and ends with 7.
    bool setFields(Node& n) {
        for (auto& s : n.comps) {
            for (auto& [k, v] : s.json.object()) {
                if (k == "type" || k == "enabled") continue;
                if (!setField(n, s, k, v, n.scope)) return false;
            }
            for (auto& [fields, scope] : s.overrides)
                for (auto& [k, v] : fields.object()) {
                    if (k == "enabled") continue;
                    if (!setField(n, s, k, v, scope)) return false;
                }
        }
        return true;
    }
};

SceneBuild::SceneBuild(World& world, std::string label, Options options)
    : m(std::make_unique<Impl>(world, std::move(label), options)) {}
SceneBuild::SceneBuild(World& world, std::string label) : SceneBuild(world, std::move(label), Options{}) {}
// Defined here, where Impl is complete, because the owning pointer has to delete it.
SceneBuild::~SceneBuild() = default;

bool SceneBuild::loadFile(const std::string& path) {
    Value doc;
    std::string e;
    if (!json::readFile(path, doc, e)) {
        m_error = m->label + ": " + e;
        return false;
    }
    return loadDocument(doc);
}

bool SceneBuild::loadText(std::string_view text) {
    Value doc;
    std::string e;
    if (!json::parse(text, doc, e)) {
        m_error = m->label + (e.rfind("line ", 0) == 0 ? ": syntax error at " : ": refused: ") + e;
        return false;
    }
    return loadDocument(doc);
}

bool SceneBuild::loadDocument(const Value& doc) {
    if (!m->loadDoc(doc)) {
        m_error = m->label + ": " + m->err;
        m->nodes.clear();
        return false;
    }
    return true;
}

// Fields are the last stage, so comparing fielded is enough. A scene without objects is done as
// soon as it is loaded; a failed or abandoned build is not.
bool SceneBuild::done() const { return m->parsed && m_error.empty() && m->fielded == m->nodes.size(); }

// Loading counts as one unit and each node as two. With 3 nodes, all made and 1 with its fields
// set, that is (1 + 3 + 1) / 7, about 0.71. The constant 1 also keeps the total above zero for an
// empty scene.
float SceneBuild::fraction() const {
    if (!m->parsed) return 0;
    double total = 1.0 + 2.0 * double(m->nodes.size());
    return float((1.0 + double(m->created) + double(m->fielded)) / total);
}

// Does up to `units` pieces of work, or fewer once budgetSeconds have passed. True means no error,
// not that the build is finished; done() tells that.
bool SceneBuild::step(int units, double budgetSeconds) {
    if (!m_error.empty()) return false;
    if (!m->parsed) {
        m_error = m->label + ": nothing loaded";
        return false;
    }
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    for (int u = 0; u < units; ++u) {
        if (m->created < m->nodes.size()) {
            Node& n = m->nodes[m->created++];
            m->create(n);
            if (n.parent < 0) m_roots.push_back(n.go);
        } else if (m->fielded < m->nodes.size()) {
            if (!m->setFields(m->nodes[m->fielded++])) {
                // Set before abandon(), which fills in its own message if there is none and clears
                // the nodes.
                m_error = m->label + ": " + m->err;
                abandon();
                return false;
            }
        } else {
            break;
        }
        // Tested after the work, so a call with a zero budget still advances by one unit.
        if (std::chrono::duration<double>(Clock::now() - t0).count() >= budgetSeconds) break;
    }
    return true;
}

// Gives each root the active flag from its file, held back since create(). Does nothing until
// done(), so a half-built tree does not start. The roots all change inside one activation batch.
void SceneBuild::activate() {
    if (!done()) return;
    World& w = m->world;
    w.beginActivationBatch();
    for (auto& n : m->nodes)
        if (n.parent < 0 && n.go) n.go->setActive(n.active);
    w.endActivationBatch();
}

// Removes what was built and leaves the build in an error state. An owned scene is unloaded whole;
// otherwise just the roots made so far are destroyed, and other objects in the scene stay.
void SceneBuild::abandon() {
    if (m->opt.ownsSceneHandle && m->opt.sceneHandle > 0) {
        m->world.unloadScene(m->opt.sceneHandle);
    } else {
        for (GameObject* r : m_roots) m->world.destroy(r);
    }
    m_roots.clear();
    for (auto& n : m->nodes) n.go = nullptr;
    m->created = m->fielded = 0;
    m->nodes.clear();
    m->parsed = false;
    if (m_error.empty()) m_error = m->label + ": abandoned";
}

}  // namespace rl
