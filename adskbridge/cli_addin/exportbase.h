#pragma once
// Host access of one export: the Application and the assembly being
// exported, the output location, units and tolerances, and the host calls
// the exporter needs beyond plain property reads (checking the active
// assembly and the output folder, host matrices, transient part documents,
// and the geometry of constraint entities).

#include <afxwin.h>
#include <atlbase.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

/// Passes a SAFEARRAY to a host call by reference and reads it back.
class DoubleSafeArray {
 public:
  DoubleSafeArray() = default;
  /// Values copied into the array when element access has to create it.
  explicit DoubleSafeArray(std::vector<double> seed) : seed_(std::move(seed)) {}
  ~DoubleSafeArray() { Reset(); }
  DoubleSafeArray(const DoubleSafeArray&) = delete;
  DoubleSafeArray& operator=(const DoubleSafeArray&) = delete;

  /// Where a host call puts the array it hands back.
  SAFEARRAY** Reference() { return &array_; }
  /// True when an array is held.
  bool HasArray() const { return array_ != nullptr; }
  /// Elements of the held array (0 when none is held).
  LONG Count() const;
  /// True when the held array is one-dimensional with elements of VT_R8.
  bool HoldsDoubles() const;
  /// Element i of the locked data: creates a one-dimensional VT_R8 array from the seed values (at least one
  /// element) when none is held, and locks the held one once. Null when the array cannot be made or locked.
  double* operator[](LONG index);
  /// Unlocks, destroys an owned array and forgets the seed values.
  void Reset();

 private:
  SAFEARRAY* array_ = nullptr;
  bool owned_ = true;
  std::vector<double> seed_;
  double* data_ = nullptr;
};

/// Three coordinates of a point or components of a direction.
struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

/// The kind of a constraint entity's geometry.
enum EntityGeometryCode : int {
  kGeometryUnknown = 0,
  kGeometryPlane = 1,
  kGeometryCylinder = 2,
  kGeometryEllipticalCylinder = 3,
  kGeometryCone = 4,
  kGeometryEllipticalCone = 5,
  kGeometryTorus = 6,
  kGeometrySphere = 7,
  kGeometrySplineSurface = 8,
  kGeometryLine = 9,
  kGeometryLineSegment = 10,
  kGeometryCircle = 11,
  kGeometryCircularArc = 12,
  kGeometryEllipse = 13,
  kGeometryEllipticalArc = 14,
  kGeometrySplineCurve = 15,
  kGeometryPoint = 16,
};

/// Base of the exporter: what one export holds of the host and how it reaches it.
class ExportBase {
 public:
  /// Holds the Application and switches its export option off while the export lives (only when it was on).
  explicit ExportBase(IDispatch* application);
  /// Switches the option back on when it was on; releases every held host object.
  virtual ~ExportBase();
  ExportBase(const ExportBase&) = delete;
  ExportBase& operator=(const ExportBase&) = delete;

  /// Writes the export.
  virtual void Export() = 0;

  /// Finds and checks the active assembly and holds what the export reads through it; throws a failure text
  /// or message 1017.
  void InitFromActiveDocument();
  /// The XML path, derived from the assembly's displayed name when none was set.
  std::string GetOutputXmlPath();
  /// Checks that the folder exists (message 1023) and is writable (message 1022), then keeps it.
  void SetOutputDirectory(LPCWSTR folder);
  /// Keeps the path and, through SetOutputDirectory, its folder.
  void SetOutputXmlPath(LPCWSTR path);
  /// Keeps the root assembly's units; micron is kept as millimeter, yard and mile as centimeter.
  void SetUnits(int mass, int length);
  /// Keeps the tolerances of the settings or the batch record.
  void SetTolerances(double linear, double angular, double relative);
  /// Reads a host 4x4 matrix: rotation row by row, translation scaled by lengthFactor; a null matrix gives the
  /// identity.
  void GetTransform(IDispatch* matrix, double rotation[9], double translation[3]);
  /// Makes a part document holding the occurrence's bodies in the part's own frame.
  HRESULT CreateTransientPart(IDispatch* occurrence, IDispatch* partDocument, IDispatch* partDefinition,
                              IDispatch** newDocument, IDispatch** newDefinition);
  /// Copies mass and length unit from one document to another.
  HRESULT CopyUnitsOfMeasure(IDispatch* source, IDispatch* destination);
  /// Copies the material density from one component definition to another.
  HRESULT CopyMaterials(IDispatch* source, IDispatch* destination);

