// The stored text of a panel layout, as exact bytes, and what reading
// accepts and refuses.
#include "core/errors.h"
#include "features/workspace/data/layout_json.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

// The stored text is compared byte for byte, so key order, missing spaces and number style all
// belong to the format. Changing any of them in the encoder changes what is written to project
// databases.
TEST(LayoutJson, WritesCompactTextWithFractionsOnRealNumbers) {
  EXPECT_EQ(encodePanelLayout(PanelLayout::defaults()),
            QStringLiteral("{\"leftWidth\":200.0,\"rightWidth\":280.0,\"leftCollapsed\":false,"
                           "\"rightCollapsed\":true,\"splitRatio\":0.5,\"activeTabIndex\":0}"));
  // 1e21 comes out in exponent form as 1e+21, without the ".0" that 200 gets, and activeTabIndex
  // stays a bare integer.
  EXPECT_EQ(encodePanelLayout(PanelLayout{240.5, 1e21, true, false, 0.1, 7}),
            QStringLiteral("{\"leftWidth\":240.5,\"rightWidth\":1e+21,\"leftCollapsed\":true,"
                           "\"rightCollapsed\":false,\"splitRatio\":0.1,\"activeTabIndex\":7}"));
}

// Beyond the round trip, keys may come in any order, unknown keys are skipped, and whole numbers
// serve for the real fields. A missing or null activeTabIndex reads as 0, and a fractional one is
// cut toward zero: 2.9 gives 2 and -4.5 gives -4. Widths are not bounded here, so -3 is returned
// as it stands.
TEST(LayoutJson, ReadsWhatItWroteAndToleratesWhatTheFormatAllows) {
  const PanelLayout layout{333.25, 176, true, true, 0.75, 2};
  EXPECT_EQ(decodePanelLayout(encodePanelLayout(layout)), layout);

  const struct Case {
    const char* text;
    PanelLayout expected;
  } cases[] = {
      {R"({"leftWidth":201,"rightWidth":280,"leftCollapsed":false,"rightCollapsed":true,"splitRatio":1})",
       {201, 280, false, true, 1, 0}},
      {R"({"leftWidth":200,"rightWidth":280,"leftCollapsed":false,"rightCollapsed":true,"splitRatio":0.5,
           "activeTabIndex":null})",
       {200, 280, false, true, 0.5, 0}},
      {R"({"activeTabIndex":2.9,"splitRatio":0.5,"rightCollapsed":false,"leftCollapsed":true,"rightWidth":1,
           "leftWidth":-3,"extra":[1,2]})",
       {-3, 1, true, false, 0.5, 2}},
      {R"({"leftWidth":200,"rightWidth":280,"leftCollapsed":false,"rightCollapsed":true,"splitRatio":0.5,
           "activeTabIndex":-4.5})",
       {200, 280, false, true, 0.5, -4}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodePanelLayout(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Each text breaks one rule: a string for a width, a missing flag, 0 for a flag, a missing ratio,
// a string index, an array as the root, and text that is not JSON. Only activeTabIndex may be
// absent, and even that must be a number or null when present.
TEST(LayoutJson, RefusesTextThatIsNotAStoredLayout) {
  const char* refused[] = {
      R"({"leftWidth":"200","rightWidth":280,"leftCollapsed":false,"rightCollapsed":true,"splitRatio":0.5})",
      R"({"leftWidth":200,"rightWidth":280,"rightCollapsed":true,"splitRatio":0.5})",
      R"({"leftWidth":200,"rightWidth":280,"leftCollapsed":0,"rightCollapsed":true,"splitRatio":0.5})",
      R"({"leftWidth":200,"rightWidth":280,"leftCollapsed":false,"rightCollapsed":true})",
      R"({"leftWidth":200,"rightWidth":280,"leftCollapsed":false,"rightCollapsed":true,"splitRatio":0.5,
          "activeTabIndex":"1"})",
      R"([200,280,false,true,0.5,0])",
      R"(not json)",
  };
  for (const char* text : refused) EXPECT_THROW(decodePanelLayout(QString::fromUtf8(text)), FormatException) << text;
}

}  // namespace
}  // namespace zelk
