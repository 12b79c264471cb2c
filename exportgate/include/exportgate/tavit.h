#pragma once

/*
 * The tavit_ C interface: build a CAD model through handles, convert it into a
 * multibody model, write it as a Plenra XML file and reach Calvora.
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
 *   7 Calvora cannot be started or reached, or a command was not accepted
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
 */

#include "exportgate/export.h"
#include "modelcore/tavit_types.hpp"

#ifdef __cplusplus
extern "C" {
#endif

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
