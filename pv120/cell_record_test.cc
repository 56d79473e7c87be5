#include "pv120/cell_record.h"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

// The eight texts joined by "|" in storing order.
std::string Texts(const StructureLine& line) {
  std::string out;
  for (const CellText& t : CellRecordTexts(line)) {
    if (!out.empty()) out += "|";
    out += t.text.str();
  }
  return out;
}

TEST(CellRecordTexts, FieldsInStoringOrder) {
  std::string idents;
  for (const CellText& t : CellRecordTexts(StructureLine{})) idents += std::string(t.ident) + " ";
  EXPECT_EQ(idents, "STRANA RAD SLOUP KCS KCD KCStis ODCH POMOC ");
}

TEST(CellRecordTexts, AmountsRoundHalfAwayFromZeroAfterNarrowing) {
  struct Case { double amount, amount2; const char* texts; };
  for (const Case& c : std::initializer_list<Case>{
           {1300.25, 0, "1|211001|3|1300.25|0.00|1300|0.00|0"},
           {2.5, 0, "1|211001|3|2.50|0.00|3|0.00|0"},
           {-2.5, 0, "1|211001|3|-2.50|0.00|-3|0.00|0"},
           {0.125, 0, "1|211001|3|0.13|0.00|0|0.00|0"},
           {-0.0, 0, "1|211001|3|0.00|0.00|0|0.00|0"},
           {-0.004, 0, "1|211001|3|-0.00|0.00|-0|0.00|0"},
           {1234.5, -12.3, "1|211001|3|1234.50|-12.30|1235|-12.30|-12"},
           {0, 200.25, "1|211001|3|0.00|200.25|0|200.25|200"},
           // Above 2^36 the 40 bits keep eighths only.
           {-123456789012.345, 0,
            "1|211001|3|-123456789012.38|0.00|-123456789012|0.00|0"},
           {100000000000.01, 0,
            "1|211001|3|100000000000.00|0.00|100000000000|0.00|0"}}) {
    StructureLine line;
    line.strana = 1;
    line.rad = 211001;
    line.sloup = 3;
    line.amount = c.amount;
    line.amount2 = c.amount2;
    EXPECT_EQ(Texts(line), c.texts) << c.amount << " " << c.amount2;
  }
}

TEST(CellRecordTexts, IntegersAreTrimmedAndNeverCut) {
  struct Case { int32_t strana, rad; uint8_t sloup; const char* texts; };
  for (const Case& c : std::initializer_list<Case>{
           {0, 0, 0, "0|0|0|0.00|0.00|0|0.00|0"},
           {-5, -211001, 255, "-5|-211001|255|0.00|0.00|0|0.00|0"},
           {123, 1234567, 41, "123|1234567|41|0.00|0.00|0|0.00|0"}}) {
    StructureLine line;
    line.strana = c.strana;
    line.rad = c.rad;
    line.sloup = c.sloup;
    EXPECT_EQ(Texts(line), c.texts) << c.strana << " " << c.rad;
  }
}

}  // namespace
}  // namespace pv
