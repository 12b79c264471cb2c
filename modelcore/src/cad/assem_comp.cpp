#include "modelcore/assem_comp.hpp"

#include "modelcore/cad_model.hpp"
#include "modelcore/vector_util.hpp"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>

namespace modelcore {

namespace {

/// One level of the path search: a model, the next of its children that may
/// continue the wanted text, and where in the text the child's name must
/// start.
struct SearchLevel {
    const CadModel *model;
    std::size_t nextCandidate;
    std::size_t nameOffset;
};

/// Up to this depth a model is looked for on the chain by walking it; deeper
/// chains keep a set of their models, so a lookup stays linear in the depth.
const std::size_t kWalkedChainDepth = 16;

/// Whether the model is already on the chain of levels. Above the walked
/// depth the set takes over and from then on follows the chain.
bool isOnChain(const CadModel *model, const std::vector<SearchLevel> &levels,
               std::unordered_set<const CadModel *> &deepChain)
{
    if (deepChain.empty() && levels.size() < kWalkedChainDepth) {
        for (const SearchLevel &level : levels) {
            if (level.model == model) {
                return true;
            }
        }
        return false;
    }
    if (deepChain.empty()) {
        for (const SearchLevel &level : levels) {
            deepChain.insert(level.model);
        }
    }
    return !deepChain.insert(model).second;
}

} // namespace

AssemComp::AssemComp() = default;

AssemComp::AssemComp(const AssemComp &other) = default;

AssemComp &AssemComp::operator=(const AssemComp &other) = default;

AssemComp::~AssemComp() = default;

void AssemComp::addCadModelRef(boost::shared_ptr<CadModelRef> ref)
{
    if (ref) {
        // Doubling, as a plain vector grows: deep paths are built one level
        // at a time.
        if (m_path.size() == m_path.capacity()) {
            m_path.reserve(m_path.capacity() * 2);
        }
        m_path.push_back(std::move(ref));
    }
}

void AssemComp::removeRefFromBack()
{
    if (!m_path.empty()) {
        m_path.pop_back();
    }
}

boost::shared_ptr<const CadModelRef> AssemComp::getCadModelRefAt(std::size_t index) const
{
    if (index >= m_path.size()) {
        return boost::shared_ptr<const CadModelRef>();
    }
    return m_path[index];
}

boost::shared_ptr<const CadModelRef> AssemComp::getCadModelRefAtEnd() const
{
    if (m_path.empty()) {
        return boost::shared_ptr<const CadModelRef>();
    }
    return m_path.back();
}

std::string AssemComp::getName() const
{
    std::string text;
    for (std::size_t i = 0; i < m_path.size(); ++i) {
        if (i > 0) {
            text += '/';
        }
        text += m_path[i]->getName();
    }
    return text;
}

AssemComp *AssemComp::copy() const
{
    return new AssemComp(*this);
}

// Depth-first, children in list order, an instance before what lies below it.
// Only a child whose name continues the wanted text up to its end or up to a
// "/" can lead to a match, so no other child is tried and no other subtree
// entered: a lookup costs the candidates along one chain, not the whole tree
// nor every sibling.
AssemComp *AssemComp::createAssemComp(const std::string &path, boost::shared_ptr<CadModel> assembly)
{
    if (!assembly) {
        return nullptr;
    }
    // Kept per thread between calls: lookups come by the hundred thousand,
    // and the search itself calls out to nothing that could re-enter it.
    thread_local std::vector<SearchLevel> levels;
    levels.clear();
    levels.push_back(SearchLevel{assembly.get(), assembly->firstChildContinuing(path, 0), 0});
    std::unordered_set<const CadModel *> deepChain;
    std::unique_ptr<AssemComp> working(new AssemComp);
    while (!levels.empty()) {
        SearchLevel &level = levels.back();
        if (level.nextCandidate == CadModel::kNoChild) {
            deepChain.erase(level.model);
            levels.pop_back();
            working->removeRefFromBack();
            continue;
        }
        const std::size_t position = level.nextCandidate;
        level.nextCandidate = level.model->nextChildOfSegment(position);
        const boost::shared_ptr<CadModelRef> &child = level.model->m_children[position];
        const std::string &name = child->getName();
        if (path.compare(level.nameOffset, name.size(), name) != 0) {
            continue;
        }
        const std::size_t nameEnd = level.nameOffset + name.size();
        if (nameEnd == path.size()) {
            working->addCadModelRef(child);
            return working.release();
        }
        const CadModel *inner = child->getCadModel().get();
        if (path[nameEnd] != '/' || inner == nullptr) {
            continue;
        }
        // A model met again on its own chain places itself: the tree is
        // broken and no path through it is trustworthy.
        if (isOnChain(inner, levels, deepChain)) {
            return nullptr;
        }
        working->addCadModelRef(child);
        levels.push_back(SearchLevel{inner, inner->firstChildContinuing(path, nameEnd + 1), nameEnd + 1});
    }
    return nullptr;
}

void AssemComp::getCumulativeTransform(double rotation[9], double translation[3], double &scale) const
{
    if (m_path.empty()) {
        util::setIdentityMat3(rotation);
        std::fill(translation, translation + 3, 0.0);
        scale = 1.0;
        return;
    }
    const CadModelRef &root = *m_path.front();
    std::copy(root.getRotation(), root.getRotation() + 9, rotation);
    std::copy(root.getTrans(), root.getTrans() + 3, translation);
    scale = root.getScale();
    for (std::size_t i = 1; i < m_path.size(); ++i) {
        const CadModelRef &element = *m_path[i];
        double accumulatedRotation[9];
        double accumulatedTranslation[3];
        std::copy(rotation, rotation + 9, accumulatedRotation);
        std::copy(translation, translation + 3, accumulatedTranslation);
        const double accumulatedScale = scale;
        util::composeTransforms(element.getRotation(), element.getTrans(), element.getScale(),
                                accumulatedRotation, accumulatedTranslation, accumulatedScale,
                                rotation, translation, scale);
    }
}

void AssemComp::transformToAssemCS(const double in[3], double out[3], bool direction) const
{
    static const double noTranslation[3] = {0.0, 0.0, 0.0};
    double vector[3] = {in[0], in[1], in[2]};
    for (auto element = m_path.rbegin(); element != m_path.rend(); ++element) {
        const double *translation = direction ? noTranslation : (*element)->getTrans();
        double mapped[3];
        util::transformPoint(vector, (*element)->getRotation(), translation, (*element)->getScale(),
                             mapped);
        std::copy(mapped, mapped + 3, vector);
    }
    std::copy(vector, vector + 3, out);
}

} // namespace modelcore
