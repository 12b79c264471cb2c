#pragma once

#include "modelcore/assem_comp.hpp"
#include "modelcore/cad_base.hpp"
#include "modelcore/cad_cs.hpp"
#include "modelcore/cad_joint.hpp"
#include "modelcore/cad_model_ref.hpp"
#include "modelcore/cad_xml_fwd.hpp"
#include "modelcore/constrain.hpp"
#include "modelcore/export.hpp"
#include "modelcore/tavit_types.hpp"

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace modelcore {

/// A part or sub-assembly definition: its placed children, constraints, CAD
/// joints, coordinate systems and mass properties.
class MODELCORE_API CadModel : public CadBase {
public:
    /// Copies everything; a null material means none; all lists start empty.
    CadModel(const std::string &name, double mass, const double inertia[6], const double cg[3],
             double volume, double surfaceArea, const std::string &geomFileName,
             const tavit_vis_mat_prop *material);
    /// Shares the lists' elements, owns its own material copy.
    CadModel(const CadModel &other);
    CadModel &operator=(const CadModel &other);
    ~CadModel() override;

    /// Appends a placed child and numbers it among the children of the same
    /// name; an empty pointer is ignored.
    void addCadModelRef(boost::shared_ptr<CadModelRef> ref);
    /// Appends a constraint; an empty pointer is ignored.
    void addConstrain(boost::shared_ptr<Constrain> constrain);
    /// Appends a CAD joint; an empty pointer is ignored.
    void addCadJoint(boost::shared_ptr<CadJoint> joint);
    /// Appends a coordinate system; an empty pointer is ignored.
    void addCS(boost::shared_ptr<CadCS> cs);

    /// Number of placed children.
    std::size_t getChildModelCount() const { return m_children.size(); }
    /// Number of constraints.
    std::size_t getConstrainCount() const { return m_constrains.size(); }
    /// Number of CAD joints.
    std::size_t getCadJointCount() const { return m_joints.size(); }
    /// Number of coordinate systems.
    std::size_t getCSCount() const { return m_coordinateSystems.size(); }

    /// The child at the index, or an empty pointer past the end.
    boost::shared_ptr<CadModelRef> getChildModelAt(std::size_t index);
    /// The child at the index read-only, or an empty pointer past the end.
    boost::shared_ptr<const CadModelRef> getChildModelAt(std::size_t index) const;
    /// The constraint at the index, or an empty pointer past the end.
    boost::shared_ptr<const Constrain> getConstrainAt(std::size_t index) const;
    /// The CAD joint at the index, or an empty pointer past the end.
    boost::shared_ptr<const CadJoint> getCadJointAt(std::size_t index) const;
    /// The coordinate system at the index, or an empty pointer past the end.
    boost::shared_ptr<CadCS> getCSAt(std::size_t index);
    /// The coordinate system at the index read-only, or an empty pointer past the end.
    boost::shared_ptr<const CadCS> getCSAt(std::size_t index) const;

    /// Mass in the default mass unit.
    double getMass() const { return m_mass; }
    /// Volume in the default length unit cubed.
    double getVolume() const { return m_volume; }
    /// Surface area in the default length unit squared.
    double getSArea() const { return m_surfaceArea; }
    /// Ixx, Iyy, Izz, Ixy, Ixz, Iyz.
    const double *getInertia() const { return m_inertia; }
    /// Centre of gravity in the definition's own frame.
    const double *getCG() const { return m_cg; }
    /// The geometry file name.
    const std::string &getFileName() const { return m_geomFileName; }
    /// Replaces the geometry file name.
    void setGeomFileName(std::string &fileName);

    /// The definition's appearance, or null.
    const tavit_vis_mat_prop *getMatProps() const { return m_material.get(); }
    /// Keeps a copy of the given material; null removes it.
    void setMatProp(const tavit_vis_mat_prop *material);

    /// Writes the fully expanded instance tree as a Plenra XML file: 0 when
    /// written, 3 otherwise (also for a model that places itself).
    TavitError writeToXML(const std::string &path) const;
    /// A new, unattached element describing the model with all its placements
    /// and constraints; null for a model that places itself.
    xercesc::DOMElement *writeToXMLElement(xercesc::DOMDocument *document) const;
    /// CAD documents are not read back: always an empty pointer and error 3.
    boost::shared_ptr<CadModel> readFromXML(TavitError *error, const std::string &path) const;
    /// CAD documents are not read back: always an empty pointer.
    static boost::shared_ptr<CadModel> readFromXMLElement(xercesc::DOMElement *element,
                                                          ReadHelper &helper);

private:
    friend class AssemComp;

    /// Number of children whose name is exactly the given text.
    std::size_t childCountNamed(const std::string &name) const;
    /// Position of the first child whose name may continue the path text at
    /// the offset: one whose name up to its own first "/" is the text up to
    /// its next "/"; kNoChild when there is none. The others follow, in
    /// ascending positions, through nextChildOfSegment. Valid until a child
    /// is added here or the index is next looked up after a CAD object was
    /// renamed.
    std::size_t firstChildContinuing(const std::string &path, std::size_t nameOffset) const;
    /// The next child, after the given one, with the same leading name
    /// segment; kNoChild after the last.
    std::size_t nextChildOfSegment(std::size_t position) const;
    /// The slot of a leading segment, or the free slot where it belongs.
    std::size_t findSegmentSlot(std::string_view segment, std::uint32_t hash) const;
    /// The slot of a whole name holding "/", or the free slot where it belongs.
    std::size_t findSlashedNameSlot(std::string_view name, std::uint32_t hash) const;
    void indexChild(std::size_t position) const;
    /// Releases the constraints in order, fetching each one's parts ahead.
    void releaseConstrains();
    /// Enters the children added since the tables were last needed.
    void indexPendingChildren() const;
    void refreshChildIndex() const;
    /// Keeps the bit set of name hashes sparse enough for the given children.
    void reserveSeenNameHashes(std::size_t children) const;
    bool hasSeenNameHash(std::uint32_t hash) const;
    void markSeenNameHash(std::uint32_t hash) const;

    /// A child position that names no child.
    static constexpr std::size_t kNoChild = static_cast<std::size_t>(-1);

    /// One slot of the open-addressed table over leading segments (a
    /// child's name up to its first "/", or all of it): the segment's hash
    /// and its first child, kFreeSlot when the slot is unused. Eight bytes:
    /// what a segment needs besides is kept with its first child.
    struct SegmentSlot {
        std::uint32_t hash;
        std::uint32_t child;
    };
    /// One slot of the table over whole names holding a "/": the name's
    /// hash, its first child (kFreeSlot when the slot is unused) and the
    /// number of children of that name.
    struct SlashedNameSlot {
        std::uint32_t hash;
        std::uint32_t child;
        std::uint32_t named;
    };
    /// What the index keeps per child, in the children's order.
    struct ChildLinks {
        /// The first child of this one's segment.
        std::uint32_t firstOfSegment;
        /// The next child of this one's segment, kFreeSlot after the last.
        std::uint32_t nextOfSegment;
        /// On the first child of a segment: the segment's last child.
        std::uint32_t lastOfSegment;
        /// On the first child of a segment: the number of children named
        /// exactly the segment.
        std::uint32_t namedAsSegment;
    };
    static constexpr std::uint32_t kFreeSlot = 0xFFFFFFFFu;

    std::vector<boost::shared_ptr<CadModelRef>> m_children;
    std::vector<boost::shared_ptr<Constrain>> m_constrains;
    std::vector<boost::shared_ptr<CadJoint>> m_joints;
    std::vector<boost::shared_ptr<CadCS>> m_coordinateSystems;
    double m_mass;
    double m_inertia[6];
    double m_cg[3];
    double m_volume;
    double m_surfaceArea;
    std::string m_geomFileName;
    std::unique_ptr<tavit_vis_mat_prop> m_material;

    // Children by name and by the name's leading segment, so that numbering a
    // new child and following a path cost the same-named siblings only, not
    // every sibling. Flat tables of numbers rather than nodes and strings: a
    // large assembly costs a few bytes per child and no allocation of its own,
    // and entering a child with a name without "/" touches one slot of one
    // table. Children are entered when the tables are next looked at, not as
    // they are added. Rebuilt when any CAD object was renamed since.
    mutable std::vector<SegmentSlot> m_segmentSlots;
    mutable std::vector<SlashedNameSlot> m_slashedNameSlots;
    mutable std::vector<ChildLinks> m_childLinks; // per child entered so far
    mutable std::vector<std::uint32_t> m_nameHashes;     // per child, its name's hash
    // Three bits per name hash in one word (see seenBits), set once some
    // child's name has that hash: a name whose bits are not all set is
    // proved new without looking at the tables.
    mutable std::vector<std::uint64_t> m_seenNameHashes;
    // The child whose segment was last looked up: paths mostly come in the
    // order the children were placed, so it or the one after it usually
    // answers the next lookup without touching the tables.
    mutable std::atomic<std::size_t> m_lastContinuing;
    mutable std::size_t m_segmentKeys;
    mutable std::size_t m_slashedNameKeys;
    mutable std::uint64_t m_indexedRenameCount;
};

} // namespace modelcore
