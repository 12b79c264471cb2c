#pragma once

/*
 * The tavit_ C interface: build a CAD model through handles, convert it into a
 * multibody model, write it as a Plenra XML file and reach Calvora. Link the
 * exportgate library. The header compiles as C99 or later, and as C++; not as
 * C89 (it uses <stdint.h>, // comments and a comma after the last enumerator).
 *
 * Every function returns an int result code:
 *   0 success
 *   1 an error inside the call (memory exhaustion, a failure in the model
 *     library), or an argument that is not what the parameter takes: a null
 *     handle, text, array or out pointer where one is required, a handle of
 *     another kind, or a pointer that is not a live handle
 *   2 the converter holds no CAD model              (tavit_write_xml)
 *   3 the Plenra XML file was not written           (tavit_write_xml)
 *   4 written; some constraints became welds, the log says which (tavit_write_xml)
 *   5 neither component of a constraint was given   (tavit_create_constrain)
 *   6 the mass unit has no derived inertia unit     (tavit_set_units)
 *   7 TAVIT_CALVORA_UNREACHABLE: Calvora cannot be started or reached, or a
 *     command was not accepted (the four Calvora functions and tavit_write_xml,
 *     which writes only while Calvora, which will load the file, answers)
 * 2 to 6 are the TavitError values of the model library; 7 is this interface's own.
 *
 * On Linux no Calvora runs: the only server there is a test-only stand-in, a
 * C++ class (calvora_testing::AutoServerStandIn of platform_calvora_testing).
 * From C, the Calvora functions and tavit_write_xml therefore answer 7 and
 * nothing is written. Building the model, units, converters and tolerances
 * work all the same; to write the file, convert and write through the model
 * library from C++ (modelcore::Cad2Varn::writeToXML needs no Calvora), or
 * register the stand-in from C++ before calling tavit_write_xml, as
 * examples/main.cpp does.
 *
 * Handles handed out belong to the caller, who frees each with
 * tavit_release_object; adding an object to another shares it, so handles may
 * be released right after use. The library keeps a process-wide set of the
 * handles it has handed out and not yet released, and never hands out the
 * same handle twice: every function given a pointer that is not one of them
 * (a released handle, one never handed out, or null where a handle is
 * required) returns 1 and changes no object (its out parameters are set as on
 * any failure), and releasing a handle a second time returns 1. Texts and
 * arrays are copied during the call.
 * Texts are zero-terminated in the process code page. Booleans are ints:
 * non-zero is true; flags read back are 0 or 1.
 *
 * Threads. Creating, adding, querying and releasing handles, tavit_create_cad2varn,
 * tavit_set_tolerances and tavit_release_buffer may run side by side on any
 * threads, as long as one model (the objects placed in one assembly) and one
 * converter are used from one thread at a time. The calls that use what the
 * process has only once, the CAD units, the conversion tolerances and the
 * link to Calvora, run one at a time: tavit_set_units, tavit_write_xml
 * (reaching Calvora, converting and writing, as one step) and the four
 * Calvora functions. A second such call, and a conversion started from C++,
 * waits until the running one has ended.
 *
 * Constraint kinds (type) and geometry kinds (geom1, geom2) of
 * tavit_create_constrain, as the conversion reads them. Each entity is a
 * location and an axis in the frame of the part it lies on:
 *   geometry 0 a point (axis not used), 1 a line (a point on it, its
 *   direction), 2 a plane (a point on it, its normal), 3, 4 and 5 entities
 *   round an axis, such as round faces and edges (a point on the axis, its
 *   direction).
 * What each kind leaves free between the two parts (first geometry - second):
 *   0 coincident: point-point turns only (a ball); line-line and any two of
 *     3, 4 and 5 slide along and turn about the common axis, except 4-5, 5-4
 *     and 5-5, which only turn about it; plane-plane and plane-5 either way
 *     slide in the plane and turn about its normal; line-plane either way
 *     keeps the line in the plane (one slide and one turn fewer).
 *   1 on an axis: any two of line, 3, 4 and 5 but line-line slide along and
 *     turn about the axis; 3-point or 4-point keeps the point on the axis;
 *     plane-plane leaves one slide and one turn.
 *   2 at an angle: line-line or plane-plane removes one turn; line-plane
 *     either way leaves one turn; every slide stays free.
 *   3 parallel: line-line, plane-plane, 3-3 and 4-4 leave one turn (about
 *     the first entity's axis) and every slide; line-plane either way removes
 *     one turn.
 *   4 never becomes a joint: a logged weld in every combination.
 *   5 at a distance: point-point is a massless connector with a ball at each
 *     end; point-plane either way keeps the point's distance to the plane;
 *     line-plane and plane-plane as with 0, at the distance.
 *   6 line-line removes one turn, plane-plane leaves one turn.
 *   7 rigid: a weld, whatever the geometries, and not logged.
 * Every other combination, and a kind or geometry outside these numbers,
 * becomes a weld and is logged: the file is still written and
 * tavit_write_xml returns 4 with the log. The constraints between one pair of parts are combined; a
 * hinge is kind 0 between two lines (the hinge axis) together with kind 0
 * between two planes at right angles to it (two faces kept flush).
 */

#include "exportgate/export.h"
#include "modelcore/tavit_types.hpp"

