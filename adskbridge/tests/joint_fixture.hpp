#pragma once
// What the joint tests share: a joint end on each of two occurrences, the
// Joints element of the written file and the frames inside it.

#include <string>

#include "inventor_export_fixture.hpp"

namespace export_testing {

constexpr LONG kRevolute = 102402;
/// Origin kinds: the origin lies between two faces, or is moved by two offsets.
constexpr LONG kBetweenTwoFaces = 106499;
constexpr LONG kOffsets = 106498;

const char* const identity = "1 0 0 0 1 0 0 0 1";

class JointFixture : public TwoOccurrencesFixture {
 public:
  /// An axis entity through a point.
  HostObject& axis(const Xyz& at, const Xyz& direction) { return model_.workAxis(&model_.line(at, direction)); }

  /// A base end on Base:1 with origin (1, 2, 3) and a follower end on Base:2 with origin (10, 0, 0), both along z;
  /// the follower is aligned with x, so both frames have the identity rotation.
  JointEnd baseEnd() {
    JointEnd end;
    end.occurrence = placed_;
    end.originPoint = {1, 2, 3};
    end.originGeometry = &axis({0, 0, 0}, {0, 0, 1});
    return end;
  }
  JointEnd followerEnd() {
    JointEnd end;
    end.occurrence = other_;
    end.originPoint = {10, 0, 0};
    end.originGeometry = &axis({10, 0, 0}, {0, 0, 1});
    end.alignment = &axis({10, 0, 0}, {1, 0, 0});
    return end;
  }

  /// The Joints element of the last export.
  std::string joints() const { return section(writtenXml(), "<Joints>\n", "</Joints>\n"); }

  /// How many entries of the report carry the text.
  std::size_t reported(const std::string& text) const {
    const std::string written = report();
    std::size_t count = 0;
    for (std::size_t at = written.find(text); at != std::string::npos; at = written.find(text, at + 1)) ++count;
    return count;
  }
};

/// A frame element: its path and, unless cut short (no rotation), its placement.
inline std::string frame(const char* element, const char* uid, const char* rotation, const char* translation) {
  std::string text = std::string("<") + element + ">\n<InstancePath>\n<Uid>" + uid + "</Uid>\n</InstancePath>\n";
  if (rotation) {
    text += std::string("<Transform>\n<Rotation>") + rotation + "</Rotation>\n<Translation>" + translation +
            "</Translation>\n</Transform>\n";
  }
  return text + "</" + element + ">\n";
}

}  // namespace export_testing
