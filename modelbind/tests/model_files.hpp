/*
 * Builds a fixed multibody model for the tests and gives them per-process scratch files.
 * ScratchFile names a path under the gtest temp folder and deletes it when it goes out of scope,
 * and contents reads a whole file back as bytes. makeBody, place and join each set the parent
 * links in both directions before adding the part to its owner. mechanism uses them to assemble a
 * top subsystem with bodies A, B and C, a ground and three joints. It also adds a nested "Arm"
 * subsystem holding D welded to E.
 */
#pragma once
// A small multibody model built with modelcore and the files the tests write.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include "modelcore/varn.hpp"

namespace model_files {

using namespace modelcore;

/// A path in the test's scratch folder, unique to this process; removed by the destructor.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& name)
      : path_(::testing::TempDir() + "modelbind_" + std::to_string(::getpid()) + "_" + name) {}
  // A failed remove is ignored, so a file the test never wrote does no harm.
  ~ScratchFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string contents(const std::string& path) {
  // Binary mode keeps the bytes unaltered for exact comparison; a file that cannot be opened
  // yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline boost::shared_ptr<Body> makeBody(const std::string& name) {
  // Row-major 3x3 diagonal inertia with 1, 2 and 3 on the diagonal.
  const double inertia[9] = {1, 0, 0, 0, 2, 0, 0, 0, 3};
  // Mass 2 kg, volume 0.5 m^3, surface area 1.5 m^2 and mesh file "<name>.stl", so every body
  // differs only by name.
  auto body = boost::make_shared<Body>(name, 2.0, TAVIT_MASS_KG, inertia, TAVIT_INERTIA_KG_M2, 0.5, TAVIT_VOL_M3, 1.5,
                                       TAVIT_SAREA_M2, name + ".stl", nullptr);
  // Node IDs follow the body name, e.g. "A" gets "/A".
  body->setNodeID("/" + name);
  return body;
}

inline void place(const boost::shared_ptr<Subsystem>& owner, const boost::shared_ptr<Body>& body) {
  // The reference is named "<body>Ref" and sits between owner and body: owner -> ref -> body.
  auto ref = boost::make_shared<BodyRef>(body->getName() + "Ref", body);
  ref->setParent(owner);
  body->setParent(ref);
  owner->addBodyRef(ref);
}

inline void join(const boost::shared_ptr<Subsystem>& owner, Joint* made) {
  // Takes ownership of the raw pointer, so the caller must not delete or share it elsewhere.
  boost::shared_ptr<Joint> joint(made);
  joint->setParent(owner);
  owner->addJoint(joint);
}

/// Top: A, B, C and a ground, A welded to B and to the ground, a hinge A-C;
/// nested "Arm": D welded to E.
inline boost::shared_ptr<VarnModel> mechanism() {
  auto top = boost::make_shared<Subsystem>("Top");
  auto model = boost::make_shared<VarnModel>("using", "from", "on", "by", "Mechanism", top);
  const double origin[3] = {0, 0, 0}, offset[3] = {1, 0, 0};
  auto a = makeBody("A"), b = makeBody("B"), c = makeBody("C");
  for (const auto& body : {a, b, c}) place(top, body);
  // The ground frame has an empty name and id -1.
  auto groundFrame = boost::make_shared<Frame>("", -1, TAVIT_LENGTH_M);
  auto ground = boost::make_shared<Ground>("RootGround", groundFrame);
  ground->setParent(top);
  top->addGround(ground);
  // A-B weld with A's end at the origin and B's end at (1,0,0); the ground-A weld below puts both
  // ends at the origin.
  join(top, Joint::varnCreateWeldJoint(model, a, b, origin, offset, TAVIT_LENGTH_M, "/AB"));
  join(top, Joint::varnCreateWeldJoint(model, ground, a, origin, origin, TAVIT_LENGTH_M, "/GA"));
  // The hinge is built with the plain constructor, and then a revolute primitive about z in
  // "WORLD" is added to it.
  Joint* hinge = new Joint(model, a, c, offset, offset, TAVIT_LENGTH_M, "/AC");
  const double z[3] = {0, 0, 1};
  hinge->addPrimitive(TAVIT_PRIM_REVOLUTE, z, "WORLD");
  join(top, hinge);
  auto arm = boost::make_shared<Subsystem>("Arm");
  arm->setNodeID("/Arm");
  // The nested subsystem hangs from top through a SubsystemRef, with the same two-way parent links
  // that place sets for bodies.
  auto armRef = boost::make_shared<SubsystemRef>("ArmRef", arm);
  armRef->setParent(top);
  arm->setParent(armRef);
  top->addSubsystemRef(armRef);
  auto d = makeBody("D"), e = makeBody("E");
  place(arm, d);
  place(arm, e);
  join(arm, Joint::varnCreateWeldJoint(model, d, e, origin, offset, TAVIT_LENGTH_M, "/Arm/DE"));
  return model;
}

}  // namespace model_files
