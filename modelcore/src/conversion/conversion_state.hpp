#pragma once

// State that one conversion owns and hands by reference to its steps and to
// the joint inference of every constrained instance pair.

#include <boost/shared_ptr.hpp>

#include <map>
#include <set>
#include <vector>

namespace modelcore {

class CadModel;
class CadModelRef;
class VarnBase;

/// CAD definition -> the Subsystem or Body made from it. Ordered by owner
/// (Boost shared-pointer ordering); when a definition is placed several
/// times, the element made last is the one kept.
typedef std::map<boost::shared_ptr<CadModel>, boost::shared_ptr<VarnBase>> ElementMap;

/// Bodies (and the ground) that a weld or joint made by the conversion
/// already connects; membership is identity of the owned object.
typedef std::set<boost::shared_ptr<VarnBase>> ConnectedSet;

/// Where an instance stands: the chain of instances from the top assembly
/// down to it. One instance object inside a flexible sub-assembly that is
/// placed several times stands at several places, one per placement.
typedef std::vector<const CadModelRef *> InstancePlacement;

/// Converted instance, by the place it stands at -> the Subsystem or Body it
/// became. Unlike ElementMap this tells apart several placements of one
/// definition, also of a sub-assembly and of the instances inside it, so
/// constraint sides resolve to the body of the very instance they name.
/// Instances inside a rigid sub-assembly are not converted themselves and
/// have no entry.
typedef std::map<InstancePlacement, boost::shared_ptr<VarnBase>> InstanceMap;

} // namespace modelcore
