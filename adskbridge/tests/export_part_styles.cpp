// A part placed by several occurrences is written once, with the part style
// of the first occurrence met; an occurrence's own override stays with its
// Instance.

#include "inventor_export_fixture.hpp"

namespace {

using namespace export_testing;

constexpr LONG kPartStyle = 37121;
constexpr LONG kPartStyleAlternate = 37122;
constexpr LONG kOverride = 37123;

class PartStyles : public InventorExportFixture {
 public:
  /// The Part element of the last export.
  std::string part() const { return section(writtenXml(), "<Part ", "</Part>\n"); }

  /// The Instance element of the occurrence.
  std::string instance(const std::string& name) const {
    return section(writtenXml(), "<Instance name=\"" + name + "\"", "</Instance>\n");
  }
};

/// A style told apart from others by its shininess alone.
StyleValues shiny(double shininess) {
  StyleValues values;
  values.shininess = shininess;
  return values;
}

TEST_F(PartStyles, TheFirstOccurrencesPartStyleWins) {
  struct Side {
    double shininess;  // 0: no style
    LONG source;
  };
  struct Case {
    const char* name;
    Side first, second;
    const char* partShininess;  // null: the Part has no VisualProperties
    const char* firstInstanceShininess;
  };
  const Case cases[] = {
      {"both part styles", {50, kPartStyle}, {25, kPartStyleAlternate}, "0.5", nullptr},
      {"the first without a style", {0, 0}, {25, kPartStyle}, nullptr, nullptr},
      {"the first overridden", {50, kOverride}, {25, kPartStyle}, nullptr, "0.5"},
      {"only the second overridden", {50, kPartStyleAlternate}, {25, kOverride}, "0.5", nullptr},
  };
  for (const Case& c : cases) {
    root_ = &assembly_.root(u"Robot.iam", u"C:\\models\\Robot.iam", u"robot");
    part_ = &assembly_.part(u"Base.ipt", u"C:\\models\\Base.ipt", u"base");
    const Side sides[] = {c.first, c.second};
    const char16_t* names[] = {u"Base:1", u"Base:2"};
    for (int i = 0; i < 2; ++i) {
      Placement placement;
      if (sides[i].shininess != 0) placement.style = &assembly_.style(shiny(sides[i].shininess));
      placement.styleSource = sides[i].source;
      assembly_.place(nullptr, *part_, names[i], placement);
    }
    ASSERT_EQ(u"", exportTo()) << c.name;
    const std::string written = part();
    ASSERT_NE("", written) << c.name;
    const std::string xml = writtenXml();
    EXPECT_EQ(xml.find("<Part "), xml.rfind("<Part ")) << c.name;  // one Part for both
    if (c.partShininess) {
      EXPECT_TRUE(holds(written, "<Shininess>" + std::string(c.partShininess) + "</Shininess>\n</VisualProperties>\n"
                                 "</Part>\n"))
          << c.name;
    } else {
      EXPECT_TRUE(lacks(written, "VisualProperties")) << c.name;
    }
    const std::string first = instance("Base:1");
    if (c.firstInstanceShininess) {
      EXPECT_TRUE(holds(first, "<Shininess>" + std::string(c.firstInstanceShininess) + "</Shininess>")) << c.name;
    } else {
      EXPECT_TRUE(lacks(first, "VisualProperties")) << c.name;
    }
  }
}

}  // namespace
