#pragma once
// Builds the objects of a scene or prefab file into a world, a slice at a time.
//
// File format (JSON; defaults are left out so files diff well):
//   scene:  {"objects": [ <object>, ... ]}
//   prefab: <object>                       (one root object; content/resources/<Name>.json)
//   object: {"id": "p1", "name": "Player", "tag": "Player", "layer": 8, "active": false,
//            "position": [x, y, z], "rotation": [x, y, z] (local Euler degrees), "scale": [x, y, z] or s,
//            "components": [{"type": "ClassName", "enabled": false, "<field>": <value>, ...}],
//            "children": [ <object>, ... ]}
//   prefab instance: {"id": "e1", "prefab": "resources/Soldier",
//            "overrides": {"name": "Soldier 2", "position": [..], "active": false,
//                          "ClassName": {"<field>": <value>, "enabled": false},
//                          "Child/Grandchild": {<the same keys, for that descendant>}}}
// References: {"ref": "id"} for an object field; {"ref": "id", "component": "ClassName"} for a
// component field (without "component" the first component of the field's class is taken).
// Ids are local to their file: references inside a prefab point into each of its instances,
// while references written in an instance's overrides point into the file holding the instance.
// Asset fields take a content-relative path string; each asset type's loader reads it.
//
// Limits: a file nests at most 256 levels of JSON and 128 levels of objects (prefabs
// included) and holds at most 64 MiB; past them it is refused like any other problem.
//
// Work runs in units (the parse, then one unit per object to create it, then one per object to
// set its fields), so a caller can spread a large file over frames. Objects are made with their
// roots held inactive; activate() releases them in one activation batch, so every awake step
// runs after every field of the file is set, and then every enable step. Any problem refuses the
// whole file: error() holds one line naming the file, the object, the component and the field.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace rl {

class World;
class Transform;
class GameObject;

class SceneBuild {
public:
    struct Options {
        Transform* parent = nullptr;   ///< roots are made under this transform (resources)
        int sceneHandle = -1;          ///< scene the roots belong to; -1 = the world's current scene
        bool ownsSceneHandle = false;  ///< abandon() may unload the whole scene handle
    };

    SceneBuild(World& world, std::string label, Options options);
    SceneBuild(World& world, std::string label);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    /// Reads and checks a file (one unit of work). False on any problem (see error()).
    bool loadFile(const std::string& path);
    bool loadText(std::string_view text);
    bool loadDocument(const Value& doc);

    /// Runs up to `units` further units, stopping early after `budgetSeconds` of real time.
    /// False when the file is refused (what was made is removed again).
    bool step(int units, double budgetSeconds = 1e9);
    bool runAll() { return step(1 << 30); }
    bool done() const;
    bool failed() const { return !m_error.empty(); }
    /// Share of the work done, 0..1 (the parse counts as one unit).
    float fraction() const;

    /// Gives each root its own active flag, in one activation batch.
    void activate();
    /// Removes every object made so far.
    void abandon();

    const std::string& error() const { return m_error; }
    const std::vector<GameObject*>& roots() const { return m_roots; }

    struct Impl;

private:
    std::unique_ptr<Impl> m;
    std::string m_error;
    std::vector<GameObject*> m_roots;
};

}  // namespace rl
