#pragma once
// Procedural meshes named by path, so scene files can give a MeshRenderer a
// shape without a mesh file:
//   "shape:box/2,1,3/#8a7f6a"       size x, y, z, vertex colour
//   "shape:cylinder/0.4,3/#5a4630"  radius, height
//   "shape:cone/2,5/#2f5a2a"        radius, height
//   "shape:sphere/1.5/#777777"      radius
//   "shape:capsule/0.3,1.8/#d0b090" radius, height
//   "shape:plane/10,10/#ffffff"     size x, z
//   "shape:quad/1,1/#ffffff"        size x, y (faces -Z)
// The colour part may be left out (white). A bad path logs one line and loads nothing.
namespace rl::game {
void registerShapeMeshes();
}
