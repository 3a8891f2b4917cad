// QuadIndices: the static index pattern that both quad batchers draw with.
//
// Quad q uses the vertices 4q to 4q + 3 (corners in order around the quad)
// as the two triangles (4q, 4q + 1, 4q + 2) and (4q, 4q + 2, 4q + 3): six
// 16-bit indices per quad, so a run of quads from first quad f draws from
// start index 6f with 2 primitives per quad.
#pragma once

namespace velmar
{

class IndexBuffer;
class VertexBuffer;
class VertexDeclaration;

// Locks the whole buffer (which must hold 6 x quads 16-bit indices), writes
// the pattern and unlocks; false when the lock fails.
bool WriteQuadIndices(IndexBuffer& buffer, int quads);

// Gives a batcher's device objects back to their containers (those that
// still exist) and clears the pointers; null pointers are skipped.
void ReleaseQuadBuffers(IndexBuffer*& indexBuffer, VertexBuffer*& currentBuffer, VertexBuffer*& secondBuffer,
                        VertexDeclaration*& declaration);

} // namespace velmar
