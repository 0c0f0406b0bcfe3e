/*
 * Holds a scene as a tree of nodes and components, each carrying a fragment of ordered JSON, and
 * prints the whole tree as one document. A scene owns its roots and a node owns its children and
 * components through unique_ptr, so the references handed out while building stay valid as the
 * lists grow. Root and child nodes share one id index: an id is claimed first, then the finished
 * node is entered, and find reads that index. Nothing reaches the disk until write serialises the
 * tree.
 */
#include "SceneBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace sg {

json ref(const std::string& objectId) { return json{{"ref", objectId}}; }
json ref(const std::string& objectId, const std::string& componentClass) {
    return json{{"ref", objectId}, {"component", componentClass}};
}
json withClick(json onClick, const std::string& clickSource) {
    onClick.push_back({{"target", ref(clickSource, "AudioSource")}, {"method", "Play"}});
    return onClick;
}
json vec(float x, float y) { return json::array({x, y}); }
json vec(float x, float y, float z) { return json::array({x, y, z}); }
json color(float r, float g, float b, float a) { return json::array({r, g, b, a}); }
json color(const std::string& hex) { return hex; }

// Prints three decimals and strips from the right: 1.25 goes "1.250" to "1.25", and 3 goes
// "3.000", "3.", "3". The point stops the stripping, so 100 keeps its zeros. A tiny negative such
// as -0.0001 ends as "-0" and is folded into "0".
std::string meshLength(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", double(v));
    std::string s(b);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::string boxShape(float x, float y, float z, const std::string& colour) {
    return "shape:box/" + meshLength(x) + "," + meshLength(y) + "," + meshLength(z) + "/" + colour;
}

Comp& Comp::refs(const std::string& field, const std::vector<std::string>& ids) {
    json list = json::array();
    for (auto& id : ids) list.push_back(sg::ref(id));
    return set(field, std::move(list));
}

Node::Node(Scene& scene, std::string name, std::string id)
    : m_scene(scene), m_name(std::move(name)), m_id(std::move(id)) {}

Comp& Node::add(const std::string& type) {
    m_comps.push_back(std::make_unique<Comp>(type));
    return *m_comps.back();
}

Comp& Node::comp(const std::string& type) {
    for (auto& c : m_comps)
        if (c->toJson()["type"] == type) return *c;
    return add(type);
}

Node& Node::child(const std::string& name, const std::string& id) {
    std::string want = id;
    if (want.empty()) {
        // Siblings may share a name; their made-up ids get a number.
        want = m_id + "/" + name;
        // The first of several equal names keeps the plain id and the next ones become "#2", "#3".
        // Only made-up ids are numbered; an explicit id that is taken goes on to claim and ends
        // the run.
        for (int k = 2; m_scene.find(want); ++k) want = m_id + "/" + name + "#" + std::to_string(k);
    }
    // The id is claimed before the node is indexed; the other way round, claim would find the node
    // itself and exit.
    m_children.push_back(std::make_unique<Node>(m_scene, name, m_scene.claim(want)));
    m_scene.m_index.emplace(m_children.back()->id(), m_children.back().get());
    return *m_children.back();
}

Node* Node::findChild(const std::string& name) {
    for (auto& c : m_children)
        if (c->m_name == name) return c.get();
    return nullptr;
}

json Node::toJson() const {
    json j;
    j["id"] = m_id;
    j["name"] = m_name;
    // Setter fields follow id and name in the output, because the JSON type keeps insertion order.
    for (auto& [k, v] : m_j.items()) j[k] = v;
    if (!m_comps.empty()) {
        json comps = json::array();
        for (auto& c : m_comps) comps.push_back(c->toJson());
        j["components"] = comps;
    }
    if (!m_children.empty()) {
        json kids = json::array();
        for (auto& c : m_children) kids.push_back(c->toJson());
        j["children"] = kids;
    }
    return j;
}

std::string Scene::claim(const std::string& wanted) {
    if (find(wanted)) {
        std::fprintf(stderr, "scenegen: the id \"%s\" is used twice; give one of them another id\n", wanted.c_str());
        std::exit(1);
    }
    return wanted;
}

Node& Scene::root(const std::string& name, const std::string& id) {
    std::string want = id.empty() ? name : id;
    m_roots.push_back(std::make_unique<Node>(*this, name, claim(want)));
    m_index.emplace(m_roots.back()->id(), m_roots.back().get());
    return *m_roots.back();
}

Node* Scene::find(const std::string& id) const {
    auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : it->second;
}

json Scene::toJson() const {
    json objs = json::array();
    for (auto& r : m_roots) objs.push_back(r->toJson());
    return json{{"objects", objs}};
}

bool Scene::write(const std::string& path) const {
    std::ofstream f(path);
    if (!f) {
        std::fprintf(stderr, "scenegen: cannot write %s\n", path.c_str());
        return false;
    }
    f << toJson().dump(1) << "\n";
    return bool(f);
}

}  // namespace sg
