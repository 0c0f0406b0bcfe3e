#pragma once
// Private to the render module: the GLSL programs the passes draw with. GL object
// names are plain unsigned ints here so no GL header leaks out of the .cpp files.

namespace rl::shaders {

/// World geometry: lighting, shadows and fog per pixel, or (with `vertexLighting`)
/// lighting and fog per vertex and only the shadow look-up per pixel.
extern const char* const kLitVS;
extern const char* const kLitFS;
/// Depth only, for the shadow map.
extern const char* const kDepthVS;
extern const char* const kDepthFS;
/// Sky gradient and sun disc on a screen-filling triangle at the far plane.
extern const char* const kSkyVS;
extern const char* const kSkyFS;
/// Particles in the world and the 2-D overlay on the screen.
extern const char* const kQuadVS;
extern const char* const kQuadFS;
/// Scaled 3-D picture onto the full-resolution frame: sharpened upscale and FXAA.
extern const char* const kPostVS;
extern const char* const kPostFS;
extern const char* const kBlitVS;
extern const char* const kBlitFS;

/// Compiles and links; `defines` are extra lines after the version line
/// (e.g. "#define VERTEX_LIGHTING 1\n"). Logs a line naming the stage on failure.
unsigned program(const char* vs, const char* fs, const char* defines = "");

}  // namespace rl::shaders
