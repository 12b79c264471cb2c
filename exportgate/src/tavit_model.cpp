// The functions that create, extend, query and release CAD-model objects.

#include "handle.hpp"

#include <boost/make_shared.hpp>

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace exportgate;
using modelcore::AssemComp;
using modelcore::CadCS;
using modelcore::CadModel;
using modelcore::CadModelRef;
using modelcore::Constrain;

namespace {

// Result of tavit_create_constrain when neither component handle names a path. It is returned
// before the name or any array is read, so a call with no components and a null name gives 5, not
// 1.
constexpr int noComponent = 5;

/// Whether placing `placed` inside `parent` would make `parent` place itself.
bool wouldPlaceItself(const CadModel *parent, const boost::shared_ptr<CadModel> &placed)
{
    // Most models placed are parts, which place nothing: they need no walk and no memory for one.
    if (placed.get() == parent)
        return true;
    // A null placed model has nothing below it. The identity check above has already caught a
    // placed model equal to the parent.
    if (!placed || placed->getChildModelCount() == 0)
        return false;
    // An explicit stack keeps deep nesting from growing the call stack. Models are taken from the
    // back, so the walk goes depth first.
    std::vector<CadModel *> pending{placed.get()};
    // A model placed by several instances, such as one wheel placed twice, is expanded only once.
    // This also ends the walk if models below `placed` already form a loop.
    std::unordered_set<const CadModel *> visited;
    while (!pending.empty()) {
        CadModel *model = pending.back();
        pending.pop_back();
        // This test comes before the visited test, so the parent is found even through a second
        // path. Example: placed A has an instance of B, and B has an instance of the parent. Then
        // A and B are pushed, B's child model is the parent, and the function returns true.
        if (model == parent)
            return true;
        // A null model pointer is skipped. A failed insert means the model was already expanded,
        // so its children are not pushed again.
        if (!model || !visited.insert(model).second)
            continue;
        for (std::size_t i = 0; i < model->getChildModelCount(); ++i)
            pending.push_back(model->getChildModelAt(i)->getCadModel().get());
    }
    // The stack emptied without meeting the parent: no model reachable from `placed` is the
    // parent.
    return false;
}

/// The path of an optional constraint component: none for a null handle or one holding nothing.
boost::shared_ptr<AssemComp> optionalComponent(TavitHandle handle)
{
    // Starts empty, so a null handle skips the lookup and gives an empty component.
    boost::shared_ptr<AssemComp> component;
    // The exception leaves through guardedCreate. The argument tests expect 1 from
    // tavit_create_constrain for a handle of any other kind, and for a released or foreign one.
    if (handle && !lookUp(handle, &component))
        throw RejectedArgument("constraint component that is not a live path handle");
    return component;
}

/// Reads one flag of an instance into *out as 0 or 1.
template <class Read>
int readFlag(int *out, TavitHandle cadModelRef, Read read)
{
    // A null destination is refused before the handle is looked at.
    if (!out)
        return 1;
    // requireObject throws before the assignment, so *out keeps its old value when the handle is
    // refused. The tests check that a flag preset to 5 stays 5.
    return guarded([&] {
        *out = read(*requireObject<CadModelRef>(cadModelRef)) ? 1 : 0;
        return 0;
    });
}

} // namespace

// The name and the geometry file name are required texts, although the file name may be empty. The
// inertia and centre-of-gravity arrays must be non-null. A null material is accepted.
int tavit_create_cadmodel(TavitHandle *out, const char *name, double mass, const double inertia[6],
                          const double cg[3], double volume, double surfaceArea, const char *geomFileName,
                          const tavit_vis_mat_prop *material)
{
    // The argument tests expect 1 and a null *out when any required pointer is null, and 1 when
    // `out` itself is null.
    return guardedCreate(out, [&] {
        const std::string nameText = requireText(name);
        const std::string fileText = requireText(geomFileName);
        return handOut(out, boost::make_shared<CadModel>(nameText, mass, requireArray(inertia), requireArray(cg),
                                                         volume, surfaceArea, fileText, material));
    });
}

// `cadModel` must be a live CAD-model handle; null gives 1. The flags take any non-zero int as
// true.
int tavit_create_cadmodelref(TavitHandle *out, const char *name, const char *idInParent, TavitHandle cadModel,
                             const double rotation[9], const double translation[3], double scale, int flexible,
                             int fixed, const tavit_vis_mat_prop *material)
{
    return guardedCreate(out, [&] {
        const std::string nameText = requireText(name);
        const std::string idText = requireText(idInParent);
        return handOut(out, boost::make_shared<CadModelRef>(nameText, idText, requireObject<CadModel>(cadModel),
                                                            requireArray(rotation), requireArray(translation),
                                                            scale, flexible != 0, fixed != 0, material));
    });
}

int tavit_create_cadcs(TavitHandle *out, const char *name, const char *idInParent, const double rotation[9],
                       const double translation[3])
{
    return guardedCreate(out, [&] {
        const std::string nameText = requireText(name);
        const std::string idText = requireText(idInParent);
        return handOut(out,
                       boost::make_shared<CadCS>(nameText, idText, requireArray(rotation), requireArray(translation)));
    });
}

