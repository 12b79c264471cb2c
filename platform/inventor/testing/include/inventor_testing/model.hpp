#pragma once
// Builders of the simulated Inventor for the exporter's tests: part documents
// with their component definitions, materials and base features, the
// Documents collection's Add, occurrences with placements, surface bodies,
// reference keys and paths, 4x4 matrices, transient points and vectors, the
// six kinds of constraint entity with their surfaces and curves, and
// constraints that carry an offset. Every member is a plain host member, so
// each call is journaled and can be made to fail with HostObject::fail.

#include <inventor/inventor_object_types.h>
#include <inventor_testing/host.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace inventor_testing {

/// A 4x4 matrix, row by row: rotation in cells 0-2, 4-6, 8-10, translation in cells 3, 7, 11.
using Cells = std::array<double, 16>;
/// Three coordinates.
using Xyz = std::array<double, 3>;

/// The identity matrix.
Cells identityCells();
/// A rotation of angle radians about z followed by a translation.
Cells rotationZCells(double angle, const Xyz& translation);

/// How a matrix answers GetMatrixData.
enum class MatrixData {
  Full,        ///< 16 cells
  NoArray,     ///< success without handing back an array
  ShortArray,  ///< success with a one-cell array
  Bytes,       ///< success with the cells' bytes in an array of VT_UI1
};

/// How an entity reports its object type.
enum class TypeReport {
  ById,    ///< the first object type of its kind, by DISPID 0x7F000003
  Proxy,   ///< the second object type of its kind (the one seen through an occurrence)
  ByName,  ///< the first object type, only by the member named "Type"
};

/// One call of a non-parametric base features' Add: the features object, the body and the matrix's cells then.
struct BaseFeatureAdd {
  const HostObject* features = nullptr;
  const IDispatch* body = nullptr;
  Cells matrix{};
};

/// Builds exporter fixtures on a Host; the Host owns every object.
class Model {
 public:
  /// Gives the Application a transient-geometry object and its Documents collection an Add member.
  explicit Model(Host& host);
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  Host& host() { return host_; }

  /// A matrix with the cells; Invert and PreMultiplyBy change them in place, points and vectors transform by
  /// them.
  HostObject& matrix(const Cells& cells, MatrixData data = MatrixData::Full);
  /// Makes every copy of the matrix that an occurrence hands out fail calls of the DISPID.
  void failCopies(const HostObject& matrix, DISPID id, HRESULT failure);
  /// Copies made from now on fail nothing.
  void clearCopyFailures() { copyFailures_.clear(); }
  /// The cells a matrix made here holds now.
  const Cells& cells(const HostObject& matrix) const;

  /// The Application's transient-geometry object: MakePoint, MakeVector, MakePlane, MakeLine and MakeMatrix.
  /// Vectors normalise (failing on a zero vector), scale, copy, cross, dot and test for parallel; points translate
  /// and give the vector to another point; planes give a point's distance and meet lines; matrices take a
  /// coordinate system. All computed in doubles.
  HostObject& transientGeometry() { return *transientGeometry_; }
  /// Makes calls of the DISPID on the points, vectors, transient planes and matrices fail with the code: every
  /// call (onCall 0) or only the onCall-th from now, counted over all of them, whenever they were made.
  void failMade(DISPID id, HRESULT failure, int onCall = 0) { madeFailures_[id] = MadeFailure{failure, onCall, 0}; }
  /// A point (X, Y, Z and TransformBy).
  HostObject& point(const Xyz& at);
  /// A vector (X, Y, Z and TransformBy, which applies the rotation only).
  HostObject& vector(const Xyz& components);
  /// A unit vector (X, Y, Z); not normalised here, so tests see what they gave.
  HostObject& unitVector(const Xyz& components);

  // Surfaces and curves, each answering its geometry interface.
  HostObject& plane(const Xyz& rootPoint, const Xyz& normal);
  HostObject& line(const Xyz& rootPoint, const Xyz& direction);
  HostObject& cylinder(const Xyz& basePoint, const Xyz& axis);
  HostObject& cone(const Xyz& basePoint, const Xyz& axis);
  HostObject& torus(const Xyz& center, const Xyz& axis);
  HostObject& sphere(const Xyz& center);
  HostObject& lineSegment(const Xyz& start, const Xyz& end);
  HostObject& circle(const Xyz& center, const Xyz& normal);
  HostObject& circularArc(const Xyz& center, const Xyz& normal);
  HostObject& ellipse(const Xyz& center, const Xyz& normal);
  /// A geometry object of a type the exporter does not read (spline, elliptical arc...).
  HostObject& otherGeometry(std::string typeName);

  // The six kinds of entity.
  HostObject& face(LONG surfaceType, HostObject* geometry, TypeReport report = TypeReport::ById);
  HostObject& edge(LONG curveType, HostObject* geometry, TypeReport report = TypeReport::ById);
  HostObject& vertex(HostObject* point, TypeReport report = TypeReport::ById);
  HostObject& workPlane(HostObject* plane, TypeReport report = TypeReport::ById);
  HostObject& workAxis(HostObject* line, TypeReport report = TypeReport::ById);
  HostObject& workPoint(HostObject* point, TypeReport report = TypeReport::ById);
  /// An object of any other object type.
  HostObject& entityOfType(LONG objectType, TypeReport report = TypeReport::ById);

