#pragma once
// What the exporter's sources share: host text in the thread's code page, the
// vocabulary of the import XML and the vector arithmetic of joint frames.

#include <importxml/import_xml_vocabulary.hpp>

#include <cmath>
#include <string>

#include "exportbase.h"
#include "inventor2varndefines.h"

namespace vocabulary = ImportXmlVocabulary;

namespace exportxml {

/// The source file of the exporter proper. The exporter is one unit split over several files for their size;
/// its debug-log lines all name this one source, whichever file writes them.
extern const char* const kExporterSource;

/// Host text in the thread's ANSI code page; an absent text is empty.
inline std::string narrow(LPCWSTR text) {
  std::string out;
  ToThreadAnsi(text, out);
  return out;
}

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(const Vec3& a) { return Vec3{-a.x, -a.y, -a.z}; }
inline Vec3 operator*(double s, const Vec3& a) { return Vec3{s * a.x, s * a.y, s * a.z}; }
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
inline bool isExactly(const Vec3& a, double x, double y, double z) { return a.x == x && a.y == y && a.z == z; }
/// Scales the vector to length 1; false (and unchanged) for a zero vector.
inline bool normalize(Vec3& a) {
  const double size = length(a);
  if (!(size > 0.0) || !std::isfinite(size)) return false;
  a = (1.0 / size) * a;
  return true;
}

}  // namespace exportxml

#undef INVENTOR_LOG_SOURCE
#define INVENTOR_LOG_SOURCE exportxml::kExporterSource
