// PickCone: set-up, the sphere test and the cone-triangle test. See
// PickCone.h.
#include "Graphics/PickCone.h"

#include <cmath>

namespace velmar
{

void PickCone::Set(const RayQuery& query)
{
    apex = query.origin;
    axis = query.direction;
    const float cosine = std::cos(query.halfAngle);
    cosineSquared = cosine * cosine;
    sineSquared = 0.0f;
    inverseSine = 0.0f;
    if (query.halfAngle != 0.0f)
    {
        const float sine = std::sin(query.halfAngle);
        sineSquared = sine * sine;
        inverseSine = 1.0f / sine;
    }
}

bool PickCone::IntersectsSphere(const Vector3& centre, float radius) const
{
    if (cosineSquared == 1.0f)
    {
        const Vector3 offset = centre - apex;
        const float along = Vector3::Dot(axis, offset);
        return offset.LengthSquared() - along * along <= radius * radius;
    }

    // Eberly: first against the cone moved back along the axis by
    // radius / sine, whose surface lies radius outside the original one; then
    // the region near the apex, where only the distance to the apex decides.
    const Vector3 movedApex = apex - axis * (radius * inverseSine);
    Vector3 offset = centre - movedApex;
    float along = Vector3::Dot(axis, offset);
    if (along <= 0.0f)
        return false;
    if (along * along < offset.LengthSquared() * cosineSquared)
        return false;

    offset = centre - apex;
    along = -Vector3::Dot(axis, offset);
    const float distanceSquared = offset.LengthSquared();
    if (along <= 0.0f)
        return true;
    if (along * along < distanceSquared * sineSquared)
        return true;
    return distanceSquared <= radius * radius;
}

bool IntersectConeTriangle(const PickCone& cone, const Vector3 triangle[3])
{
    const Vector3& A = cone.axis;
    const float cs = cone.cosineSquared;
    const Vector3 E0 = triangle[1] - triangle[0];
    const Vector3 E1 = triangle[2] - triangle[0];
    const Vector3 D[3] = {triangle[0] - cone.apex, triangle[0] - cone.apex + E0, triangle[0] - cone.apex + E1};
    float AdD[3];
    float T[3] = {};
    bool onConeSide[3];

    // Vertices: inside when on the cone side and (A.D)^2 >= cs |D|^2.
    for (int i = 0; i < 3; ++i)
    {
        AdD[i] = Vector3::Dot(A, D[i]);
        onConeSide[i] = AdD[i] >= 0.0f;
        if (onConeSide[i])
        {
            T[i] = AdD[i] * AdD[i] - cs * Vector3::Dot(D[i], D[i]);
            if (T[i] >= 0.0f)
                return true;
        }
    }

    // Edges, where the quadratic along the edge has its root inside the
    // edge on the cone side.
    struct Edge
    {
        int a;
        int b;
        Vector3 E;
    };
    const Edge edges[3] = {{0, 1, E0}, {0, 2, E1}, {1, 2, E1 - E0}};
    for (const Edge& edge : edges)
    {
        const int a = edge.a;
        const int b = edge.b;
        if (!onConeSide[a] && !onConeSide[b])
            continue;
        const float AdE = AdD[b] - AdD[a];
        const float c2 = AdE * AdE - cs * Vector3::Dot(edge.E, edge.E);
        if (c2 >= 0.0f)
            continue;
        const float c1 = AdE * AdD[a] - cs * Vector3::Dot(edge.E, D[a]);
        if (onConeSide[a] && onConeSide[b])
        {
            if (0.0f <= c1 && c1 <= -c2 && c1 * c1 >= T[a] * c2)
                return true;
        }
        else if (onConeSide[a])
        {
            if (0.0f <= c1 && c2 * AdD[a] <= c1 * AdE && c1 * c1 >= T[a] * c2)
                return true;
        }
        else
        {
            const float c0 = AdD[a] * AdD[a] - cs * Vector3::Dot(D[a], D[a]);
            if (c1 <= -c2 && c2 * AdD[a] <= c1 * AdE && c1 * c1 >= c0 * c2)
                return true;
        }
    }

    // Interior: the axis region of the cone passing through the triangle.
    if (!onConeSide[0] && !onConeSide[1] && !onConeSide[2])
        return false;
    const Vector3 N = Vector3::Cross(E0, E1);
    const float NdN = Vector3::Dot(N, N);
    if (NdN == 0.0f)
        return false;
    const float NdA = Vector3::Dot(N, A);
    const float NdD = Vector3::Dot(N, D[0]);
    // The axis meets the triangle's plane at NdD / NdA along itself: behind
    // the apex, where the cone is not, its crossing counts for nothing.
    if (NdA * NdD < 0.0f)
        return false;
    const Vector3 U = A * NdD - D[0] * NdA;
    const Vector3 W = Vector3::Cross(N, U);
    const float w0 = Vector3::Dot(W, E0);
    const float w1 = Vector3::Dot(W, E1);
    if (NdA >= 0.0f)
        return w0 <= 0.0f && w1 >= 0.0f && w1 - w0 <= NdA * NdN;
    return w0 >= 0.0f && w1 <= 0.0f && w1 - w0 >= NdA * NdN;
}

Vector3 TriangleNormal(const Vector3 triangle[3])
{
    const Vector3 n = Vector3::Cross(triangle[2] - triangle[0], triangle[1] - triangle[0]);
    const float length = std::sqrt(n.LengthSquared());
    return Vector3(n.x / length, n.y / length, n.z / length);
}

} // namespace velmar
