#ifndef PV_INDEX_KEY_LIST_H_
#define PV_INDEX_KEY_LIST_H_

// An in-memory list of (key text, record number) items kept sorted by the
// key text under a case-insensitive Czech order (CompareKeyText). Equal
// texts may stand side by side; a new text goes before the texts equal to
// it, and a lookup finds the first of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/pstr.h"

namespace pv {

// Case-insensitive order of Kamenický key texts: both texts are upper-cased
// (a..z and the Czech and Slovak letters with diacritics: "č" as "Č", "ř"
// as "Ř") and compared by CollateCompare in the Kamenický code page, so
// "CH" is one letter between "H" and "I" and "Č" follows "C". Texts that
// collate alike are then ordered by length (a text before its extension)
// and finally by their upper-cased bytes, so that only texts that differ in
// letter case alone compare equal. Returns -1, 0 or 1.
int CompareKeyText(std::string_view a, std::string_view b);

class KeyList {
 public:
  struct Item {
    std::string text;
    int32_t record_no;
  };

  int Count() const { return static_cast<int>(items_.size()); }
  // Item i, counted from 0; i must be below Count().
  const Item& at(int i) const { return items_[i]; }

  // Inserts the item before every item with an equal text.
  void Add(const PStr& text, int32_t record_no);
  // True when an item's text equals `text`; *index is then the first such
  // item, else the place where the text would be inserted.
  bool Find(const PStr& text, int* index) const;
  void Clear() { items_.clear(); }

 private:
  int LowerBound(std::string_view text) const;

  std::vector<Item> items_;
};

}  // namespace pv

#endif  // PV_INDEX_KEY_LIST_H_
