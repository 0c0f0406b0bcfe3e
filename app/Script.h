#pragma once
// Scripted runs: timed touches, drags, keys, calls and checks, read from a text file.
//
// One command a line; '#' starts a comment; words with spaces go in double quotes.
// Each command runs when the script clock reaches its time. The clock counts the
// launcher's frame times from the start (1/60 s a frame when headless). A command
// runs before the frame it is due in, so injected input is seen by that frame.
//
//   at T <command>                    run <command> at T seconds (later lines follow from T)
//   wait S                            later commands run S seconds after the previous one
//   touch down|move|up ID X Y         a finger; X, Y in pixels from the bottom-left corner
//   drag ID X0 Y0 -> X1 Y1 over S     finger down, moved every frame for S seconds, up;
//                                     the next command waits for the drag to end
//   key down|up|press NAME            a key by name (space, escape, a, f1 ...); press = down, up a frame later
//   pad connect|disconnect            a game pad plugged in or pulled out (with a window: a pad SDL
//                                     makes, so its events take the real pad path)
//   pad down|up|press BUTTON          a pad button (south, east, west, north, start, back, up, down,
//                                     left, right, ...); press = down, up a frame later
//   pad axis AXIS VALUE               a stick or trigger (leftx, lefty, rightx, righty, lefttrigger,
//                                     righttrigger) at VALUE, -1..1 (+y pushed away)
//   press NAME                        touch down and, a frame later, up at the centre of a UI element
//                                     (names: an active object of the name is taken before an inactive one)
//   call NAME METHOD [ARG]            sends METHOD (by name) to the object NAME; ARG is a number,
//                                     true/false or a string
//   load SCENE                        loads a scene by name at the end of the frame
//   await scene NAME                  the script stands still until scene NAME is active (a
//                                     load behind a loading screen takes real time); later
//                                     commands keep their spacing; fails after 120 real seconds
//   mission N                         the mission the next mission scene opens (test runs choose one)
//   gun N                             the gun (0..29) the next mission scene hands the player (test runs
//                                     choose one)
//   aim NAME [HEIGHT]                 turns the view toward the object (HEIGHT units above its origin);
//                                     test-only, the shot is the game's own
//   shoot NAME [HEIGHT] within S      the script stands still while the view follows the object (as aim)
//                                     every frame and the fire key f is pressed every 0.25 s, until the
//                                     object NAME (its first word) is down or removed; fails after S
//                                     seconds; later commands keep their spacing. Test-only, like aim
//   shoot NAME [HEIGHT] for S         the same for at most S seconds, and no failure if the object is
//                                     still up then (a peek from cover)
//   reachability on|off|device        pins what the device reports about the internet
//                                     (device = ask the machine again)
//   expect active NAME true|false     the object is (not) active in the hierarchy
//   expect exists NAME true|false     an object of that name exists (active or not)
//   expect text NAME "TEXT"           a UI text's string equals TEXT
//   expect fill NAME VALUE [TOL]      a UI image's fill amount (tolerance 0.01 by default)
//   expect position NAME X Y Z [TOL]  world position (tolerance 0.01 by default)
//   expect log "TEXT"                 some log line so far contains TEXT
//   expect scene NAME                 the active scene's name
//   screenshot FILE                   writes the current frame as PNG (when rendering runs)
//   log "TEXT"                        writes TEXT to the log
//   quit                              ends the run here
//
// Numbers are read when the file loads and refused there when they make no sense:
// finger ids 0..31, screen positions within +-1e6 pixels, world positions within
// +-1e7, and no command due later than 1e6 s. Files over 1 MiB are refused.
//
// A failed check logs "script FILE:LINE: ..." with what was expected and what was
// seen; the run goes on and the launcher exits with status 1 at the end. A line that
// cannot be read stops the run before it starts (status 2).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rl {
class GameObject;
class World;
}  // namespace rl

namespace rl::app {

class Script {
public:
    static constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;

    Script();
    ~Script();
    /// Reads the file; false with one error line per bad line.
    bool load(const std::string& path);
    bool loadText(const std::string& text, const std::string& label);
    /// Runs every command due at `clock` seconds (called before each frame).
    void beforeFrame(World& world, double clock);
    /// True once every command has run (and the last drag or press has ended).
    bool finished() const;
    bool quitRequested() const;
    /// What "mission N" does (the launcher sets the game's chosen mission).
    void setMissionSelector(std::function<void(int)> select);
    /// What "gun N" does (the launcher sets the gun the player is handed).
    void setGunSelector(std::function<void(int)> select);
    /// What "shoot" asks of its target: true once it is down (the launcher knows the game's soldiers).
    void setDownCheck(std::function<bool(GameObject&)> isDown);
    int failures() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

}  // namespace rl::app
