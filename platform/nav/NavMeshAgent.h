#pragma once
// A character that walks the world's navigation mesh. It moves its object's
// transform every frame (after all frame steps) toward its destination, steering
// around other agents.
//
// An agent stands still, never crashes, and logs one line when it is asked to
// move while the world has no mesh, when it is placed off the mesh, or when a
// destination cannot be reached. One switched on before its level's mesh is
// baked waits silently and takes its place once the mesh is there.
// Moving the object's transform from outside warps the agent to the new place.
#include <cstdint>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {

class NavSystem;

class NavMeshAgent : public Component {
    RL_CLASS(NavMeshAgent, Component)
public:
    static void bind(ClassBuilder<NavMeshAgent>& b);

    NavMeshAgent() = default;
    /// Copies configuration only: a copy joins the crowd on its own.
    NavMeshAgent(const NavMeshAgent& o)
        : Component(o),
          speed(o.speed),
          angularSpeed(o.angularSpeed),
          acceleration(o.acceleration),
          stoppingDistance(o.stoppingDistance),
          radius(o.radius),
          height(o.height),
          baseOffset(o.baseOffset),
          updateRotation(o.updateRotation),
          autoBraking(o.autoBraking) {}

    float speed = 3.5f;             ///< top speed, units per second (0 stands still)
    float angularSpeed = 120.0f;    ///< turning rate toward the walking direction, degrees per second
    float acceleration = 8.0f;      ///< units per second squared
    float stoppingDistance = 0.0f;  ///< stops this far from the destination
    float radius = 0.5f;            ///< for steering around other agents
    float height = 2.0f;
    float baseOffset = 0.0f;     ///< the object's pivot sits this far above the mesh surface
    bool updateRotation = true;  ///< turn the object toward its walking direction
    bool autoBraking = true;     ///< slow down when nearing the destination

    /// Sets the target and starts walking. False (one log line, the agent stands)
    /// when there is no mesh or the point is off it or cannot be reached.
    bool setDestination(Vec3 target);
    Vec3 destination() const { return m_destination; }
    /// Distance left along the path, world units; 0 with no path.
    float remainingDistance() const;
    bool hasPath() const { return m_hasPath; }
    /// A path was asked for and the crowd has not planned it yet.
    bool pathPending() const;
    bool isStopped() const { return m_stopped; }
    /// Stops in place keeping the destination (true), or walks on to it (false).
    void setStopped(bool stopped);
    void stop() { setStopped(true); }
    void resume() { setStopped(false); }
    /// Drops the destination; the agent stands.
    void resetPath();
    /// Moves the agent to `p` (snapped onto the mesh) without walking there.
    bool warp(Vec3 p);
    /// Current velocity, units per second (world axes).
    Vec3 velocity() const { return m_velocity; }
    bool isOnNavMesh() const { return m_crowdIndex >= 0; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class NavSystem;
    NavSystem* system() const;
    /// Places the agent in the crowd at its transform (or `at`); false when off the mesh.
    bool place(NavSystem& sys, const Vec3* at = nullptr);
    void unplace(NavSystem& sys);
    void pushParams(NavSystem& sys);
    bool requestMove(NavSystem& sys);
    /// After the crowd update: write the transform, check arrival.
    void pull(NavSystem& sys, float dt);
    float pathRemaining(NavSystem& sys) const;

    int m_crowdIndex = -1;
    Vec3 m_destination;
    Vec3 m_target;     // destination snapped onto the mesh
    Vec3 m_lastAsked;  // the destination as last given to setDestination
    Vec3 m_velocity;
    bool m_hasPath = false;
    bool m_stopped = false;
    bool m_arrived = false;
    bool m_loggedOffMesh = false;
    std::uint32_t m_stamp = 0;  // transform change stamp after our last write
    Vec3 m_wrotePos;            // the position that write left, world units
    float m_lastRemaining = 0;
    // parameters last sent to the crowd
    float m_sentSpeed = -1, m_sentAccel = -1, m_sentRadius = -1, m_sentHeight = -1;
};

}  // namespace rl
