#include "pv120/turnover_record.h"

namespace pv {

TurnoverFields::TurnoverFields(RecordFile* file) : account(file->ResolveField("MD")) {
  for (size_t i = 0; i < amounts.size(); i++)
    amounts[i] = file->ResolveField(kAmountFields[i].ident);
}

void ReadTurnover(RecordFile& file, const TurnoverFields& fields, TurnoverValues* v) {
  file.GetFieldAsInteger(fields.account, &v->account);
  for (size_t i = 0; i < fields.amounts.size(); i++) {
    file.GetFieldAsReal(fields.amounts[i], &(v->*kAmountFields[i].value));
  }
}

}  // namespace pv
