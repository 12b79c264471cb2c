#pragma once

#include "modelcore/export.hpp"

/// Small 3-vector and rigid-transform helpers on plain double arrays: vectors
/// are double[3], rotations double[9] and homogeneous matrices double[16],
/// all stored column by column. Outputs may not overlap inputs. Nothing here
/// allocates or keeps state.
namespace modelcore {
namespace util {

/// out = a + b
MODELCORE_API void addVec3(const double *a, const double *b, double *out);
/// out = a - b
MODELCORE_API void subVec3(const double *a, const double *b, double *out);
/// out = a x b
MODELCORE_API void crossVec3(const double *a, const double *b, double *out);
/// a . b
MODELCORE_API double dotVec3(const double *a, const double *b);
/// out = a . b
MODELCORE_API void dotVec3(const double *a, const double *b, double &out);
/// Euclidean length of v.
MODELCORE_API double normVec3(const double *v);
/// Returns the length of v and scales v to unit length when it exceeds 1e-12.
MODELCORE_API double normalizeVec3(double v[3]);
/// True when a and b are parallel or anti-parallel within tol; a vector of
/// length at most 1e-12 counts as parallel to every vector.
MODELCORE_API bool isParallelVec3(const double *a, const double *b, double tol);
/// A vector perpendicular to axis; zeros for an axis of zero length.
MODELCORE_API void perpendicularVec3(const double *axis, double *out, double tol);
/// m = identity
MODELCORE_API void setIdentityMat3(double m[9]);
/// out = M v
MODELCORE_API void mulMat3Vec3(const double *m, const double *v, double *out);
/// out = (R p) * scale + trans
MODELCORE_API void transformPoint(const double *p, const double *rot, const double *trans,
                                  double scale, double *out);
/// The homogeneous matrix of rotation, translation and uniform scale.
MODELCORE_API void buildTransform(const double *rot, const double *trans, double scale,
                                  double *m);
/// out = B A (apply a, then b) for column-by-column storage.
MODELCORE_API void mulMat4(const double *a, const double *b, double *out);
/// Splits a homogeneous matrix into rotation, translation and uniform scale.
MODELCORE_API void splitTransform(const double *m, double *rot, double *trans, double &scale);
/// The transform that applies the first transform and then the second.
MODELCORE_API void composeTransforms(const double *rot1, const double *trans1, double scale1,
                                     const double *rot2, const double *trans2, double scale2,
                                     double *rot, double *trans, double &scale);

} // namespace util
} // namespace modelcore
