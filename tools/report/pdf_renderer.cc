#include "tools/report/pdf_renderer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/platform.h"
#include "tools/common/rda_console.h"
#include "tools/common/rda_text.h"
#include "tools/report/print_rules.h"
#include "tools/report/report_output.h"

#ifdef PV_HAVE_PDF
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#endif

// fontconfig, loading its configuration once a process, leaves a few
// hundred bytes of it unreachable, whatever its caller frees; the leak
// checker of the sanitizer builds is told so, quietly.
#if defined(__SANITIZE_ADDRESS__)
#define PV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_LEAK_CHECKED 1
#endif
#endif
#ifdef PV_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace pv {

namespace {

class StringSink : public PdfSink {
 public:
  explicit StringSink(std::string* bytes) : bytes_(bytes) {}
  bool Write(std::string_view bytes) override {
    bytes_->append(bytes);
    return true;
  }

 private:
  std::string* bytes_;
};

class FileSink : public PdfSink {
 public:
  explicit FileSink(ReportFileWriter* file) : file_(file) {}
  bool Write(std::string_view bytes) override { return file_->Append(bytes); }

 private:
  ReportFileWriter* file_;
};

class StdoutSink : public PdfSink {
 public:
  bool Write(std::string_view bytes) override { return GetEnv()->WriteStdout(bytes); }
};

}  // namespace

bool RenderPdfBytes(const ReportDocument& doc, std::string* bytes, std::string* error) {
  bytes->clear();
  StringSink sink(bytes);
  return RenderPdf(doc, &sink, error);
}

bool WritePdfReport(const std::string& path, const ReportDocument& doc) {
  std::string error;
  if (path.empty()) {
    StdoutSink sink;
    if (RenderPdf(doc, &sink, &error)) return true;
    PrintError(error == "PDF nelze zapsat" ? "výstup nelze zapsat" : error);
    return false;
  }
  ReportFileWriter file;
  if (!file.Start(path, &error)) {
    PrintError(error);
    return false;
  }
  FileSink sink(&file);
  // A failed write is told by Finish, with the file's name and the reason.
  if (!RenderPdf(doc, &sink, &error) && error != "PDF nelze zapsat") {
    PrintError(path + ": " + error);
    return false;
  }
  if (file.Finish(&error)) return true;
  PrintError(error);
  return false;
}

#ifndef PV_HAVE_PDF

const char kPdfUnsupported[] =
    "tento rda je sestaven bez formátu pdf (při sestavení chyběly knihovny cairo a pango, "
    "v Debianu balíčky libcairo2-dev a libpango1.0-dev)";
bool PdfSupported() { return false; }
bool RenderPdf(const ReportDocument&, PdfSink*, std::string* error) {
  *error = kPdfUnsupported;
  return false;
}

#else

const char kPdfUnsupported[] = "";
bool PdfSupported() { return true; }

namespace {

using print::Orientation;
using print::TypeSize;

constexpr double kPt = print::kPtPerMm;  // points in a millimetre
constexpr double kPx = print::kPtPerPx;  // points in a CSS pixel

// A kind of text: its size, weight, slant and figures.
struct Style {
  TypeSize type;
  bool bold = false;
  bool italic = false;
  bool figures = false;  // tabular figures (an amount)
  bool operator==(const Style& o) const {
    return type.size_pt == o.type.size_pt && bold == o.bold && italic == o.italic &&
           figures == o.figures;
  }
};

// The fonts and the layouts of texts in them, one layout per style, its
// text and width set anew for each text.
class Typesetter {
 public:
  Typesetter() {
    map_ = pango_cairo_font_map_new();
    context_ = pango_font_map_create_context(map_);
    // Points as the units of the page, outlines without hinting: the
    // positions are those of the font, as in any other PDF reader.
    pango_cairo_context_set_resolution(context_, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context_, FALSE);
  }
  ~Typesetter() {
    for (Entry& e : layouts_) g_object_unref(e.layout);
    g_object_unref(context_);
    g_object_unref(map_);
  }
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  // False when fontconfig gives another family for the print rules' one.
  bool HasFamily() {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, print::kFontFamily);
    pango_font_description_set_size(d, 10 * PANGO_SCALE);
    PangoFont* font = pango_font_map_load_font(map_, context_, d);
    pango_font_description_free(d);
    if (font == nullptr) return false;
    PangoFontDescription* got = pango_font_describe(font);
    const char* family = pango_font_description_get_family(got);
    const bool same = family != nullptr && g_ascii_strcasecmp(family, print::kFontFamily) == 0;
    pango_font_description_free(got);
    g_object_unref(font);
    return same;
  }

