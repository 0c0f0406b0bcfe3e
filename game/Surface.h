#pragma once
// What a piece of a level is made of, for the sound and the dust of a bullet
// striking it. The level generator puts one on each solid piece (a house, a
// container stack, a fence run, a tree); a firer asks for the struck object's, or
// the nearest parent's. The ground and anything without one count as dirt.
#include <string>

#include "platform/core/Registry.h"

namespace rl::game {

enum class SurfaceKind : int { Dirt = 0, Wood, Metal, Stone, Count };

class Surface : public Component {
    RL_CLASS(Surface, Component)
public:
    static void bind(ClassBuilder<Surface>& b) { b.field("Kind", &Surface::Kind); }

    /// "dirt", "wood", "metal" or "stone" (scene value); anything else logs a
    /// warning and counts as dirt.
    std::string Kind = "dirt";

    void awake() override;
    SurfaceKind kind() const { return m_kind; }

    /// The surface `o` is made of: its own Surface or its nearest parent's, else dirt.
    static SurfaceKind of(const GameObject* o);
    /// The kind a scene word names; false for a word that names none.
    static bool parse(const std::string& word, SurfaceKind& out);

private:
    SurfaceKind m_kind = SurfaceKind::Dirt;
};

}  // namespace rl::game
