// CollisionTriangle: one triangle of a collision mesh, with its plane.
//
// The triangle refers to its corners by index into the vertex array of the
// mesh that holds it, in every state of the mesh (built by insertion, written,
// loaded), so the tests below take that array. Its plane is the plane of the
// three corners in order (Plane::FromPoints); set it with SetVertices. The
// triangle is its own Link in the item list of the octree node that holds it.
//
// Degenerate triangles (collinear corners) have a plane without a normal
// (Plane::HasNormal false); they touch nothing: IntersectsSphere and the
// mesh and cylinder queries report no hit for them.
//
// Barycentric and BarycentricXZ are the weights that the contact point of a
// cylinder uses; they divide without a check, so collinear corners give NaN.
#pragma once

#include "World/Link.h"
#include "World/Plane.h"

#include "Foundation/Vector3.h"

#include <cstdint>

namespace velmar
{

class Sphere;

class CollisionTriangle : public Link
{
public:
    uint32_t vertexIndices[3] = {0, 0, 0};
    Plane plane;

    // Stores the indices and computes the plane from vertices[index].
    void SetVertices(const Vector3* vertices, uint32_t a, uint32_t b, uint32_t c);

    const Vector3& GetVertex(const Vector3* vertices, int corner) const { return vertices[vertexIndices[corner]]; }
    bool IsDegenerate() const { return !plane.HasNormal(); }

    // The point of the triangle closest to p (Ericson's Voronoi-region walk).
    Vector3 ClosestPoint(const Vector3* vertices, const Vector3& p) const;
    // Whether a point taken to lie in the plane is inside, with a tolerance of
    // -0.01 on the cross-product tests that is not scaled by the size.
    bool ContainsPoint(const Vector3* vertices, const Vector3& p) const;
    // The closest point to the centre is written to closest when the plane
    // meets the sphere; true when it lies within the radius.
    bool IntersectsSphere(const Vector3* vertices, const Sphere& sphere, Vector3& closest) const;
    // Some corner strictly in front of the plane and some strictly behind.
    bool StraddlesPlane(const Vector3* vertices, const Plane& other) const;
};

// Barycentric weights of p with respect to the triangle a, b, c.
void Barycentric(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c, float& wa,
                 float& wb, float& wc);
// The same with every vector reduced to its x and z.
void BarycentricXZ(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c, float& wa,
                   float& wb, float& wc);

} // namespace velmar