  // The layout of the text in the style, wrapped at width_pt (0: one
  // line).
  PangoLayout* Set(const Style& style, std::string_view text, double width_pt) {
    PangoLayout* l = LayoutOf(style);
    pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
    pango_layout_set_width(l, width_pt > 0 ? static_cast<int>(width_pt * PANGO_SCALE) : -1);
    return l;
  }

  // The lines the text takes in the style at the width.
  int Lines(const Style& style, std::string_view text, double width_pt) {
    if (text.empty()) return 1;
    return std::max(1, pango_layout_get_line_count(Set(style, text, width_pt)));
  }

  // Ascent and descent of the style's font, in points.
  void Metrics(const Style& style, double* ascent, double* descent) {
    for (const Entry& e : layouts_) {
      if (e.style == style) {
        *ascent = e.ascent;
        *descent = e.descent;
        return;
      }
    }
    LayoutOf(style);
    Metrics(style, ascent, descent);
  }

 private:
  struct Entry {
    Style style;
    PangoLayout* layout;
    double ascent, descent;
  };

  PangoLayout* LayoutOf(const Style& style) {
    for (const Entry& e : layouts_) {
      if (e.style == style) return e.layout;
    }
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, print::kFontFamily);
    pango_font_description_set_size(d, static_cast<int>(style.type.size_pt * PANGO_SCALE));
    pango_font_description_set_weight(d, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    PangoLayout* l = pango_layout_new(context_);
    pango_layout_set_font_description(l, d);
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    if (style.figures) {
      PangoAttrList* attrs = pango_attr_list_new();
      pango_attr_list_insert(attrs, pango_attr_font_features_new("tnum"));
      pango_layout_set_attributes(l, attrs);
      pango_attr_list_unref(attrs);
    }
    PangoFontMetrics* m = pango_context_get_metrics(context_, d, nullptr);
    const double ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    const double descent = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
    layouts_.push_back({style, l, ascent, descent});
    return l;
  }

  PangoFontMap* map_;
  PangoContext* context_;
  std::vector<Entry> layouts_;
};

// The sink as cairo writes into it; once it refused bytes, nothing more
// goes there.
struct SinkWriter {
  PdfSink* sink;
  bool failed = false;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* w = static_cast<SinkWriter*>(closure);
  if (!w->failed) {
    w->failed = !w->sink->Write(std::string_view(reinterpret_cast<const char*>(data), length));
  }
  return w->failed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// The character of a text that no installed font has, as "U+1F600 „…“".
std::string MissingCharacter(Typesetter* type, const Style& style, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    uint32_t code = 0;
    if (!DecodeUtf8(text, &i, &code)) continue;
    PangoLayout* l = type->Set(style, text.substr(start, i - start), 0);
    if (pango_layout_get_unknown_glyphs_count(l) > 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "U+%04X", code);
      return std::string(buf) + " „" + std::string(text.substr(start, i - start)) + "“";
    }
  }
  return "?";
}

// Lays the report out on sheets and, when drawing, draws them. Run once
// without a surface to count the sheets and once with it; both runs take
// the same steps.
class Sheets {
 public:
  Sheets(const ReportDocument& doc, const std::vector<print::TablePlan>& plans, Typesetter* type,
         cairo_surface_t* surface, int pages)
      : doc_(doc), plans_(plans), type_(type), surface_(surface), pages_(pages) {
    margins_ = print::MarginTextsOf(doc);
    flow_ = FlowTables(doc, &checks_);
  }
  ~Sheets() {
    if (cr_ != nullptr) cairo_destroy(cr_);
  }

  // Lays out (and draws) the whole report; the number of sheets.
  int Run();
  // Empty, or why the PDF cannot be made.
  const std::string& error() const { return error_; }

