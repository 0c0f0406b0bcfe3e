#pragma once
// A small builder for scene files: objects with stable ids, components with
// fields, references by id. The generators of the game's scenes use it; the
// output is the engine's JSON scene format (see platform/scene/SceneBuild.h).
//
//   sg::Scene s;
//   sg::Node& cam = s.root("Main Camera", "main_camera").tag("MainCamera").pos(0, 2, -5);
//   cam.add("Camera").set("fieldOfView", 60);
//   s.root("Player", "player").add("playercontroller").ref("mycamera", "main_camera");
//   s.write("Ingame.json");
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace sg {

using json = nlohmann::ordered_json;

/// {"ref": id} for object fields, {"ref": id, "component": cls} for component fields.
json ref(const std::string& objectId);
json ref(const std::string& objectId, const std::string& componentClass);
json vec(float x, float y);
json vec(float x, float y, float z);
json color(float r, float g, float b, float a = 1);
/// "#rrggbb" or "#rrggbbaa".
json color(const std::string& hex);
/// A button's `onClick` list and then the click it makes: Play on the AudioSource of
/// the object `clickSource` (one click source per canvas of pages).
json withClick(json onClick, const std::string& clickSource);
/// A length in a generated mesh name: to the millimetre, trailing zeros dropped
/// ("1.25", "0.006", "3"). One spelling per size, so equal boxes share one mesh.
std::string meshLength(float v);
/// "shape:box/X,Y,Z/COLOUR": the engine's box of that size (metres) and colour.
std::string boxShape(float x, float y, float z, const std::string& colour);

class Comp {
public:
    explicit Comp(std::string type) { m_j["type"] = std::move(type); }
    Comp& set(const std::string& field, json v) {
        m_j[field] = std::move(v);
        return *this;
    }
    /// An object reference field.
    Comp& ref(const std::string& field, const std::string& objectId) { return set(field, sg::ref(objectId)); }
    /// A component reference field.
    Comp& ref(const std::string& field, const std::string& objectId, const std::string& cls) {
        return set(field, sg::ref(objectId, cls));
    }
    /// A list of object references.
    Comp& refs(const std::string& field, const std::vector<std::string>& ids);
    Comp& enabled(bool e) { return set("enabled", e); }
    const json& toJson() const { return m_j; }

private:
    json m_j;
};

class Scene;

class Node {
public:
    Node(Scene& scene, std::string name, std::string id);
    const std::string& id() const { return m_id; }
    const std::string& name() const { return m_name; }
    Node& tag(const std::string& t) {
        m_j["tag"] = t;
        return *this;
    }
    Node& layer(int l) {
        m_j["layer"] = l;
        return *this;
    }
    Node& active(bool a) {
        m_j["active"] = a;
        return *this;
    }
    Node& pos(float x, float y, float z) {
        m_j["position"] = vec(x, y, z);
        return *this;
    }
    /// Euler angles in degrees.
    Node& rot(float x, float y, float z) {
        m_j["rotation"] = vec(x, y, z);
        return *this;
    }
    Node& scale(float x, float y, float z) {
        m_j["scale"] = vec(x, y, z);
        return *this;
    }
    Node& scale(float s) { return scale(s, s, s); }
    Comp& add(const std::string& type);
    /// The component of this class added earlier; adds one when there is none.
    Comp& comp(const std::string& type);
    /// A child object; the id defaults to "<parent id>/<name>".
    Node& child(const std::string& name, const std::string& id = "");
    Node* findChild(const std::string& name);
    json toJson() const;

private:
    Scene& m_scene;
    std::string m_name, m_id;
    json m_j = json::object();
    std::vector<std::unique_ptr<Comp>> m_comps;
    std::vector<std::unique_ptr<Node>> m_children;
};

class Scene {
public:
    /// A root object. Ids must be unique in the scene; a repeated id aborts the generator.
    Node& root(const std::string& name, const std::string& id = "");
    /// Any object by id; nullptr when absent.
    Node* find(const std::string& id) const;
    /// Writes the scene file; false (and a message on stderr) on failure.
    bool write(const std::string& path) const;
    json toJson() const;

private:
    friend class Node;
    std::string claim(const std::string& wanted);
    std::vector<std::unique_ptr<Node>> m_roots;
    std::unordered_map<std::string, Node*> m_index;
};

}  // namespace sg
