#include "tools/common/field_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "recfile/record_file.h"
#include "support/errors.h"
#include "testing/fixture.h"
#include "testing/mem_env.h"
#include "tools/common/rda_console.h"

namespace pv {
namespace {

using testing::RdfField;

// Fields of every kind FieldText reads its own way, at the edges of those
// ways (decimals of one to four words and more decimals than digits, bit
// numbers whose value is wider than their width, text after a byte of
// another field), and the kinds it leaves to GetField.
std::string Definition() {
  return testing::RdfText({"F.RDA",
                           "36 72",
                           RdfField("T1", 2, 1, 0, 8, 8),
                           RdfField("T2", 2, 5, 1, 3, 3),
                           RdfField("D1", 4, 7, 0, 1, 5),
                           RdfField("D2", 4, 8, 200, 2, 10),
                           RdfField("D3", 4, 10, 500, 3, 14),
                           RdfField("D4", 4, 13, 200, 4, 17),
                           RdfField("D5", 4, 17, 600, 1, 8),
                           RdfField("D6", 4, 18, 1600, 4, 20),
                           RdfField("B1", 1, 22, 0, 16, 5),
                           RdfField("B2", 1, 23, 3, 4, 2),
                           RdfField("B3", 1, 24, 0, 16, 3),
                           RdfField("B4", 1, 25, 200, 16, 5),
                           RdfField("B5", 1, 26, 0, 10, 0),
                           RdfField("L1", 9, 27, 0, 4, 8),
                           RdfField("P1", 5, 28, 0, 6, -6),
                           RdfField("P2", 5, 30, 200, 6, 7),
                           RdfField("A1", 14, 32, 0, 0, 10),
                           RdfField("A2", 3, 33, 2, 0, 5),
                           RdfField("A3", 10, 34, 0, 0, 0),
                           RdfField("A4", 15, 35, 0, 0, 3),
                           "$",
                           "0",
                           "1 JEDNA",
                           "2 DVE"});
}

TEST(FieldText, GivesTheTextsOfGetFieldForEveryByteOfEveryKind) {
  MemEnv env;
  env.Put("F.RDF", Definition());
  ErrorCapture ignore;  // the texts of refused fields are compared, not their messages
  Options options;
  options.env = &env;
  options.reporter = &ignore;
  std::unique_ptr<RecordFile> f = RecordFile::CreateNew(PStr("F.RDF"), PStr("F.RDA"), options);
  ASSERT_EQ(f->ErrorCode(), 0);
  std::vector<FieldText> fields;
  for (const FieldDef& d : f->Fields()) fields.emplace_back(*f, d);
  ASSERT_EQ(fields.size(), 20u);

  std::mt19937 random(19);
  const size_t bytes = static_cast<size_t>(f->RecordLength());
  FieldText::Holder holder;
  for (int n = 0; n < 20000; n++) {
    uint8_t* record = f->MutableBuffer();
    for (size_t i = 0; i < bytes; i++) record[i] = static_cast<uint8_t>(random());
    // Words the decimals make special: signs with nothing after them,
    // digits of 9999 and words past it, zeros.
    static constexpr uint16_t kWords[] = {0, 0x8000, 0xFFFF, 9999, 10000, 1, 0x7FFF};
    if (n % 3 == 0) {
      for (size_t i = 12; i + 1 < 42; i += 2) {
        const uint16_t w = kWords[random() % std::size(kWords)];
        record[i] = static_cast<uint8_t>(w);
        record[i + 1] = static_cast<uint8_t>(w >> 8);
      }
    }
    if (n % 5 == 0) record[random() % 8] = 0;  // a text ending early
    if (n % 7 == 0) {                          // no day, no month
      std::fill(record + 62, record + 64, 0);
      std::fill(record + 64, record + 70, 0);
    }
    for (size_t k = 0; k < fields.size(); k++) {
      const FieldDef& d = f->Fields()[k];
      const PStr expected = f->GetField(fields[k].handle());
      ASSERT_EQ(fields[k].Text(*f, &holder), expected.view()) << d.ident.view() << " record " << n;
      for (const size_t width : {fields[k].DecimalWidth(*f), fields[k].Width(*f)}) {
        if (width > 0) {
          ASSERT_EQ(width, static_cast<size_t>(expected.size()))
              << d.ident.view() << " record " << n;
        }
      }
    }
  }
  f->Close();
}

}  // namespace
}  // namespace pv
