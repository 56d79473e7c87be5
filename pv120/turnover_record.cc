#include "pv120/turnover_record.h"

#include "codec/field_codec.h"
#include "codec/field_def.h"

namespace pv {

TurnoverFields::TurnoverFields(RecordFile* file) : account(file->ResolveField("MD")) {
  for (size_t i = 0; i < amounts.size(); i++) {
    amounts[i] = file->ResolveField(kAmountFields[i].ident);
    if (file->FieldBytes(amounts[i]).empty()) continue;  // missing, or not inside the record
    const FieldDef& f = file->Fields()[static_cast<size_t>(amounts[i].index)];
    if (f.type == ftDecimal && f.AbsLength() <= 4) decimals[i] = &f;
  }
}

void ReadTurnover(RecordFile& file, const TurnoverFields& fields, TurnoverValues* v) {
  file.GetFieldAsInteger(fields.account, &v->account);
  for (size_t i = 0; i < fields.amounts.size(); i++) {
    double& value = v->*kAmountFields[i].value;
    const FieldDef* decimal = fields.decimals[i];
    // Read straight from the words while the error state is clear, which
    // GetFieldAsReal's read of them leaves it.
    if (decimal == nullptr || file.ErrorCode() != 0 ||
        !DecimalValue(file.Buffer(), *decimal, &value)) {
      file.GetFieldAsReal(fields.amounts[i], &value);
    }
  }
}

}  // namespace pv
