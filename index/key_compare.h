#ifndef PV_INDEX_KEY_COMPARE_H_
#define PV_INDEX_KEY_COMPARE_H_

// Key images and key comparisons. A key image holds the key fields of one
// record packed at their key-image locators; a record image holds them at
// their data locators. Both are images as stored: word i at bytes 2(i-1)
// and 2(i-1)+1, least significant byte first.
//
// The method of copying and comparing a part is chosen by the type of its
// data locator: bit fields (types 1, 3, 9, 10, 14, 15) by GetBits with each
// side's own place and length; texts (2) byte by byte; packed digits (5)
// place by place; decimals (4) word by word; any other type contributes
// nothing and compares equal. Keys carry no decimals: a locator's Position
// is used as a plain place.
//
// The functions touch nothing outside the fields; every part must fit its
// images (PartFits), which the index checks when it attaches a file.

#include <cstdint>

#include "index/key_format.h"
#include "support/pstr.h"

namespace pv {

// True when the part's fields lie inside a record of `record_bytes` bytes
// and a key image of `image_bytes` bytes under every operation that uses
// them: copying, comparing and the text form of the key-image field.
bool PartFits(const KeyPart& part, int record_bytes, int image_bytes);
// True when every data locator of the key lies inside the record.
bool DataLocatorsFit(const KeyDescriptor& key, int record_bytes);

// Copies every part's field from the record image into the key image. For
// texts, digits and decimals the count is the data locator's Length. Bytes
// no key field covers are left as they were.
void BuildKeyImage(const uint8_t* record, uint8_t* key_image, const KeyDescriptor& key);

// Compares the record with the key image over the first `n` parts (255:
// all of them), stopping at the first part that differs. Returns -1, 0 or 1.
int CompareKey(int n, const uint8_t* record, const uint8_t* key_image, const KeyDescriptor& key);

// Compares the key fields of two record images, both through the data
// locators, over all parts. Returns -1, 0 or 1.
int CompareRecordKeys(const uint8_t* a, const uint8_t* b, const KeyDescriptor& key);

// The text forms of the key-image fields of all parts (key-image locator
// with the part's Width), joined without separator, cut to 255 characters.
PStr KeyText(const uint8_t* key_image, const KeyDescriptor& key);

}  // namespace pv

#endif  // PV_INDEX_KEY_COMPARE_H_
