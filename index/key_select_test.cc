/*
 * Checks what SelectKey reads from a path: the key number in an extension of X and digits, and the
 * index and data paths that go with it. Further tests cover paths that select nothing and the bare
 * index file name.
 */
#include "index/key_select.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace pv {
namespace {

TEST(SelectKey, AnExtensionOfXAndANumberSelectsThatKey) {
  struct Case {
    const char* path;
    int key;
    const char* index_path;
    const char* data_path;
  };
  // Each path here has a single dot, so both ways of splitting must give the same result.
  for (NameSplit split : {NameSplit::kFirstAndLastDot, NameSplit::kFirstDot}) {
    for (const Case& c : std::initializer_list<Case>{
             {"C:\\DATA\\OBRATY.X01", 1, "C:\\DATA\\OBRATY.X__", "C:\\DATA\\OBRATY.RDA"},
             {"OBRATY.x3", 3, "OBRATY.X__", "OBRATY.RDA"},
             {"OBRATY.X00", 0, "OBRATY.X__", "OBRATY.RDA"},
             {"OBRATY.X05", 5, "OBRATY.X__", "OBRATY.RDA"},
             {"OBRATY.X 7", 7, "OBRATY.X__", "OBRATY.RDA"},  // leading blank
             {"data/P150MD.X12", 12, "data\\P150MD.X__", "data\\P150MD.RDA"},
             {"C:OBRATY.X2", 2, "C:OBRATY.X__", "C:OBRATY.RDA"},
         }) {
      KeySelection sel = SelectKey(c.path, split);
      EXPECT_TRUE(sel.selected) << c.path;
      EXPECT_EQ(sel.key_number, c.key) << c.path;
      EXPECT_EQ(sel.index_path, c.index_path) << c.path;
      EXPECT_EQ(sel.data_path, c.data_path) << c.path;
    }
  }
}

TEST(SelectKey, OtherExtensionsSelectNothing) {
  // A blank after the digit is refused, though one before it is taken, and a dot in a directory
  // name starts no extension.
  for (const char* path : {"OBRATY.RDA", "OBRATY.X__", "OBRATY.X", "OBRATY", "OBRATY.X1A",
                           "OBRATY.Y01", "OBRATY.X1 ", "X01", "C:\\X.X01\\OBRATY"}) {
    EXPECT_FALSE(SelectKey(path, NameSplit::kFirstDot).selected) << path;
  }
}

TEST(SelectKey, MessagesNameTheIndexFileWithoutItsDirectory) {
  EXPECT_EQ(SelectKey("C:\\DATA\\OBRATY.X01", NameSplit::kFirstDot).index_file_name, "OBRATY.X__");
}

}  // namespace
}  // namespace pv