  /// Point, direction and kind of a constraint entity, in the top assembly's frame; throws a failure text.
  void GetEntityGeometry(IDispatch* entity, Vec3& point, Vec3& direction, int& code);
  /// Point and direction of a face's surface; throws for a null geometry and for types it cannot read.
  void GetSurfaceGeometry(IDispatch* geometry, LONG surfaceType, Vec3& point, Vec3& direction);
  /// Point and direction of an edge's curve; a line segment's direction is its end minus its start.
  void GetCurveGeometry(IDispatch* geometry, LONG curveType, Vec3& point, Vec3& direction);
  /// Root point and normal of a host plane.
  void GetPlaneGeometry(IDispatch* plane, Vec3& rootPoint, Vec3& normal);
  /// Root point and direction of a host line.
  void GetLineGeometry(IDispatch* line, Vec3& rootPoint, Vec3& direction);
  /// Coordinates of a host point; the reads are not checked.
  void GetPoint(IDispatch* point, Vec3& coordinates);
  /// Components of a host unit vector; the reads are not checked.
  void GetUnitVector(IDispatch* vector, Vec3& components);
  /// Carries a point and a direction into the occurrence's frame. The outputs start as the inputs and keep
  /// them when the occurrence is null or a host call fails; true when the values were carried. Never throws.
  bool ToOccurrenceFrame(IDispatch* occurrence, const Vec3& point, const Vec3& direction, Vec3& pointOut,
                         Vec3& directionOut);
  /// Offset of a concentric or distance constraint, 0.0 when it cannot be read; throws a failure text for any
  /// other object type and raises the host's COM error when the value read fails.
  double GetConstraintOffset(int objectType, IDispatch* constraint);
  /// A host parameter's value, in the raising form.
  double GetParameterValue(IDispatch* parameter);

  /// EntityGeometryCode of a host surface type (unknown types: 0).
  static int SurfaceTypeCode(LONG surfaceType);
  /// Name of a host surface type ("UnknownSurface" for others).
  static const char* SurfaceTypeName(LONG surfaceType);
  /// EntityGeometryCode of a host curve type (unknown types: 0).
  static int CurveTypeCode(LONG curveType);
  /// Name of a host curve type ("UnknownCurve" for others).
  static const char* CurveTypeName(LONG curveType);
  /// Hash of a text (h = 31 h + signed byte, 32 bits) in lower-case hexadecimal, for geometry file names.
  static std::string NameHash(const std::string& text);

 protected:
  /// A name for the transient part of an occurrence, unused so far in this export.
  std::string UniqueTransientName(const std::string& name);

  CComPtr<IDispatch> application;
  CComPtr<IDispatch> keyManager;
  CComPtr<IDispatch> transientGeometry;
  CComPtr<IDispatch> assemblyDocument;
  std::string outputDirectory;
  std::string xmlPath;
  double lengthFactor = 1.0;
  double massFactor = 1.0;
  int massUnit = 0;
  int lengthUnit = 0;
  VARIANT_BOOL savedOption = VARIANT_FALSE;
  double linearTolerance = 1e-5;
  double angularTolerance = 1e-5;
  double relativeTolerance = 1e-12;
  int hostMajorVersion = 0;

 private:
  HRESULT BuildTransientPart(IDispatch* occurrence, IDispatch* partDocument, IDispatch* partDefinition,
                             IDispatch* added, IDispatch** newDocument, IDispatch** newDefinition);

  /// Transient part names taken in this export, and the next suffix to try per name.
  std::unordered_set<std::string> transientNames;
  std::unordered_map<std::string, unsigned> nextTransientSuffix;
};
