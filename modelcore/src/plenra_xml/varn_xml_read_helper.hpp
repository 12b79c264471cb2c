#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "modelcore/export.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/read_helper.hpp"
#include "plenra_xml/xml_encoding.hpp"

namespace modelcore {

/// Nesting of subsystems beyond any real mechanism. Deeper files are refused
/// before the recursion of reading, simplifying or releasing them runs out of
/// stack, and the writer refuses deeper models (a subsystem that holds itself
/// among them) so that what it writes can be read back.
constexpr int kMaxSubsystemDepth = 500;

/// State of one multibody read: frames by number and the joint ends waiting
/// for them, resolved once the whole tree has been read.
struct MODELCORE_API VarnReadHelper : ReadHelper {
    ~VarnReadHelper() override;

    /// Every frame read so far, by its reference number.
    std::unordered_map<int, boost::shared_ptr<Frame>> framesById;
    /// The largest key of framesById; meaningless while it is empty.
    int largestFrameNumber = 0;
    /// Every joint end read so far, with the number of the frame it waits for.
    std::vector<std::pair<boost::shared_ptr<FrameRef>, int>> pendingRefs;
    /// How deeply the subsystem being read is nested, so that a hostile file
    /// cannot exhaust the stack.
    int subsystemDepth = 0;
    /// The element of a file's tree that the next element reader called
    /// without a DOM element reads instead; taken by that reader.
    const util::ReadTree::Element *treeElement = nullptr;
};

/// Records a frame under its number: the first one keeps a number unless
/// replace is set.
void recordFrame(VarnReadHelper &state, const boost::shared_ptr<Frame> &frame, bool replace);

/// The multibody read state behind a reader's state; throws when the reader
/// was handed anything else.
VarnReadHelper &varnState(ReadHelper &helper);

} // namespace modelcore
