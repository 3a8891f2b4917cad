// SkinVertices: the CPU skinning loops, one for each influence count.
//
// A skinned model keeps its vertices sorted by how many bones influence them
// (all with 1, then 2, 3 and 4; influenceCounts says how many of each), each
// with its influencing bones in its leading slots. Every vertex becomes
//     position = sum of w_j x (p x M_bj), translation included
//     normal   = sum of w_j x (n x the 3x3 part of M_bj)
// over its k influences, with the stored weights as they are (nothing is
// renormalised, not even a single weight), and is written as 8 floats:
// position, normal, u, v, the layout of the one skinned vertex format
// (position, normal, one texture-coordinate pair). The loop for each count
// is a loop of its own, so no vertex pays for slots it does not use.
//
// The bone indices must name matrices of the palette; the model's readers
// refuse files whose influences name bones that do not exist.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmar
{

class Matrix4;
struct SkinVertex;

constexpr size_t SkinnedVertexFloats = 8;

// Writes influenceCounts[0] + ... + influenceCounts[3] vertices, 32 bytes
// each, from out on; out is aligned for floats (a vertex image from the
// heap is).
void SkinVertices(const SkinVertex* vertices, const uint32_t influenceCounts[4], const Matrix4* matrices,
                  uint8_t* out);

} // namespace velmar
