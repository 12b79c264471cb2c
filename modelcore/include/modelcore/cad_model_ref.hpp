#pragma once

#include "modelcore/cad_base.hpp"
#include "modelcore/cad_xml_fwd.hpp"
#include "modelcore/export.hpp"
#include "modelcore/tavit_types.hpp"
#include "modelcore/transform.hpp"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace modelcore {

class CadModel;

/// One placed instance of a definition in its parent's children; the
/// transform places the instance in the parent definition's frame.
class MODELCORE_API CadModelRef : public CadBase, public Transform {
public:
    /// Copies everything; the instance id stays unset (all bits) until the
    /// reference is added to a parent. A null material means none.
    CadModelRef(const std::string &name, const std::string &idInParent,
                boost::shared_ptr<CadModel> model, const double rotation[9],
                const double translation[3], double scale, bool flexible, bool fixed,
                const tavit_vis_mat_prop *material);
    /// Shares the placed model, owns its own material copy, keeps the instance id.
    CadModelRef(const CadModelRef &other);
    CadModelRef &operator=(const CadModelRef &other);
    ~CadModelRef() override;

    /// The placed definition.
    boost::shared_ptr<CadModel> getCadModel() { return m_model; }
    /// The placed definition, read-only.
    boost::shared_ptr<const CadModel> getCadModel() const { return m_model; }

    /// Whether the placed sub-assembly keeps its inner mobility.
    bool isFlexible() const { return m_flexible; }
    /// Whether the instance is fixed in its parent.
    bool isFixed() const { return m_fixed; }
    /// Sets whether the placed sub-assembly keeps its inner mobility.
    void setFlexibleFlag(bool flexible) { m_flexible = flexible; }
    /// Sets whether the instance is fixed in its parent.
    void setFixedFlag(bool fixed) { m_fixed = fixed; }

    /// Overwrites the number among same-named siblings.
    void setInstanceId(std::size_t instanceId) { m_instanceId = instanceId; }
    /// The name, or the name, "-" and the instance number when that is not 0.
    std::string getDisplayName() const;

    /// The instance's own appearance, or null.
    const tavit_vis_mat_prop *getMatProps() const { return m_material.get(); }
    /// Keeps a copy of the given material; null removes it.
    void setMatProp(const tavit_vis_mat_prop *material);

    /// A new, unattached element describing the instance and, in full, its model.
    xercesc::DOMElement *writeToXMLElement(xercesc::DOMDocument *document) const;
    /// CAD documents are not read back: always an empty pointer.
    static boost::shared_ptr<CadModelRef> readFromXMLElement(xercesc::DOMElement *element,
                                                             ReadHelper &helper);

private:
    boost::shared_ptr<CadModel> m_model;
    bool m_flexible;
    bool m_fixed;
    std::uint64_t m_instanceId;
    std::unique_ptr<tavit_vis_mat_prop> m_material;
};

} // namespace modelcore
