#pragma once
// Shared inside the device module only.
#include <string>

struct SDL_Window;

namespace rl::device {
void updateMovie(float dt);
SDL_Window* findWindow();
bool minimiseWindow();
/// Window mouse position in pixels and the left button; false without a window.
bool mouseState(int& x, int& y, bool& down);
void setClipboard(const std::string& text);
}  // namespace rl::device