 private:
  bool drawing() const { return surface_ != nullptr; }
  double Top() const { return print::kMarginTopMm * kPt; }
  double Bottom() const { return (print::SheetHeightMm(orientation_) - print::kMarginBottomMm) * kPt; }
  double Left() const { return print::kMarginSideMm * kPt; }
  double Right() const { return (print::SheetWidthMm(orientation_) - print::kMarginSideMm) * kPt; }

  void NewSheet(Orientation o);
  // Draws a line of text whose line box (line_px high) begins at y; x is
  // its left edge, or its right edge when right is set.
  void Text(const Style& style, std::string_view text, double x, double y, bool right);
  // Draws the lines [from, to) of a text, the first line box at y: wrapped
  // at width_pt from x; with width_pt 0 one line from x, with -1 one line
  // ending at x.
  void Lines(const Style& style, std::string_view text, double x, double y, double width_pt,
             int from, int to);
  void Rule(double x, double y, double width, double thickness, double grey);

  // The table's parts: heading, column headings, a row, the empty note.
  Style CellStyle(const print::TablePlan& plan, bool bold, bool figures) const {
    return Style{plan.type, bold, false, figures};
  }
  double HeadingHeight(const ReportTable& t);
  double HeadHeight(const ReportTable& t, const print::TablePlan& plan);
  int RowLines(const ReportTable& t, const print::TablePlan& plan, const print::PrintRow& r);
  double RowHeight(const print::TablePlan& plan, const print::PrintRow& r, int lines) const;
  void DrawHead(const ReportTable& t, const print::TablePlan& plan);
  void DrawRow(const ReportTable& t, const print::TablePlan& plan, const print::PrintRow& r,
               int lines);
  void Table(size_t i);
  void TableBody(const ReportTable& t, const print::TablePlan& plan);
  // A block of lines of text (a statement's head, the signatures), kept
  // together on a sheet.
  void Block(const std::vector<std::pair<std::string, print::TypeSize>>& lines, bool bold_first);

  const ReportDocument& doc_;
  const std::vector<print::TablePlan>& plans_;
  ReportTable checks_;
  std::vector<FlowTable> flow_;
  Typesetter* type_;
  cairo_surface_t* surface_;
  cairo_t* cr_ = nullptr;
  print::MarginTexts margins_;
  int pages_;  // the count when drawing
  int page_ = 0;
  Orientation orientation_ = Orientation::kPortrait;
  double y_ = 0;
  std::string text_;  // scratch: a cell's printed text
  std::string error_;
};

void Sheets::NewSheet(Orientation o) {
  orientation_ = o;
  page_++;
  y_ = Top();
  if (!drawing()) return;
  if (cr_ != nullptr) {
    cairo_show_page(cr_);
  }
  cairo_pdf_surface_set_size(surface_, print::SheetWidthMm(o) * kPt, print::SheetHeightMm(o) * kPt);
  if (cr_ == nullptr) cr_ = cairo_create(surface_);
  // The running header and the footer, each line centred in its margin.
  const Style margin{print::kMarginType};
  const double line = print::kMarginType.line_px * kPx;
  const double head = (print::kMarginTopMm * kPt - line) / 2;
  const double foot = Bottom() + (print::kMarginBottomMm * kPt - line) / 2;
  Text(margin, margins_.top_left, Left(), head, false);
  if (!margins_.top_center.empty()) {
    int w = 0, h = 0;
    pango_layout_get_size(type_->Set(margin, margins_.top_center, 0), &w, &h);
    Text(margin, margins_.top_center, (Left() + Right() - w / double(PANGO_SCALE)) / 2, head,
         false);
  }
  Text(margin, margins_.top_right, Right(), head, true);
  Text(margin, margins_.bottom_left, Left(), foot, false);
  Text(margin, print::PageNumberText(page_, pages_), Right(), foot, true);
}

void Sheets::Text(const Style& style, std::string_view text, double x, double y, bool right) {
  Lines(style, text, x, y, right ? -1 : 0, 0, 1);
}