#ifdef __cplusplus
extern "C" {
#endif

/** Result 7: Calvora cannot be started or reached, or did not accept a command. An int, as every result. */
#define TAVIT_CALVORA_UNREACHABLE 7

/** Opaque handle of one CAD-model object or converter; never dereferenced, by the caller or the library. */
typedef struct tavit_object* TavitHandle;

/* ---- CAD model: creation ---- */

/** A part or sub-assembly definition; inertia is Ixx, Iyy, Izz, Ixy, Ixz, Iyz; material may be null. */
EXPORTGATE_API int tavit_create_cadmodel(TavitHandle* out, const char* name, double mass, const double inertia[6],
                                         const double cg[3], double volume, double surfaceArea,
                                         const char* geomFileName, const tavit_vis_mat_prop* material);
/** An instance placing cadModel; rotation is stored column by column; material may be null. */
EXPORTGATE_API int tavit_create_cadmodelref(TavitHandle* out, const char* name, const char* idInParent,
                                            TavitHandle cadModel, const double rotation[9],
                                            const double translation[3], double scale, int flexible, int fixed,
                                            const tavit_vis_mat_prop* material);
/** A named coordinate system of a definition (scale 1). */
EXPORTGATE_API int tavit_create_cadcs(TavitHandle* out, const char* name, const char* idInParent,
                                      const double rotation[9], const double translation[3]);
/** An empty instance path: the assembly itself. */
EXPORTGATE_API int tavit_create_assemcomp(TavitHandle* out);
/** The instance path below cadModel whose names joined by "/" equal path; a handle holding nothing when none does. */
EXPORTGATE_API int tavit_create_assemcomp_fromstr(TavitHandle* out, const char* path, TavitHandle cadModel);
/** A constraint; comp1 or comp2 may be null (or hold nothing) for the holding assembly, not both (5). */
EXPORTGATE_API int tavit_create_constrain(TavitHandle* out, const char* name, TavitConstrainType type,
                                          TavitHandle comp1, TavitHandle comp2, TavitGeomType geom1,
                                          TavitGeomType geom2, const double location1[3], const double axis1[3],
                                          const double location2[3], const double axis2[3]);

/* ---- CAD model: adding ---- */

/** Places an instance in a definition and numbers it among same-named siblings; 1 if the model would place itself. */
EXPORTGATE_API int tavit_add_refincadmodel(TavitHandle cadModel, TavitHandle cadModelRef);
/** Adds a coordinate system to a definition. */
EXPORTGATE_API int tavit_add_cadcs(TavitHandle cadModel, TavitHandle cadCS);
/** Adds a constraint to a definition. */
EXPORTGATE_API int tavit_add_constrain(TavitHandle cadModel, TavitHandle constrain);
/** Extends an instance path at its leaf end. */
EXPORTGATE_API int tavit_add_refincomp(TavitHandle assemComp, TavitHandle cadModelRef);

/* ---- CAD model: other operations ---- */

/** Replaces a definition's geometry file name. */
EXPORTGATE_API int tavit_cadmodel_setfilename(TavitHandle cadModel, const char* fileName);
/** A new handle of the definition an instance places; *out is left untouched on failure. */
EXPORTGATE_API int tavit_cadmodelref_getcadmodel(TavitHandle* out, TavitHandle cadModelRef);
/** *out = 1 when the instance is fixed, else 0. */
EXPORTGATE_API int tavit_get_reffixedflag(int* out, TavitHandle cadModelRef);
/** *out = 1 when the instance is flexible, else 0. */
EXPORTGATE_API int tavit_get_refflexibleflag(int* out, TavitHandle cadModelRef);
/** Sets whether the instance is fixed in its parent. */
EXPORTGATE_API int tavit_set_reffixedflag(TavitHandle cadModelRef, int fixed);
/** Sets whether the placed sub-assembly keeps its inner mobility. */
EXPORTGATE_API int tavit_set_refflexibleflag(TavitHandle cadModelRef, int flexible);
/** Frees a handle (null is ignored); 1 for one not live. The object lives on while anything else shares it. */
EXPORTGATE_API int tavit_release_object(TavitHandle handle);

/* ---- Units, conversion and writing ---- */

/** Sets the process-wide CAD units; 6 when the mass unit has no inertia unit (the units are set all the same). */
EXPORTGATE_API int tavit_set_units(TavitMassUnit massUnit, TavitLengthUnit lengthUnit);
/** A converter of cadModel (null: a converter without model, whose write gives 2); the texts describe the model. */
EXPORTGATE_API int tavit_create_cad2varn(TavitHandle* out, TavitHandle cadModel, const char* createdUsing,
                                         const char* createdFrom, const char* createdOn, const char* createdBy,
                                         const char* modelName);
/** Tolerances of the converter's next conversion. */
EXPORTGATE_API int tavit_set_tolerances(TavitHandle cad2varn, double linear, double angular, double relative);
/**
 * Reaches Calvora (7 when it cannot), then converts (once per converter) and writes xmlFile. Except with 1 and 7,
 * *outLog is a new text (the log with 4, empty otherwise) to free with tavit_release_buffer; with 1 and 7 it is null.
 */
EXPORTGATE_API int tavit_write_xml(char** outLog, TavitHandle cad2varn, const char* xmlFile);
/** Frees a text handed out by tavit_write_xml and sets *buffer to null. */
EXPORTGATE_API int tavit_release_buffer(char** buffer);

/* ---- Calvora ---- */

/** Starts or reaches Calvora; 7 when it cannot. */
EXPORTGATE_API int tavit_connectto_calvora(void);
/** Lets go of Calvora. */
EXPORTGATE_API int tavit_disconnectfrom_calvora(void);
/** Opens the Fyrnis Link demos in Calvora. */
EXPORTGATE_API int tavit_open_demo(void);
/** Opens a help topic in Calvora (null: the Fyrnis Link help). */
EXPORTGATE_API int tavit_open_help(const char* topic);

#ifdef __cplusplus
}
#endif
