#pragma once
// Early-bound interfaces of the SolidWorks stand-in: the host objects the
// add-in calls, each with only the members it calls. Every member returns an
// HRESULT; values come back through out arguments.

#include <windows.h>

struct IModelDoc2;
struct IAssemblyDoc;
struct IConfiguration;
struct IComponent2;
struct IMathTransform;
struct IModelDocExtension;
struct IMassProperty;
struct IFeature;
struct IMate2;
struct IMateEntity2;
struct IMathUtility;
struct IMathPoint;
struct IMathVector;
struct IFrame;

EXTERN_C DECLSPEC_IMPORT const IID IID_ISldWorks;
EXTERN_C DECLSPEC_IMPORT const IID IID_IModelDoc2;
EXTERN_C DECLSPEC_IMPORT const IID IID_IAssemblyDoc;
EXTERN_C DECLSPEC_IMPORT const IID IID_IConfiguration;
EXTERN_C DECLSPEC_IMPORT const IID IID_IComponent2;
EXTERN_C DECLSPEC_IMPORT const IID IID_IMathTransform;
EXTERN_C DECLSPEC_IMPORT const IID IID_IModelDocExtension;
EXTERN_C DECLSPEC_IMPORT const IID IID_IMassProperty;
EXTERN_C DECLSPEC_IMPORT const IID IID_IFeature;
EXTERN_C DECLSPEC_IMPORT const IID IID_IMate2;
EXTERN_C DECLSPEC_IMPORT const IID IID_IMateEntity2;
EXTERN_C DECLSPEC_IMPORT const IID IID_IMathUtility;
EXTERN_C DECLSPEC_IMPORT const IID IID_IMathPoint;
EXTERN_C DECLSPEC_IMPORT const IID IID_IMathVector;
EXTERN_C DECLSPEC_IMPORT const IID IID_IFrame;

/// The host application.
struct ISldWorks : IUnknown {
  /// The active document, null when none is active.
  virtual HRESULT STDMETHODCALLTYPE get_ActiveDoc(IModelDoc2** document) = 0;
  /// The host's revision text, e.g. "27.1.0".
  virtual HRESULT STDMETHODCALLTYPE get_RevisionNumber(BSTR* revision) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUserPreferenceToggle(LONG preference, VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUserPreferenceToggle(LONG preference, VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUserPreferenceIntegerValue(LONG preference, LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUserPreferenceIntegerValue(LONG preference, LONG value,
                                                                  VARIANT_BOOL* accepted) = 0;
  /// Makes the open document of that path name the active one.
  virtual HRESULT STDMETHODCALLTYPE ActivateDoc(BSTR pathName, VARIANT_BOOL silent, LONG* errors,
                                                IModelDoc2** document) = 0;
  /// Closes the document of that path name.
  virtual HRESULT STDMETHODCALLTYPE CloseDoc(BSTR pathName) = 0;
  /// The utility that makes points and vectors.
  virtual HRESULT STDMETHODCALLTYPE IGetMathUtility(IMathUtility** utility) = 0;
  /// The host's main frame; S_FALSE and null when it has none.
  virtual HRESULT STDMETHODCALLTYPE IFrameObject(IFrame** frame) = 0;
};

/// A part or assembly document.
struct IModelDoc2 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPathName(BSTR* pathName) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetType(LONG* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* visible) = 0;
  /// The version number of the saved document.
  virtual HRESULT STDMETHODCALLTYPE get_VersionNumber(LONG* version) = 0;
  /// The document's length-unit code.
  virtual HRESULT STDMETHODCALLTYPE get_LengthUnit(LONG* unit) = 0;
  virtual HRESULT STDMETHODCALLTYPE IGetActiveConfiguration(IConfiguration** configuration) = 0;
  /// Shows the named configuration; `shown` tells whether it did.
  virtual HRESULT STDMETHODCALLTYPE ShowConfiguration2(BSTR name, VARIANT_BOOL* shown) = 0;
  /// Nine values: red, green, blue, ambient, diffuse, specular, shininess, transparency, emission.
  virtual HRESULT STDMETHODCALLTYPE IGetMaterialPropertyValues(DOUBLE* values) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Extension(IModelDocExtension** extension) = 0;
  /// Saves the document under a full path; the format follows the path's extension.
  virtual HRESULT STDMETHODCALLTYPE SaveAs(BSTR pathName, LONG version, LONG options, LONG* errors,
                                           LONG* warnings, VARIANT_BOOL* saved) = 0;
  /// The first feature of the document's feature list; null when it has none.
  virtual HRESULT STDMETHODCALLTYPE IFirstFeature(IFeature** feature) = 0;
};

/// The assembly facet of an assembly document.
struct IAssemblyDoc : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ResolveAllLightWeightComponents(VARIANT_BOOL warnUser, LONG* result) = 0;
};

/// A configuration of a document.
struct IConfiguration : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
  /// The root component of the configuration's component tree.
  virtual HRESULT STDMETHODCALLTYPE GetRootComponent(IUnknown** root) = 0;
};