int tavit_create_assemcomp(TavitHandle *out)
{
    return guardedCreate(out, [&] { return handOut(out, boost::make_shared<AssemComp>()); });
}

// The path text is resolved against `cadModel`. A path that names nothing still succeeds and hands
// out a handle that holds nothing.
int tavit_create_assemcomp_fromstr(TavitHandle *out, const char *path, TavitHandle cadModel)
{
    return guardedCreate(out, [&] {
        const std::string pathText = requireText(path);
        // Owned at once, so that nothing leaks when making the holder fails.
        boost::shared_ptr<AssemComp> found(AssemComp::createAssemComp(pathText, requireObject<CadModel>(cadModel)));
        return handOut(out, found);
    });
}

// Each component handle is optional, but at least one must name a path. The four arrays are
// required even for a one-sided constraint.
int tavit_create_constrain(TavitHandle *out, const char *name, TavitConstrainType type, TavitHandle comp1,
                           TavitHandle comp2, TavitGeomType geom1, TavitGeomType geom2, const double location1[3],
                           const double axis1[3], const double location2[3], const double axis2[3])
{
    return guardedCreate(out, [&] {
        // Both handles are checked before the no-component test. A bad handle therefore gives its
        // error even when the other is null.
        const boost::shared_ptr<AssemComp> first = optionalComponent(comp1);
        const boost::shared_ptr<AssemComp> second = optionalComponent(comp2);
        if (!first && !second)
            return noComponent;
        const std::string nameText = requireText(name);
        // The constraint is given raw pointers to the two paths; a missing side is passed as null.
        return handOut(out, boost::make_shared<Constrain>(nameText, type, first.get(), second.get(), geom1, geom2,
                                                          requireArray(location1), requireArray(axis1),
                                                          requireArray(location2), requireArray(axis2)));
    });
}

// Example: an instance of wheel placed into wheel itself is refused with 1 because the placed
// model is the parent.
int tavit_add_refincadmodel(TavitHandle cadModel, TavitHandle cadModelRef)
{
    return guarded([&] {
        const boost::shared_ptr<CadModel> parent = requireObject<CadModel>(cadModel);
        boost::shared_ptr<CadModelRef> child = requireObject<CadModelRef>(cadModelRef);
        // Every walk of a CAD model descends unguarded: a model that places itself must never arise.
        if (wouldPlaceItself(parent.get(), child->getCadModel()))
            throw RejectedArgument("the model would place itself");
        // The check above runs first, so a refused call leaves the parent unchanged.
        parent->addCadModelRef(std::move(child));
        return 0;
    });
}

int tavit_add_cadcs(TavitHandle cadModel, TavitHandle cadCS)
{
    return guarded([&] {
        requireObject<CadModel>(cadModel)->addCS(requireObject<CadCS>(cadCS));
        return 0;
    });
}

int tavit_add_constrain(TavitHandle cadModel, TavitHandle constrain)
{
    return guarded([&] {
        requireObject<CadModel>(cadModel)->addConstrain(requireObject<Constrain>(constrain));
        return 0;
    });
}

// An AssemComp handle that holds nothing is refused here with 1.
int tavit_add_refincomp(TavitHandle assemComp, TavitHandle cadModelRef)
{
    return guarded([&] {
        requireObject<AssemComp>(assemComp)->addCadModelRef(requireObject<CadModelRef>(cadModelRef));
        return 0;
    });
}

int tavit_cadmodel_setfilename(TavitHandle cadModel, const char *fileName)
{
    return guarded([&] {
        std::string fileText = requireText(fileName);
        requireObject<CadModel>(cadModel)->setGeomFileName(fileText);
        return 0;
    });
}

// A null destination gives 1 before the handle is checked.
int tavit_cadmodelref_getcadmodel(TavitHandle *out, TavitHandle cadModelRef)
{
    if (!out)
        return 1;
    // Unlike the other functions that hand out a handle, *out stays as it was on failure.
    return guarded([&] { return handOut(out, requireObject<CadModelRef>(cadModelRef)->getCadModel()); });
}

// Example: an instance made with fixed set to 1 reads back 1.
int tavit_get_reffixedflag(int *out, TavitHandle cadModelRef)
{
    return readFlag(out, cadModelRef, [](const CadModelRef &ref) { return ref.isFixed(); });
}

int tavit_get_refflexibleflag(int *out, TavitHandle cadModelRef)
{
    return readFlag(out, cadModelRef, [](const CadModelRef &ref) { return ref.isFlexible(); });
}

// Any non-zero value sets the flag, so 2 reads back as 1.
int tavit_set_reffixedflag(TavitHandle cadModelRef, int fixed)
{
    return guarded([&] {
        requireObject<CadModelRef>(cadModelRef)->setFixedFlag(fixed != 0);
        return 0;
    });
}

int tavit_set_refflexibleflag(TavitHandle cadModelRef, int flexible)
{
    return guarded([&] {
        requireObject<CadModelRef>(cadModelRef)->setFlexibleFlag(flexible != 0);
        return 0;
    });
}

// A second release of the same handle gives 1, and a handle made afterwards at the same address is
// not affected.
int tavit_release_object(TavitHandle handle)
{
    // Null is ignored; anything else that is not a live handle, a released one included, is refused.
    return guarded([handle] { return !handle || unregisterHandle(handle) ? 0 : 1; });
}
