// Fuzz target: a text read into Kamenický from UTF-8 (also behind a
// byte-order mark) and from Windows-1250. What is read must be written
// back in the same encoding and read again as the same bytes; a fault is
// described.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/common/text_encoding.h"

namespace {

void RoundTrip(pv::TextEncoding encoding, std::string_view text) {
  const pv::KamenickyDecoder decoder(encoding);
  std::string kam;
  pv::DecodeFault fault;
  if (!decoder.Decode(text, &kam, &fault)) {
    pv::DecodeFaultText(fault, encoding);
    return;
  }
  const pv::KamenickyEncoder encoder(encoding);
  std::string written;
  size_t bad = 0;
  if (!encoder.Append(kam, &written, &bad)) std::abort();
  std::string again;
  if (!decoder.Decode(written, &again, &fault) || again != kam) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RoundTrip(pv::TextEncoding::kUtf8, text);
  RoundTrip(pv::TextEncoding::kUtf8, std::string(pv::kUtf8Bom) + std::string(text));
  RoundTrip(pv::TextEncoding::kCp1250, text);
  return 0;
}
