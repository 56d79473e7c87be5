/*
 * Prints a description of one data file: its format, sizes, counts and creation time, then the
 * index beside it, then a table of its fields. InfoCommand reads the arguments and hands them to
 * RunInfo, which opens the file and passes one Output through the describing functions in the
 * order of the printed sections. An index that is missing or can't be read is reported as a line
 * of the listing and does not end the run. Errors of the engine are gathered in one ErrorCapture,
 * used for the data file and again for the index.
 */
#include "tools/cmd/info.h"

#include <algorithm>
#include <string>
#include <vector>

#include "index/index_file.h"
#include "recfile/layout.h"
#include "support/paths.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"

namespace pv {

namespace {

// Lines of "name: value" with the values in one column.
void Line(Output& out, std::string_view name, const std::string& value) {
  // Padded by display width, not bytes, since the Czech names hold letters of several bytes.
  // "Délka věty:" is 11 columns wide and gets 9 blanks; a name that fills 20 columns with its
  // colon would get none.
  std::string line(name);
  line += ":";
  for (size_t w = DisplayWidth(line); w < 20; w++) line += ' ';
  out << line << value << "\n";
}

// Pads to `width` columns, on the left if `right` is set. The widths are unsigned, so they are
// compared before subtracting; a text that is too wide comes back whole.
std::string Cell(const std::string& text, size_t width, bool right = false) {
  std::string pad(width > DisplayWidth(text) ? width - DisplayWidth(text) : 0, ' ');
  return right ? pad + text : text + pad;
}

// The index file beside the data file: dir + name + ".X__".
std::string IndexPathOf(const std::string& data_path) {
  // The name is cut at its first dot, and dots in directories don't count: "DATA/A.B.RDA" gives
  // "DATA/A.X__". A name without a dot just gets the extension added.
  const size_t slash = data_path.find_last_of("/\\");
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = data_path.find('.', name);
  return (dot == std::string::npos ? data_path : data_path.substr(0, dot)) + ".X__";
}

std::string KeyIdent(const KeyPart& part) {
  // Takes the whole fixed-size field, then drops the blanks and zero bytes at its end, before the
  // text is converted to UTF-8.
  std::string id(reinterpret_cast<const char*>(part.ident), sizeof(part.ident));
  while (!id.empty() && (id.back() == ' ' || id.back() == '\0')) id.pop_back();
  return KamToUtf8(id);
}

void DescribeIndex(Output& out, const DataFile& data, ErrorCapture* capture) {
  const std::string index_path = IndexPathOf(data.path);
  // The length of the path is tested before it is turned into a PStr; a path that doesn't fit
  // counts as no index.
  if (!PathFits(index_path).ok() || !FileExists(GetEnv(), PStr(index_path))) {
    Line(out, "Index", "není");
    return;
  }
  if (!data.file->IsNewFormat()) {
    Line(out, "Index", index_path + " (prostý soubor jej použít nemůže)");
    return;
  }
  // The keys are read through the path that selects key 1; the index falls
  // back to what it has.
  std::string select = index_path.substr(0, index_path.size() - 2) + "01";
  // For an index "OBRATY.X__" the path opened is "OBRATY.X01". A failure is found in `capture`,
  // not in the returned pointer, so it must be looked at before the index is used.
  std::unique_ptr<IndexFile> index = OpenIndex(PStr(select), ToolOptions(capture));
  if (capture->Has()) {
    Line(out, "Index", index_path + " nelze číst: " + capture->Take({index_path, select}));
    return;
  }
  if (index->keys().empty()) {
    Line(out, "Index", index_path + " (klíče nelze přečíst)");
    return;
  }
  Line(out, "Index",
       index_path + ", " +
           CountOf(static_cast<int64_t>(index->keys().size()), "klíč", "klíče", "klíčů"));
  for (const KeyDescriptor& key : index->keys()) {
    std::string parts;
    for (const KeyPart& p : key.parts) {
      if (!parts.empty()) parts += " + ";
      parts += KeyIdent(p);
      if (p.data.type == 0) parts += " (bez umístění)";
    }
    Line(out, "  klíč " + std::to_string(key.key_number), parts);
  }
}

void DescribeFields(Output& out, const RecordFile& file) {
  // Must stay a reference: the notes below compare the addresses of fields with what TextFields
  // and FindField return, and the elements of a copy would match none of them.
  const std::vector<FieldDef>& fields = file.Fields();
  const std::vector<const FieldDef*> shown = TextFields(file);
  out << "\nPoložky (" << std::to_string(fields.size()) << "):\n";
  const std::vector<std::string> head = {"#",    "Identifikátor", "Typ",   "Slovo", "Pozice",
                                         "Des.", "Délka",         "Šířka", "Pozn."};
  std::vector<std::vector<std::string>> rows;
  for (size_t i = 0; i < fields.size(); i++) {
    const FieldDef& f = fields[i];
    std::string note;
    bool has_text = false;
    for (const FieldDef* s : shown) has_text |= s == &f;
    // The first case that fits gives the note, so a hidden field whose name leads to another field
    // is noted as covered, not as hidden.
    if (file.FindField(f.ident) != &f) {
      note = "zakryta dřívější položkou téhož jména";
    } else if (f.type == ftHidden) {
      note = "skrytá";
    } else if (!has_text && TypeName(f.type) != "bez úložné formy") {
      // Reached by elimination: the field is neither covered nor hidden, its type has a text form,
      // and yet TextFields left it out. The test relies on the exact wording of TypeName, so the
      // two must change together.
      note = "leží mimo větu";
    }
    // The cells follow the order of `head`, one for each heading; the width loop below reads that
    // many from every row.
    rows.push_back({std::to_string(i + 1), KamToUtf8(f.ident.view()),
                    std::to_string(f.type) + " " + TypeName(f.type), std::to_string(f.word_index),
                    std::to_string(f.Place()), std::to_string(f.Decimals()),
                    std::to_string(f.length), std::to_string(f.width), note});
  }
  std::vector<size_t> width(head.size());
  for (size_t c = 0; c < head.size(); c++) {
    width[c] = DisplayWidth(head[c]);
    for (const auto& r : rows) width[c] = std::max(width[c], DisplayWidth(r[c]));
  }
  auto print = [&](const std::vector<std::string>& r) {
    std::string line = " ";
    for (size_t c = 0; c < r.size(); c++) {
      // The row number and the columns from "Slovo" to "Šířka" are numbers and stand to the right.
      // The last column isn't padded, and blanks left by an empty note are cut off.
      const bool right = c == 0 || (c >= 3 && c <= 7);
      line += " " + (c + 1 == r.size() ? r[c] : Cell(r[c], width[c], right));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
  };
  print(head);
  for (size_t i = 0; i < fields.size(); i++) {
    print(rows[i]);
    // A field without a list of values has a null pointer here; a list without entries still gets
    // its line, with "žádné".
    const ValueList* list = fields[i].value_list.get();
    if (list == nullptr) continue;
    std::string values;
    for (const ValueEntry& e : list->entries) {
      if (!values.empty()) values += "; ";
      std::string text = KamToUtf8(e.Text());
      while (!text.empty() && text.back() == ' ') text.pop_back();
      values += std::to_string(e.code) + " = " + text;
    }
    out << "      hodnoty (šířka " << std::to_string(list->width)
        << "): " << (values.empty() ? std::string("žádné") : values) << "\n";
  }
}

}  // namespace

const char kInfoUsage[] =
    "Použití: rda info SOUBOR [--def DEFINICE.RDF]\n"
    "\n"
    "Vypíše formát souboru (prostý nebo NEW), délku věty ve slovech a bajtech,\n"
    "počet vět, počet přidaných vět, kontrolní součet, čas vytvoření souboru NEW,\n"
    "zda má adresář vět, index .X__ vedle souboru s jeho klíči a tabulku položek\n"
    "(identifikátor, typ, slovo, pozice, desetinná místa, délka, šířka a seznamy\n"
    "hodnot).\n"
    "\n"
    "  --def DEFINICE.RDF  definice prostého souboru (jinak SOUBOR s příponou .RDF)\n"
    "\n"
    "Příklad:\n"
    "  rda info DATA/OBRATY.RDA --def DEF/OBRATY.RDF\n";

Status InfoCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {{"--def", true}};
  // Read insists on exactly one positional argument, so positional()[0] below exists once it has
  // succeeded.
  if (Status s = call.Read(kOptions, 1, "rda info čeká právě jeden datový soubor"); !s.ok())
    return s;
  return RunInfo({call.positional()[0], call.Value("--def")});
}

Status RunInfo(const InfoOptions& options) {
  // Declared before `data`, so that it outlives the file opened with a pointer to it.
  ErrorCapture capture;
  DataFile data;
  if (Status s = OpenDataFile(options.path, options.definition, &capture, &data); !s.ok()) {
    return s;
  }
  const RecordFile& f = *data.file;
  Output out;
  Line(out, "Soubor", options.path);
  if (f.IsNewFormat()) {
    Line(out, "Formát", "NEW (definice v hlavičce souboru)");
  } else {
    Line(out, "Formát", "prostý (definice " + data.definition + ")");
  }
  // RecordLength counts bytes and a word is two of them: 12 bytes are shown as 6 words.
  Line(out, "Délka věty",
       CountOf(f.RecordLength() / 2, "slovo", "slova", "slov") + ", " +
           CountOf(f.RecordLength(), "bajt", "bajty", "bajtů"));
  Line(out, "Počet vět", std::to_string(f.RecordCount()));
  Line(out, "Přidáno vět", std::to_string(f.AppendCount()));
  Line(out, "Kontrolní součet", std::to_string(f.CheckTotal()));
  // Without a header there is no line for the creation time; a header whose stamp gives no text is
  // shown as "neuveden".
  if (const uint8_t* h = f.Header()) {
    const std::string created = StampText(DecodeLong(h + kHeaderCreated));
    Line(out, "Vytvořen", created.empty() ? std::string("neuveden") : created);
  }
  Line(out, "Adresář vět", f.HasDirectory() ? "ano" : "ne");
  DescribeIndex(out, data, &capture);
  DescribeFields(out, f);
  // Closed only now, since `f` refers to this file and the sections above read from it. Output
  // that can't be written turns the whole run into an error.
  data.file->Close();
  return out.Flush() ? Status() : OutputRefused();
}

}  // namespace pv
