#pragma once

/// The unit, type and result enumerations and the visual material record that
/// both models and the C interface share. Kept C-compatible so that the C
/// interface can hand the same types to C callers.

#include <stdint.h>

#ifdef __cplusplus
/// Signed 32-bit so that -1 ("no such unit") and any caller value stay valid.
#  define TAVIT_ENUM_BEGIN(name) enum name : int32_t
#  define TAVIT_ENUM_END(name) ;
#else
#  define TAVIT_ENUM_BEGIN(name) typedef enum name
#  define TAVIT_ENUM_END(name) name;
#endif

TAVIT_ENUM_BEGIN(TavitMassUnit){
    TAVIT_MASS_NONE = -1,
    TAVIT_MASS_KG = 0,
    TAVIT_MASS_G = 1,
    TAVIT_MASS_MG = 2,
    TAVIT_MASS_LBM = 3,
    TAVIT_MASS_OZ = 4,
    TAVIT_MASS_SLUG = 5,
} TAVIT_ENUM_END(TavitMassUnit)

TAVIT_ENUM_BEGIN(TavitLengthUnit){
    TAVIT_LENGTH_NONE = -1,
    TAVIT_LENGTH_M = 0,
    TAVIT_LENGTH_CM = 1,
    TAVIT_LENGTH_MM = 2,
    TAVIT_LENGTH_KM = 3,
    TAVIT_LENGTH_IN = 4,
    TAVIT_LENGTH_FT = 5,
    TAVIT_LENGTH_MI = 6,
    TAVIT_LENGTH_YD = 7,
} TAVIT_ENUM_END(TavitLengthUnit)

TAVIT_ENUM_BEGIN(TavitInertiaUnit){
    TAVIT_INERTIA_NONE = -1,
    TAVIT_INERTIA_G_CM2 = 0,
    TAVIT_INERTIA_KG_M2 = 1,
    TAVIT_INERTIA_SLUG_IN2 = 2,
    TAVIT_INERTIA_SLUG_FT2 = 3,
    TAVIT_INERTIA_LBM_IN2 = 4,
    TAVIT_INERTIA_LBM_FT2 = 5,
} TAVIT_ENUM_END(TavitInertiaUnit)

/// Surface-area units follow the length units value for value.
TAVIT_ENUM_BEGIN(TavitSAreaUnit){
    TAVIT_SAREA_NONE = -1,
    TAVIT_SAREA_M2 = 0,
    TAVIT_SAREA_CM2 = 1,
    TAVIT_SAREA_MM2 = 2,
    TAVIT_SAREA_KM2 = 3,
    TAVIT_SAREA_IN2 = 4,
    TAVIT_SAREA_FT2 = 5,
    TAVIT_SAREA_MI2 = 6,
    TAVIT_SAREA_YD2 = 7,
} TAVIT_ENUM_END(TavitSAreaUnit)

/// Volume units follow the length units value for value.
TAVIT_ENUM_BEGIN(TavitVolUnit){
    TAVIT_VOL_NONE = -1,
    TAVIT_VOL_M3 = 0,
    TAVIT_VOL_CM3 = 1,
    TAVIT_VOL_MM3 = 2,
    TAVIT_VOL_KM3 = 3,
    TAVIT_VOL_IN3 = 4,
    TAVIT_VOL_FT3 = 5,
    TAVIT_VOL_MI3 = 6,
    TAVIT_VOL_YD3 = 7,
} TAVIT_ENUM_END(TavitVolUnit)

TAVIT_ENUM_BEGIN(TavitAngleUnit){
    TAVIT_ANGLE_NONE = -1,
    TAVIT_ANGLE_RAD = 0,
    TAVIT_ANGLE_DEG = 1,
    TAVIT_ANGLE_REV = 2,
} TAVIT_ENUM_END(TavitAngleUnit)