/// A component: one placed instance in an assembly.
struct IComponent2 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE IGetChildrenCount(LONG* count) = 0;
  /// Fills the caller's array with every child, in order.
  virtual HRESULT STDMETHODCALLTYPE IGetChildren(IComponent2** children) = 0;
  virtual HRESULT STDMETHODCALLTYPE IGetModelDoc(IModelDoc2** document) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSuppression(LONG* state) = 0;
  /// 0 when hidden.
  virtual HRESULT STDMETHODCALLTYPE get_Visible(LONG* visible) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReferencedConfiguration(BSTR* configuration) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsFixed(VARIANT_BOOL* fixed) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Solving(LONG* option) = 0;
  /// The placement of the component in the top-level assembly.
  virtual HRESULT STDMETHODCALLTYPE get_Transform2(IMathTransform** transform) = 0;
  /// The names of the assembly levels below the root, joined by '/'.
  virtual HRESULT STDMETHODCALLTYPE get_Name2(BSTR* name) = 0;
  /// The nine appearance values, as for a document.
  virtual HRESULT STDMETHODCALLTYPE IGetMaterialPropertyValues(DOUBLE* values) = 0;
};

/// A rigid placement: a 3x3 block (values 0-8), a translation (9-11), a scale (12) and three unused values.
struct IMathTransform : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE IGetArrayData(DOUBLE* values) = 0;
  virtual HRESULT STDMETHODCALLTYPE IInverse(IMathTransform** inverse) = 0;
  /// This transform followed by `other`.
  virtual HRESULT STDMETHODCALLTYPE IMultiply(IMathTransform* other, IMathTransform** product) = 0;
};

/// Further document services.
struct IModelDocExtension : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateMassProperty(IMassProperty** massProperty) = 0;
  /// The placement of the named coordinate system in the document.
  virtual HRESULT STDMETHODCALLTYPE GetCoordinateSystemTransformByName(BSTR name, IMathTransform** transform) = 0;
};

/// The mass properties of a document in its shown configuration.
struct IMassProperty : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Mass(DOUBLE* mass) = 0;
  virtual HRESULT STDMETHODCALLTYPE IGetCenterOfMass(DOUBLE* xyz) = 0;
  /// The inertia tensor as a VARIANT array of doubles, row by row.
  virtual HRESULT STDMETHODCALLTYPE GetMomentOfInertia(LONG whichFrame, VARIANT* moments) = 0;
};

/// A feature of a document, or a sub-feature of a feature.
struct IFeature : IUnknown {
  /// The kind of feature, e.g. "MateGroup", "MateCoincident", "CoordSys".
  virtual HRESULT STDMETHODCALLTYPE GetTypeName(BSTR* typeName) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
  /// The next feature of the document; null after the last.
  virtual HRESULT STDMETHODCALLTYPE IGetNextFeature(IFeature** next) = 0;
  virtual HRESULT STDMETHODCALLTYPE IGetFirstSubFeature(IFeature** first) = 0;
  /// The next sub-feature of the same parent; null after the last.
  virtual HRESULT STDMETHODCALLTYPE IGetNextSubFeature(IFeature** next) = 0;
  /// Non-zero when the feature is suppressed.
  virtual HRESULT STDMETHODCALLTYPE IsSuppressed(VARIANT_BOOL* suppressed) = 0;
  /// The object behind the feature (for a mate, one that answers IMate2).
  virtual HRESULT STDMETHODCALLTYPE GetSpecificFeature2(IUnknown** specific) = 0;
};

/// A mate between two entities of components.
struct IMate2 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetMateEntityCount(LONG* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE MateEntity(LONG index, IMateEntity2** entity) = 0;
  /// The mate's type code: 0 coincident, 1 concentric, 2 perpendicular, 3 parallel, 4 tangent, 5 distance, 6 angle.
  virtual HRESULT STDMETHODCALLTYPE get_Type(LONG* type) = 0;
};

/// One side of a mate: a geometric reference on a component.
struct IMateEntity2 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_ReferenceType(LONG* type) = 0;
  /// How many values the parameter array holds.
  virtual HRESULT STDMETHODCALLTYPE GetEntityParamsSize(LONG* size) = 0;
  /// Fills the caller's array: position (0-2), direction (3-5), then values of the reference's kind.
  virtual HRESULT STDMETHODCALLTYPE IGetEntityParams(DOUBLE* values) = 0;
  /// The component the reference lies on; null when none.
  virtual HRESULT STDMETHODCALLTYPE get_ReferenceComponent(IComponent2** component) = 0;
};

/// Makes points and vectors.
struct IMathUtility : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ICreatePoint(DOUBLE* xyz, IMathPoint** point) = 0;
  virtual HRESULT STDMETHODCALLTYPE ICreateVector(DOUBLE* xyz, IMathVector** vector) = 0;
};

/// A point; a transform moves it with its translation.
struct IMathPoint : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE IMultiplyTransform(IMathTransform* transform, IMathPoint** result) = 0;
  /// Three values.
  virtual HRESULT STDMETHODCALLTYPE IGetArrayData(DOUBLE* xyz) = 0;
};

/// A direction; a transform turns it without moving it.
struct IMathVector : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE IMultiplyTransform(IMathTransform* transform, IMathVector** result) = 0;
  /// Three values.
  virtual HRESULT STDMETHODCALLTYPE IGetArrayData(DOUBLE* xyz) = 0;
};

/// The host's main frame.
struct IFrame : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetHWnd(HWND* window) = 0;
};
