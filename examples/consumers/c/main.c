/*
 * Builds two bars hinged about z through the tavit_ C interface and asks for
 * them to be converted and written to the file named on the command line.
 * Writing needs a reachable Calvora; on Linux there is none, and the call
 * answers TAVIT_CALVORA_UNREACHABLE (see tavit.h).
 */

#include <exportgate/tavit.h>

#include <stdio.h>

static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
static const double origin[3] = {0, 0, 0};
static const double zAxis[3] = {0, 0, 1};

static int failures = 0;

static void require(int result, const char *call)
{
    if (result != 0) {
        fprintf(stderr, "%s returned %d\n", call, result);
        ++failures;
    }
}

static void place(TavitHandle assembly, TavitHandle part, const char *name, int fixed)
{
    TavitHandle instance = NULL;
    require(tavit_create_cadmodelref(&instance, name, name, part, identity, origin, 1.0, 0, fixed, NULL),
            "tavit_create_cadmodelref");
    require(tavit_add_refincadmodel(assembly, instance), "tavit_add_refincadmodel");
    require(tavit_release_object(instance), "tavit_release_object");
}

/* Kind 0 (coincident) between two entities of one geometry, each at its part's origin, about z. */
static void coincide(TavitHandle assembly, const char *name, int geometry)
{
    TavitHandle base = NULL, arm = NULL, constraint = NULL;
    require(tavit_create_assemcomp_fromstr(&base, "base", assembly), "tavit_create_assemcomp_fromstr");
    require(tavit_create_assemcomp_fromstr(&arm, "arm", assembly), "tavit_create_assemcomp_fromstr");
    require(tavit_create_constrain(&constraint, name, (TavitConstrainType)0, base, arm, (TavitGeomType)geometry,
                                   (TavitGeomType)geometry, origin, zAxis, origin, zAxis),
            "tavit_create_constrain");
    require(tavit_add_constrain(assembly, constraint), "tavit_add_constrain");
    require(tavit_release_object(base), "tavit_release_object");
    require(tavit_release_object(arm), "tavit_release_object");
    require(tavit_release_object(constraint), "tavit_release_object");
}

int main(int argc, char **argv)
{
    const double noInertia[6] = {0, 0, 0, 0, 0, 0};
    const double barInertia[6] = {1e-3, 1e-2, 1e-2, 0, 0, 0};
    const double barCentre[3] = {0.05, 0, 0};
    TavitHandle top = NULL, bar = NULL, converter = NULL;
    char *log = NULL;
    int result;

    if (argc != 2) {
        fprintf(stderr, "usage: hinge_builder <file.xml>\n");
        return 2;
    }
    require(tavit_create_cadmodel(&top, "Hinge", 0, noInertia, origin, 0, 0, "", NULL), "tavit_create_cadmodel");
    require(tavit_create_cadmodel(&bar, "bar", 0.4, barInertia, barCentre, 5e-5, 0.01, "bar.step", NULL),
            "tavit_create_cadmodel");
    place(top, bar, "base", 1);
    place(top, bar, "arm", 0);
    require(tavit_release_object(bar), "tavit_release_object");
    /* A hinge: the axis lines (geometry 1) coincide and the faces (geometry 2) lie flush. */
    coincide(top, "axis", 1);
    coincide(top, "face", 2);

    require(tavit_set_units(TAVIT_MASS_KG, TAVIT_LENGTH_M), "tavit_set_units");
    require(tavit_create_cad2varn(&converter, top, "hinge_builder", "Hinge.asm", "today", "consumer", "Hinge"),
            "tavit_create_cad2varn");
    result = tavit_write_xml(&log, converter, argv[1]);
    if (result == 0 || result == 4) {
        printf("Wrote %s (result %d)\n%s", argv[1], result, log);
    } else if (result == TAVIT_CALVORA_UNREACHABLE) {
        printf("Built the hinge; Calvora is not reachable, so nothing was written (result %d)\n", result);
    } else {
        fprintf(stderr, "tavit_write_xml returned %d\n", result);
        ++failures;
    }
    require(tavit_release_buffer(&log), "tavit_release_buffer");
    require(tavit_release_object(converter), "tavit_release_object");
    require(tavit_release_object(top), "tavit_release_object");
    return failures ? 1 : 0;
}
