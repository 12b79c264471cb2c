// The Calvora stand-in: interned names, arrays and text, objects and their
// instance data, owning registrations, failure injection and teardown.

#include <calvora_testing/host.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libqx/qx.hpp"
#include "ostrel/ostrel.hpp"
#include "tavf/tavf.hpp"

namespace {

using calvora_testing::Fault;
using calvora_testing::Host;

// Shared event log for the probe classes below. It is a function-local static, so it exists on
// first use and outlives every Host. StandIn clears it for each test, and Registration clears it
// after setup, so earlier entries never leak into a check.
std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

/// A class that records what the host does with its instance data and with itself.
class ProbeClassInfo : public Ostrel::COSClassInfo {
 public:
  ~ProbeClassInfo() override { events().push_back("class info deleted"); }
  const char* getName() const override { return "Item"; }
  const char* getDescription() const override { return "probe"; }
  const char* getDetailedDescription() const override { return "probe"; }
  void defineClass(Ostrel::COSClassDefiner*) override {}
  // The host calls this with the payload stored through setInstanceData. The probes store
  // std::string pointers, so it logs the text and deletes it. The tests expect exactly one such
  // call per payload.
  void freeInstanceData(Ostrel::COSInterface*, void* data) override {
    events().push_back("free " + *static_cast<std::string*>(data));
    delete static_cast<std::string*>(data);
  }
};

class ProbePackageInfo : public Ostrel::COSPackageInfo {
 public:
  ~ProbePackageInfo() override { events().push_back("package info deleted"); }
  const char* getName() const override { return "probe"; }
  // The class info is handed to the definer. The Registration test shows it is deleted even when
  // adding it raises.
  void defineContents(Ostrel::COSPackageDefiner* definer) override { definer->addClass(new ProbeClassInfo()); }
};

// Entry point passed to Host::runEntryPoint. The package info it registers is deleted by host
// teardown, which logs package info deleted.
void addProbePackage() { Ostrel::COSPackage::addPackage(new ProbePackageInfo()); }

const char* interned(const char* text) { return Ostrel::internal::makeInterned(text); }

class StandIn : public ::testing::Test {
 protected:
  // The order matters: the log is cleared, the package is registered, then packages are defined.
  // Only after that can probe.Item be looked up by its interned name.
  StandIn() {
    events().clear();
    host.runEntryPoint(addProbePackage);
    host.definePackages();
    item = Ostrel::COSClass::getClass(interned("probe.Item"));
  }
  Host host;
  Ostrel::COSClass* item = nullptr;
};

// Interning goes by content. A name built piece by piece yields the same pointer, and a longer
// name yields a different one.
TEST(InternedNames, EqualTextsShareOnePointer) {
  const char* first = Ostrel::internal::makeInterned(std::string("tavimport.Body"));
  std::string copy = "tavimport.";
  copy += "Body";
  EXPECT_EQ(first, Ostrel::internal::makeInterned(std::move(copy)));
  EXPECT_NE(first, Ostrel::internal::makeInterned(std::string("tavimport.BodyRef")));
  EXPECT_STREQ("tavimport.Body", first);
}

// Each case gives the input bytes, the UTF-16 the host stores, and the UTF-8 that comes back.
// Cases whose wide form is U+FFFD show input the decoder rejects being replaced, and the
// replacement comes back as three UTF-8 bytes.
TEST(Text, CharArraysHoldUtf16AndComeBackAsUtf8) {
  Host host;
  const struct {
    const char* given;
    std::u16string wide;
    const char* back;
  } cases[] = {
      {"Body", u"Body", "Body"},
      {"", u"", ""},
      {"Gr\xC3\xBC\xC3\x9F" "e", u"Gr\u00FC\u00DFe", "Gr\xC3\xBC\xC3\x9F" "e"},
      {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"a\xFF" "b", u"a\uFFFDb", "a\xEF\xBF\xBD" "b"},
      {"\xC3", u"\uFFFD", "\xEF\xBF\xBD"},
      {"\xE0\x80\x80", u"\uFFFD", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    qxArray* array = qxCreateString(c.given);
    EXPECT_EQ(qxCHAR_CLASS, qxGetClassID(array));
    // Text is a 1-by-N char array whose N counts UTF-16 units, so a code point above U+FFFF gives
    // N of 2.
    EXPECT_EQ(1u, qxGetM(array));
    EXPECT_EQ(c.wide.size(), qxGetN(array));
    EXPECT_EQ(c.wide, tavf::to_ustring(array)) << c.given;
    EXPECT_EQ(c.back, tavf::ustring_to_local_encoded_string(tavf::to_ustring(array)));
  }
  // A lone high surrogate with nothing after it also comes back as U+FFFD.
  EXPECT_EQ("\xEF\xBF\xBD", tavf::ustring_to_local_encoded_string(std::u16string(1, char16_t(0xD800))));
  // Seven arrays come from the seven cases. The count shows that to_ustring creates none, and they
  // stay live until teardown.
  EXPECT_EQ(7, host.live().arrays);
  host.teardown();
  EXPECT_EQ(0, host.live().arrays);
}

// Every misuse raises Ostrel::HostError instead of returning an error value. This covers null
// arrays, text calls on a double array, complex storage, object access on a non-object array and
// an unknown class name.
TEST(Arrays, NullOrWrongArraysAndIndexesOutsideRaiseHostErrors) {
  Host host;
  qxArray* doubles = qxCreateDoubleMatrix(2, 3, qxREAL);
  // New double matrices start zeroed: 2 by 3 gives six zero elements.
  EXPECT_EQ(std::vector<double>(6, 0.0),
            std::vector<double>(static_cast<double*>(qxGetData(doubles)), static_cast<double*>(qxGetData(doubles)) + 6));
  EXPECT_EQ(2u, qxGetM(doubles));
  EXPECT_EQ(3u, qxGetN(doubles));
  EXPECT_THROW(qxGetM(nullptr), Ostrel::HostError);
  EXPECT_THROW(qxGetN(nullptr), Ostrel::HostError);
  EXPECT_THROW(qxGetClassID(nullptr), Ostrel::HostError);
  EXPECT_THROW(tavf::to_ustring(nullptr), Ostrel::HostError);
  EXPECT_THROW(tavf::to_ustring(doubles), Ostrel::HostError);
  EXPECT_THROW(qxCreateString(nullptr), Ostrel::HostError);
  EXPECT_THROW(qxCreateDoubleMatrix(1, 1, qxCOMPLEX), Ostrel::HostError);
  EXPECT_THROW(cosiGetArrayElement(doubles, 0), Ostrel::HostError);
  EXPECT_THROW(cosiGetArrayElement(nullptr, 0), Ostrel::HostError);
  EXPECT_THROW(omSetArrayElement(doubles, 0, Ostrel::COSInterfacePtr()), Ostrel::HostError);
  EXPECT_THROW(omCreateOSTRELMatrix(1, 1, interned("no.Such")), Ostrel::HostError);
}

// Object arrays start with empty slots, which read as a false pointer. Index 2 is outside a 1-by-2
// array both for reading and for writing.
TEST_F(StandIn, ObjectArraysHoldReferencesAndRefuseIndexesOutside) {
  qxArray* array = omCreateOSTRELMatrix(1, 2, item->getInternedName());
  EXPECT_EQ(qxOBJECT_CLASS, qxGetClassID(array));
  EXPECT_FALSE(cosiGetArrayElement(array, 1));
  omSetArrayElement(array, 1, item->createInstance());
  // The array holds a reference, so the object stays live after the temporary pointer from
  // createInstance is gone.
  EXPECT_EQ(1, host.live().objects);
  Ostrel::COSInterfacePtr object = cosiGetArrayElement(array, 1);
  EXPECT_EQ(item, object->getInstanceClass());
  EXPECT_THROW(cosiGetArrayElement(array, 2), Ostrel::HostError);
  EXPECT_THROW(omSetArrayElement(array, 2, object), Ostrel::HostError);
  Ostrel::COSInterfacePtr empty;
  EXPECT_THROW(empty->getInstanceClass(), Ostrel::HostError);
}

// A copy and an assignment share one object. The payload is freed only when the last pointer,
// assigned, leaves the block, and it is freed exactly once.
TEST_F(StandIn, TheLastReferenceSendsEachPayloadOnceToItsClass) {
  {
    Ostrel::COSInterfacePtr object = item->createInstance();
    object->setInstanceData(item->getInternedName(), new std::string("one"));
    EXPECT_EQ("one", *static_cast<std::string*>(object->getInstanceData(item->getInternedName())));
    // A name the object was given no data under reads as null, but writing data under probe.Other
    // raises.
    EXPECT_EQ(nullptr, object->getInstanceData(interned("probe.Other")));
    EXPECT_THROW(object->setInstanceData(interned("probe.Other"), nullptr), Ostrel::HostError);
    Ostrel::COSInterfacePtr copy = object;
    Ostrel::COSInterfacePtr assigned;
    assigned = copy;
    object = Ostrel::COSInterfacePtr();
    copy = Ostrel::COSInterfacePtr();
    EXPECT_TRUE(events().empty());
  }
  EXPECT_EQ(std::vector<std::string>{"free one"}, events());
  EXPECT_EQ(0, host.live().objects);
}

// Teardown frees objects first, then class infos, then package infos, so freeInstanceData still
// runs while its class info exists.
TEST_F(StandIn, TeardownFreesObjectsThenInfosThenPackages) {
  Ostrel::COSInterfacePtr held = item->createInstance();
  held->setInstanceData(item->getInternedName(), new std::string("held"));
  host.teardown();
  EXPECT_EQ((std::vector<std::string>{"free held", "class info deleted", "package info deleted"}), events());
  const calvora_testing::LiveCounts live = host.live();
  EXPECT_EQ(0, live.objects);
  EXPECT_EQ(0, live.infos);
  EXPECT_EQ(0, live.packages);
  // A reference kept past teardown goes without calling into the class again.
  held = Ostrel::COSInterfacePtr();
  EXPECT_EQ(3u, events().size());
}

// failAt(kind, n) makes the n-th call of that kind after arming fail once. Here the first array
// creation succeeds, the second raises and the third succeeds again.
TEST_F(StandIn, EachArmedFaultFailsItsStepOnce) {
  host.failAt(Fault::Array, 2);
  qxArray* first = qxCreateDoubleMatrix(1, 1, qxREAL);
  EXPECT_NE(nullptr, first);
  EXPECT_THROW(qxCreateString("x"), Ostrel::HostError);
  EXPECT_NE(nullptr, qxCreateString("x"));

  host.failAt(Fault::Object, 1);
  EXPECT_THROW(item->createInstance(), Ostrel::HostError);
  Ostrel::COSInterfacePtr object = item->createInstance();

  host.failAt(Fault::InstanceData, 1);
  EXPECT_THROW(object->setInstanceData(item->getInternedName(), nullptr), Ostrel::HostError);

  // Faults in info and signature allocation surface as std::bad_alloc, not as HostError.
  host.failAt(Fault::InfoAllocation, 1);
  EXPECT_THROW(new ProbeClassInfo(), std::bad_alloc);
  host.failAt(Fault::Signature, 1);
  EXPECT_THROW(Ostrel::COSMethodSignature::createMethodSignature(), std::bad_alloc);
}

// Defining the package raises when addClass fails, yet the class info handed to addClass is still
// deleted. The package info stays counted, and no class is added.
TEST(Registration, OwningCallsThatRaiseDeleteTheirArgument) {
  Host host;
  host.runEntryPoint(addProbePackage);
  host.failAt(Fault::AddClass, 1);
  events().clear();
  EXPECT_THROW(host.definePackages(), Ostrel::HostError);
  EXPECT_EQ(std::vector<std::string>{"class info deleted"}, events());
  EXPECT_EQ(1, host.live().infos);  // the package info alone
  EXPECT_EQ(0, host.live().classes);
}

// Types are kept per direction in the order added and are indexed from zero, so an output index
// past the end raises. The signature counts as live until the caller deletes it.
TEST(Signatures, KeepInputAndOutputTypesInOrder) {
  Host host;
  Ostrel::COSMethodSignature* signature = Ostrel::COSMethodSignature::createMethodSignature();
  signature->addInputType(interned("char vector"));
  signature->addInputType(interned("int32 scalar"));
  signature->addOutputType(interned("tavimport.VarnModel"));
  EXPECT_EQ(2u, signature->getInputCount());
  EXPECT_EQ(interned("int32 scalar"), signature->getInputType(1));
  EXPECT_EQ(interned("tavimport.VarnModel"), signature->getOutputType(0));
  EXPECT_THROW(signature->getOutputType(1), Ostrel::HostError);
  EXPECT_EQ(1, host.live().signatures);
  delete signature;
  EXPECT_EQ(0, host.live().signatures);
}

}  // namespace