  /// A constraint of an offset kind (concentric, distance, second distance) answering its first interface, or
  /// its second when alternate; its offset parameter holds the value.
  HostObject& offsetConstraint(LONG objectType, double offset, bool alternate = false);
  /// The offset parameter of a constraint made by offsetConstraint.
  HostObject& offsetParameter(const HostObject& constraint) const { return *parameters_.at(&constraint); }

  /// A part document (as Host::addDocument) with a component definition (material with the density, features
  /// with non-parametric base features), a key manager, a revision token, internal name and
  /// PutInternalNameAndRevisionId, and Close.
  HostObject& partDocument(const std::u16string& displayName, const std::u16string& fullFileName,
                           LONG lengthUnit = inventor::units::Centimeter, LONG massUnit = inventor::units::Kilogram,
                           double density = 1.0);
  /// An assembly document of the same make, active in the Application.
  HostObject& activeAssembly(const std::u16string& displayName, const std::u16string& fullFileName,
                             LONG lengthUnit = inventor::units::Centimeter,
                             LONG massUnit = inventor::units::Kilogram);
  /// An assembly document of the same make, not made active.
  HostObject& assemblyDocument(const std::u16string& displayName, const std::u16string& fullFileName,
                               LONG lengthUnit = inventor::units::Centimeter,
                               LONG massUnit = inventor::units::Kilogram);
  HostObject& componentDefinition(const HostObject& document) const { return *definitions_.at(&document); }
  HostObject& material(const HostObject& definition) const { return *materials_.at(&definition); }
  HostObject& features(const HostObject& definition) const { return *features_.at(&definition); }
  HostObject& baseFeatures(const HostObject& definition) const { return *baseFeatures_.at(&definition); }
  HostObject& keyManager(const HostObject& document) const { return *keyManagers_.at(&document); }

  /// The Application's Documents collection (Add makes part documents as partDocument does).
  HostObject& documents() { return *documents_; }
  /// Runs on each document Documents.Add makes, before Add returns it (to arm failures on it).
  void onDocumentAdded(std::function<void(HostObject&)> hook) { addHook_ = std::move(hook); }
  /// Documents made by Documents.Add, in order.
  const std::vector<HostObject*>& addedDocuments() const { return added_; }
  /// True while a document made here has not been closed.
  bool isOpen(const HostObject& document) const { return closed_.count(&document) == 0; }
  /// Every Add on base features made here.
  const std::vector<BaseFeatureAdd>& baseFeatureAdds() const { return baseFeatureAdds_; }

  /// An occurrence with name, placement (may be null), surface bodies and reference key; its path is itself.
  /// Like Inventor, it hands out a new copy of its placement on every read, so changing one leaves it as it was.
  HostObject& occurrence(const std::u16string& name, HostObject* transformation = nullptr,
                         std::vector<HostObject*> bodies = {}, std::vector<BYTE> referenceKey = {1, 2, 3});
  /// Sets the occurrence path collection (top-level occurrence first).
  void setOccurrencePath(HostObject& occurrence, std::vector<HostObject*> path);
  /// A surface body.
  HostObject& body(std::string typeName = "SurfaceBody") { return host_.makeObject(std::move(typeName)); }

 private:
  HostObject& coordinates(std::string typeName, const Xyz& at, DISPID x, DISPID transform, bool translate);
  /// The values behind a point or vector made here; null for any other object.
  std::shared_ptr<Xyz> valuesOf(const IDispatch* object) const;
  /// The failure failMade arranged for this call of the DISPID, or S_OK.
  HRESULT madeFailure(DISPID id);
  HostObject& transientPlane(const Xyz& rootPoint, const Xyz& normal);
  HostObject& transientLine(const Xyz& rootPoint, const Xyz& direction);
  HostObject& entity(std::string typeName, LONG objectType, LONG proxyType, REFIID iid, REFIID proxyIid,
                     TypeReport report);
  HostObject& document(const std::u16string& displayName, const std::u16string& fullFileName, LONG type,
                       LONG lengthUnit, LONG massUnit, double density);

  Host& host_;
  HostObject* transientGeometry_ = nullptr;
  HostObject* documents_ = nullptr;
  std::map<const IDispatch*, std::shared_ptr<Cells>> matrices_;
  std::map<const IDispatch*, std::shared_ptr<Xyz>> coordinates_;
  std::map<const IDispatch*, std::pair<Xyz, Xyz>> lines_;
  struct MadeFailure {
    HRESULT failure;
    int onCall;
    int calls;
  };
  std::map<DISPID, MadeFailure> madeFailures_;
  std::map<const HostObject*, std::vector<std::pair<DISPID, HRESULT>>> copyFailures_;
  std::map<const HostObject*, HostObject*> parameters_;
  std::map<const HostObject*, HostObject*> definitions_;
  std::map<const HostObject*, HostObject*> materials_;
  std::map<const HostObject*, HostObject*> features_;
  std::map<const HostObject*, HostObject*> baseFeatures_;
  std::map<const HostObject*, HostObject*> keyManagers_;
  std::vector<HostObject*> added_;
  std::set<const HostObject*> closed_;
  std::vector<BaseFeatureAdd> baseFeatureAdds_;
  int documentCount_ = 0;
  std::function<void(HostObject&)> addHook_;
};

}  // namespace inventor_testing
