// The list behind Xs, Ys and the F formula texts, driven by short scripts: enter, recall,
// exchange, remove, clear; the contents, the cursor and the browsing flag they leave.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "calc/browsed_list.h"

namespace kvtf {
namespace {

// Runs blank-separated steps on a list of texts: "+a" enters a, "r" recalls, "xa" exchanges
// with a, "d" removes the recalled text, "c" clears. Returns the contents as "a,b,c" and
// what the last recall or exchange gave ("-" for nothing).
std::string run(BrowsedList<std::string>& list, const std::string& script, std::string& last) {
  std::istringstream in(script);
  for (std::string step; in >> step;) {
    if (step[0] == '+') {
      list.enter(step.substr(1));
    } else if (step == "r") {
      const auto i = list.recall();
      last = i ? list[*i] : "-";
    } else if (step[0] == 'x') {
      last = list.exchange(step.substr(1)).value_or("-");
    } else if (step == "d") {
      list.remove_recalled();
    } else if (step == "c") {
      list.clear();
    }
  }
  std::string joined;
  for (const std::string& s : list.values()) joined += (joined.empty() ? "" : ",") + s;
  return joined;
}

TEST(BrowsedList, Scripts) {
  const struct {
    const char* script;
    const char* contents;
    int cursor;
    bool browsing;
    const char* last;
  } cases[] = {
      {"+a +b +c", "a,b,c", 2, false, ""},
      {"+a +b +c r", "a,b,c", 1, true, "c"},
      {"+a +b +c r r r", "a,b,c", -1, true, "a"},
      {"+a +b +c r r r r", "a,b,c", 1, true, "c"},       // wraps to the last
      {"r", "", -1, false, "-"},                         // nothing to recall
      {"+a +b +c r r +z", "a,z,c", 0, false, "b"},       // overwrites the recalled one
      {"+a +b +c r r +z +y", "a,z,c,y", 3, false, "b"},  // then appends again
      {"+a +b +c r r +z r", "a,z,c", -1, true, "a"},     // and walks on from there
      {"+a +b xz", "a,b", 1, false, "-"},                // exchange needs a recall
      {"+a +b r r xz", "z,b", -1, false, "a"},
      {"+a +b +c r r d", "a,c", 0, false, "b"},
      {"+a +b +c r r r d", "b,c", -1, false, "a"},
      {"+a +b +c r r r d r", "b,c", 0, true, "c"},       // a cursor of -1 wraps
      {"+a +b d", "a,b", 1, false, ""},                  // removal needs a recall
      {"+a +b r c", "", -1, false, "b"},
      {"+a +b r c +q", "q", 0, false, "b"},
  };
  for (const auto& c : cases) {
    BrowsedList<std::string> list;
    std::string last;
    EXPECT_EQ(run(list, c.script, last), c.contents) << c.script;
    EXPECT_EQ(list.cursor(), c.cursor) << c.script;
    EXPECT_EQ(list.browsing(), c.browsing) << c.script;
    EXPECT_EQ(last, c.last) << c.script;
  }
}

TEST(BrowsedList, FullListReplacesItsLastElement) {
  BrowsedList<std::string> list;
  for (int i = 0; i < 1002; ++i) list.enter(std::to_string(i));
  ASSERT_EQ(list.count(), 1000);
  EXPECT_EQ(list[998], "998");
  EXPECT_EQ(list[999], "1001");
  EXPECT_EQ(list.cursor(), 999);
}

}  // namespace
}  // namespace kvtf