void Sheets::Lines(const Style& style, std::string_view text, double x, double y,
                   double width_pt, int from, int to) {
  if (!drawing() || text.empty()) return;
  PangoLayout* l = type_->Set(style, text, width_pt);
  if (pango_layout_get_unknown_glyphs_count(l) > 0 && error_.empty()) {
    error_ = "znak " + MissingCharacter(type_, style, text) + " v textu „" + std::string(text) +
             "“ nemá žádné nainstalované písmo";
    return;
  }
  double ascent, descent;
  type_->Metrics(style, &ascent, &descent);
  // The baseline sits in the line as CSS puts it: the leading shared
  // above and below the font's height.
  const double baseline = (style.type.line_px * kPx - ascent - descent) / 2 + ascent;
  PangoLayoutIter* it = pango_layout_get_iter(l);
  int n = 0;
  do {
    if (n >= from && n < to) {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
      PangoRectangle ink, logical;
      pango_layout_line_get_extents(line, &ink, &logical);
      double at = x;
      if (width_pt < 0) at = x - logical.width / double(PANGO_SCALE);  // right-aligned
      cairo_move_to(cr_, at, y + (n - from) * style.type.line_px * kPx + baseline);
      pango_cairo_show_layout_line(cr_, line);
    }
    n++;
  } while (n < to && pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
}

void Sheets::Rule(double x, double y, double width, double thickness, double grey) {
  if (!drawing()) return;
  cairo_set_source_rgb(cr_, grey, grey, grey);
  cairo_rectangle(cr_, x, y, width, thickness);
  cairo_fill(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

int Sheets::Run() {
  NewSheet(plans_.empty() ? Orientation::kPortrait : plans_[0].orientation);
  if (!doc_.title.empty()) {
    const Style title{print::kTitleType, true};
    text_ = print::PrintedText(doc_.title);
    const double width = Right() - Left();
    const int lines = type_->Lines(title, text_, width);
    Lines(title, text_, Left(), y_, width, 0, lines);
    y_ += lines * print::kTitleType.line_px * kPx + print::kTitleAfterPx * kPx;
  }
  for (size_t i = 0; i < flow_.size() && error_.empty(); i++) Table(i);
  if (drawing() && cr_ != nullptr) cairo_show_page(cr_);
  return page_;
}

double Sheets::HeadingHeight(const ReportTable& t) {
  const Style heading{print::kHeadingType, true};
  text_ = print::PrintedText(t.heading);
  return type_->Lines(heading, text_, Right() - Left()) * print::kHeadingType.line_px * kPx +
         print::kHeadingAfterPx * kPx;
}

double Sheets::HeadHeight(const ReportTable& t, const print::TablePlan& plan) {
  int lines = 1;
  const Style bold = CellStyle(plan, true, false);
  for (size_t c = 0; c < t.columns.size(); c++) {
    if (t.columns[c].number) continue;
    text_ = print::PrintedText(t.columns[c].heading);
    lines = std::max(lines, type_->Lines(bold, text_, plan.widths_mm[c] * kPt - 2 * print::kCellPadHPx * kPx));
  }
  return 2 * print::kCellPadVPx * kPx + lines * plan.type.line_px * kPx +
         print::kStrongRulePx * kPx;
}

int Sheets::RowLines(const ReportTable& t, const print::TablePlan& plan,
                     const print::PrintRow& r) {
  int lines = 1;
  const Style style = CellStyle(plan, r.total, false);
  for (size_t c = 0; c < t.columns.size() && c < r.cells.size(); c++) {
    if (t.columns[c].number || r.cells[c].empty()) continue;
    text_ = print::PrintedText(r.cells[c]);
    lines = std::max(lines, type_->Lines(style, text_, plan.widths_mm[c] * kPt - 2 * print::kCellPadHPx * kPx));
  }
  return lines;
}

double Sheets::RowHeight(const print::TablePlan& plan, const print::PrintRow& r,
                         int lines) const {
  return (r.total ? print::kStrongRulePx * kPx : 0) + 2 * print::kCellPadVPx * kPx +
         lines * plan.type.line_px * kPx + print::kRulePx * kPx;
}

void Sheets::DrawHead(const ReportTable& t, const print::TablePlan& plan) {
  const double height = HeadHeight(t, plan);
  if (drawing()) {
    const Style bold = CellStyle(plan, true, false);
    double x = Left();
    for (size_t c = 0; c < t.columns.size(); c++) {
      const double w = plan.widths_mm[c] * kPt, pad = print::kCellPadHPx * kPx;
      text_ = print::PrintedText(t.columns[c].heading);
      const double top = y_ + print::kCellPadVPx * kPx;
      if (t.columns[c].number) {
        Lines(bold, text_, x + w - pad, top, -1, 0, 1);
      } else {
        Lines(bold, text_, x + pad, top, w - 2 * pad, 0, 1 << 20);
      }
      x += w;
    }
    double width = 0;
    for (double w : plan.widths_mm) width += w * kPt;
    Rule(Left(), y_ + height - print::kStrongRulePx * kPx, width, print::kStrongRulePx * kPx, 0);
  }
  y_ += height;
}

void Sheets::DrawRow(const ReportTable& t, const print::TablePlan& plan, const print::PrintRow& r,
                     int lines) {
  const double line = plan.type.line_px * kPx;
  const double pad_v = print::kCellPadVPx * kPx, pad_h = print::kCellPadHPx * kPx;
  double width = 0;
  for (double w : plan.widths_mm) width += w * kPt;
  if (r.total) {
    // A strong rule above a row of totals.
    Rule(Left(), y_, width, print::kStrongRulePx * kPx, 0);
    y_ += print::kStrongRulePx * kPx;
  }
  // The row's lines [from, to) on this sheet: all of them, unless the row
  // is taller than a sheet and goes on line by line.
  int from = 0;
  while (from < lines) {
    double room = Bottom() - y_ - 2 * pad_v - print::kRulePx * kPx;
    int to = lines;
    if ((to - from) * line > room) {
      to = from + std::max(1, static_cast<int>(room / line));
    }
    const double top = y_ + pad_v;
    if (drawing()) {
      const Style text = CellStyle(plan, r.total, false);
      const Style figures = CellStyle(plan, r.total, true);
      double x = Left();
      for (size_t c = 0; c < t.columns.size(); c++) {
        const double w = plan.widths_mm[c] * kPt;
        if (c < r.cells.size() && !r.cells[c].empty()) {
          text_ = print::PrintedText(r.cells[c]);
          if (t.columns[c].number) {
            if (from == 0) Lines(figures, text_, x + w - pad_h, top, -1, 0, 1);
          } else {
            Lines(text, text_, x + pad_h, top, w - 2 * pad_h, from, to);
          }
        }
        x += w;
      }
    }
    y_ = top + (to - from) * line + pad_v;
    Rule(Left(), y_, width, print::kRulePx * kPx, print::kRuleGrey);
    y_ += print::kRulePx * kPx;
    from = to;
    if (from < lines) {
      NewSheet(orientation_);
      DrawHead(t, plan);
    }
  }
}

void Sheets::Block(const std::vector<std::pair<std::string, print::TypeSize>>& lines,
                   bool bold_first) {
  double height = 0;
  for (const auto& [text, type] : lines) height += type.line_px * kPx;
  if (y_ > Top() && y_ + height > Bottom()) NewSheet(orientation_);
  for (size_t n = 0; n < lines.size(); n++) {
    const Style style{lines[n].second, bold_first && n == 0};
    text_ = print::PrintedText(lines[n].first);
    Lines(style, text_, Left(), y_, Right() - Left(), 0, 1);
    y_ += lines[n].second.line_px * kPx;
  }
  y_ += print::kHeadingAfterPx * kPx;
}

void Sheets::Table(size_t i) {
  const FlowTable& flow = flow_[i];
  const ReportTable& t = *flow.table;
  const print::TablePlan& plan = plans_[i];
  if (plan.starts_sheet) {
    NewSheet(plan.orientation);
  } else if (i > 0) {
    y_ += print::kTableAfterPx * kPx;
  }
  if (flow.opens_section) {
    // The statement's head: its title, then its period and units.
    const ReportSection& s = *flow.section;
    std::vector<std::pair<std::string, print::TypeSize>> head;
    if (!s.title.empty()) head.push_back({s.title, print::kTitleType});
    std::string period = s.period;
    if (!s.units.empty()) period += (period.empty() ? "v " : ", v ") + s.units;
    if (!period.empty()) head.push_back({period, print::kHeadingType});
    Block(head, !s.title.empty());
  }
  TableBody(t, plan);
  if (flow.closes_section && flow.section->signed_here && doc_.signatures.given) {
    const ReportSignatures& g = doc_.signatures;
    const std::string blank = "______________________";
    y_ += print::kTableAfterPx * kPx;
    Block({{"Sestavil(a): " + (g.prepared_by.empty() ? blank : g.prepared_by) + "    podpis: " +
                blank,
            print::kTableType[0]},
           {"Schválil(a): " + (g.approved_by.empty() ? blank : g.approved_by) + "    podpis: " +
                blank,
            print::kTableType[0]},
           {"Dne: " + (g.date.empty() ? blank : g.date), print::kTableType[0]}},
          false);
  }
}

void Sheets::TableBody(const ReportTable& t, const print::TablePlan& plan) {
  // The heading goes with the column headings and the first row (or the
  // note of an empty table) to a new sheet when they do not fit below.
  const double heading = HeadingHeight(t);
  double first = 2 * print::kCellPadVPx * kPx + print::kTableType[0].line_px * kPx;
  const print::PrintRow row0 = t.row_count() > 0 ? print::RowOf(doc_, t, 0) : print::PrintRow();
  if (t.row_count() > 0) {
    first = HeadHeight(t, plan) + RowHeight(plan, row0, RowLines(t, plan, row0));
  }
  if (y_ > Top() && y_ + heading + first > Bottom()) NewSheet(plan.orientation);
  const Style heading_style{print::kHeadingType, true};
  text_ = print::PrintedText(t.heading);
  Lines(heading_style, text_, Left(), y_, Right() - Left(), 0, 1 << 20);
  y_ += heading;
  if (t.row_count() == 0) {
    const Style note{print::kTableType[0], false, true};
    text_ = print::PrintedText(t.empty);
    const double width = Right() - Left();
    const int lines = type_->Lines(note, text_, width);
    Lines(note, text_, Left(), y_ + print::kCellPadVPx * kPx, width, 0, lines);
    y_ += 2 * print::kCellPadVPx * kPx + lines * print::kTableType[0].line_px * kPx;
    return;
  }
  DrawHead(t, plan);
  for (size_t n = 0; n < t.row_count(); n++) {
    if (!error_.empty()) return;
    const print::PrintRow r = print::RowOf(doc_, t, n);
    const int lines = RowLines(t, plan, r);
    const double height = RowHeight(plan, r, lines);
    const double sheet = Bottom() - Top() - HeadHeight(t, plan);
    // A row that does not fit below goes to the next sheet, unless it is
    // taller than a whole one.
    if (y_ + height > Bottom() && height <= sheet) {
      NewSheet(orientation_);
      DrawHead(t, plan);
    }
    DrawRow(t, plan, r, lines);
  }
}

}  // namespace

bool RenderPdf(const ReportDocument& doc, PdfSink* sink, std::string* error) {
  Typesetter type;
  if (!type.HasFamily()) {
    *error = std::string("písmo ") + print::kFontFamily + " není nainstalováno (v Debianu balíček " +
             print::kFontPackage + ")";
    return false;
  }
  const std::vector<print::TablePlan> plans = print::PlanTables(doc);
  int pages = 0;
  {
    Sheets count(doc, plans, &type, nullptr, 0);
    pages = count.Run();
  }
  const Orientation first = plans.empty() ? Orientation::kPortrait : plans[0].orientation;
  SinkWriter writer{sink};
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(WriteToSink, &writer, print::SheetWidthMm(first) * kPt,
                                          print::SheetHeightMm(first) * kPt);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                 print::PrintedText(doc.title).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "rda");
  std::string drawn_error;
  {
    Sheets draw(doc, plans, &type, surface, pages);
    draw.Run();
    drawn_error = draw.error();
  }
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (!drawn_error.empty()) {
    *error = drawn_error;
    return false;
  }
  if (writer.failed || status != CAIRO_STATUS_SUCCESS) {
    *error = writer.failed || status == CAIRO_STATUS_WRITE_ERROR
                 ? "PDF nelze zapsat"
                 : std::string("PDF nelze vytvořit: ") + cairo_status_to_string(status);
    return false;
  }
  return true;
}

#endif  // PV_HAVE_PDF

}  // namespace pv