/// How an orientation is written: quaternion, 3x3 matrix or an Euler sequence.
TAVIT_ENUM_BEGIN(TavitRotType){
    TAVIT_ROT_NONE = -1,
    TAVIT_ROT_QUATERNION = 0,
    TAVIT_ROT_3X3_TRANSFORM = 1,
    TAVIT_ROT_EULER_XYX = 2,
    TAVIT_ROT_EULER_XYZ = 3,
    TAVIT_ROT_EULER_XZX = 4,
    TAVIT_ROT_EULER_XZY = 5,
    TAVIT_ROT_EULER_YXY = 6,
    TAVIT_ROT_EULER_YZY = 7,
    TAVIT_ROT_EULER_YXZ = 8,
    TAVIT_ROT_EULER_YZX = 9,
    TAVIT_ROT_EULER_ZXY = 10,
    TAVIT_ROT_EULER_ZXZ = 11,
    TAVIT_ROT_EULER_ZYX = 12,
    TAVIT_ROT_EULER_ZYZ = 13,
} TAVIT_ENUM_END(TavitRotType)

/// Kind of a multibody joint; its text names the joint's file element.
TAVIT_ENUM_BEGIN(TavitJointType){
    TAVIT_JOINT_NONE = 0,
    TAVIT_JOINT_SIMPLE = 1,
    TAVIT_JOINT_MASSLESS_CONNECTOR = 2,
    TAVIT_JOINT_MASSLESS_CONNECTOR_RR = 3,
    TAVIT_JOINT_MASSLESS_CONNECTOR_RS = 4,
    TAVIT_JOINT_MASSLESS_CONNECTOR_SS = 5,
    TAVIT_JOINT_MASSLESS_CONNECTOR_PS = 6,
    TAVIT_JOINT_WELD = 7,
} TAVIT_ENUM_END(TavitJointType)

/// Kind of one joint primitive; its text is also the primitive's name.
TAVIT_ENUM_BEGIN(TavitPrimType){
    TAVIT_PRIM_NONE = 0,
    TAVIT_PRIM_WELD = 1,
    TAVIT_PRIM_PRISMATIC = 2,
    TAVIT_PRIM_REVOLUTE = 3,
    TAVIT_PRIM_SPHERICAL = 4,
} TAVIT_ENUM_END(TavitPrimType)

/// Result of a modelcore operation.
TAVIT_ENUM_BEGIN(TavitError){
    TAVIT_OK = 0,
    TAVIT_GENERIC_FAILURE = 1,
    TAVIT_CAD_MODEL_NOT_SET = 2,
    TAVIT_XML_READ_ERROR = 3,
    TAVIT_UNHANDLED_CONSTRAINT = 4,
    TAVIT_INVALID_CON_COMPS = 5,
    TAVIT_UNSUPPORTED_INERTIA_UNITS = 6,
} TAVIT_ENUM_END(TavitError)

/// Kind of a CAD assembly constraint (0 to 7); 7 is a rigid connection.
/// exportgate/tavit.h says what each kind leaves free for each pair of geometries.
TAVIT_ENUM_BEGIN(TavitConstrainType){
    TAVIT_CONSTRAIN_FIRST = 0,
    TAVIT_CONSTRAIN_RIGID = 7,
    TAVIT_CONSTRAIN_COUNT = 8,
} TAVIT_ENUM_END(TavitConstrainType)

/// Kind of the geometry a constraint binds on each part (0 to 5).
/// exportgate/tavit.h says which entity each kind is.
TAVIT_ENUM_BEGIN(TavitGeomType){
    TAVIT_GEOM_FIRST = 0,
    TAVIT_GEOM_COUNT = 6,
} TAVIT_ENUM_END(TavitGeomType)

#undef TAVIT_ENUM_BEGIN
#undef TAVIT_ENUM_END

/// Visual material of a part or body.
typedef struct tavit_vis_mat_prop {
    double color[3]; ///< red, green, blue
    double ambient;
    double diffuse;
    double specular;
    double shininess;
    double transparency;
    double emission;
} tavit_vis_mat_prop;
