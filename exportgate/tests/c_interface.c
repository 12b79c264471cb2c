/* The C interface used from C: a small model built, queried and released. */

#include "exportgate/tavit.h"

#include <stdio.h>

/* Each failed check increments this; it decides the exit status. */
static int failures = 0;

/* Records a failure and goes on, so later checks and all releases still run. */
static void check(int condition, const char *what)
{
    if (!condition) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

int main(void)
{
    /* Nine zeros serve every 3-, 6- and 9-element parameter. */
    const double zeros[9] = {0};
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double up[3] = {0, 0, 1};
    const tavit_vis_mat_prop steel = {{0.6, 0.6, 0.65}, 0.2, 0.8, 0.5, 0.3, 0, 0};
    /* All start null so that the releases at the end are harmless for any handle a failed call
       left unset. */
    TavitHandle top = NULL, wheel = NULL, first = NULL, second = NULL, path = NULL, constraint = NULL;
    TavitHandle converter = NULL, model = NULL;
    char *log = NULL;
    int flag = -1;

    check(tavit_create_cadmodel(&top, "cart", 0, zeros, zeros, 0, 0, "", NULL) == 0, "create assembly");
    check(tavit_create_cadmodel(&wheel, "wheel", 1.5, zeros, zeros, 0.1, 0.2, "wheel.step", &steel) == 0,
          "create part");
    /* The first instance is fixed; the second gets its flexible flag set below. */
    check(tavit_create_cadmodelref(&first, "wheel", "w1", wheel, identity, zeros, 1.0, 0, 1, NULL) == 0,
          "create first instance");
    check(tavit_create_cadmodelref(&second, "wheel", "w2", wheel, identity, up, 1.0, 0, 0, &steel) == 0,
          "create second instance");
    check(tavit_add_refincadmodel(top, first) == 0, "place first instance");
    check(tavit_add_refincadmodel(top, second) == 0, "place second instance");
    /* The instance places wheel into wheel itself, so the call is refused. */
    check(tavit_add_refincadmodel(wheel, first) == 1, "refuse a part placing itself");

    check(tavit_get_reffixedflag(&flag, first) == 0 && flag == 1, "fixed flag reads 1");
    /* The value 2 is passed to show that any non-zero value reads back as 1. */
    check(tavit_set_refflexibleflag(second, 2) == 0, "set flexible flag");
    check(tavit_get_refflexibleflag(&flag, second) == 0 && flag == 1, "flexible flag reads 1");
    check(tavit_get_reffixedflag(NULL, first) == 1, "null flag pointer gives 1");
    /* The handle given out is released separately below. */
    check(tavit_cadmodelref_getcadmodel(&model, second) == 0 && model != NULL, "model of an instance");
    check(tavit_cadmodel_setfilename(model, "wheel.stl") == 0, "rename geometry file");

    /* The path "wheel" is resolved against the assembly that holds the two wheel instances. */
    check(tavit_create_assemcomp_fromstr(&path, "wheel", top) == 0, "path from text");
    check(tavit_create_constrain(&constraint, "flush", (TavitConstrainType)0, path, NULL, (TavitGeomType)0,
                                 (TavitGeomType)0, zeros, up, zeros, up) == 0,
          "one-sided constraint");
    check(tavit_add_constrain(top, constraint) == 0, "add constraint");
    /* The same two handles in swapped positions. */
    check(tavit_add_constrain(constraint, top) == 1, "handles of the wrong kind give 1");

    check(tavit_set_units(TAVIT_MASS_G, TAVIT_LENGTH_MM) == 0, "set units");
    check(tavit_create_cad2varn(&converter, top, "c test", "cart", "today", "c", "Cart") == 0, "create converter");
    check(tavit_set_tolerances(converter, 1e-6, 1e-6, 1e-12) == 0, "set tolerances");
    /* No Calvora answers in this process: nothing is written and no text is handed out. */
    check(tavit_write_xml(&log, converter, "never.xml") == TAVIT_CALVORA_UNREACHABLE && log == NULL,
          "write needs Calvora");
    /* Releasing a buffer that was never handed out gives 0 and leaves the pointer null. */
    check(tavit_release_buffer(&log) == 0 && log == NULL, "release no text");
    check(tavit_open_help(NULL) == TAVIT_CALVORA_UNREACHABLE, "help needs Calvora");
    check(tavit_disconnectfrom_calvora() == 0, "disconnect");
    /* tavit_set_units takes no handle, so the units are put back to kg and m before the program
       ends. */
    check(tavit_set_units(TAVIT_MASS_KG, TAVIT_LENGTH_M) == 0, "restore units");

    /* Only the assembly's release is checked. */
    check(tavit_release_object(top) == 0, "release assembly");
    tavit_release_object(wheel);
    tavit_release_object(first);
    tavit_release_object(second);
    tavit_release_object(model);
    tavit_release_object(path);
    tavit_release_object(constraint);
    tavit_release_object(converter);
    check(tavit_release_object(NULL) == 0, "release of null");

    if (failures)
        fprintf(stderr, "%d checks failed\n", failures);
    return failures ? 1 : 0;
}
