#include "tools/report/pdf_renderer.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "support/platform.h"
#include "tools/common/output_file.h"
#include "tools/common/rda_console.h"
#include "tools/common/rda_text.h"
#include "tools/report/print_rules.h"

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

// What RenderPdf says when its sink refused bytes.
constexpr char kSinkRefused[] = "PDF nelze zapsat";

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

Status RenderPdfBytes(const ReportDocument& doc, std::string* bytes) {
  bytes->clear();
  StringSink sink(bytes);
  return RenderPdf(doc, &sink);
}

Status WritePdfReport(const std::string& path, const ReportDocument& doc) {
  if (path.empty()) {
    StdoutSink sink;
    const Status s = RenderPdf(doc, &sink);
    return s.message() == kSinkRefused ? OutputRefused() : s;
  }
  ReportFileWriter file;
  if (Status s = file.Start(path); !s.ok()) return s;
  FileSink sink(&file);
  // A failed write is told by Finish, with the file's name and the reason.
  if (Status s = RenderPdf(doc, &sink); !s.ok() && s.message() != kSinkRefused) {
    return s.Prefixed(path);
  }
  return file.Finish();
}

#ifndef PV_HAVE_PDF

const char kPdfUnsupported[] =
    "tento rda je sestaven bez formátu pdf (při sestavení chyběly knihovny cairo a pango, "
    "v Debianu balíčky libcairo2-dev a libpango1.0-dev)";
bool PdfSupported() { return false; }
Status RenderPdf(const ReportDocument&, PdfSink*) { return Status::Error(kPdfUnsupported); }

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
  bool markup = false;   // the text is pango's markup (a bold name in a line)
  bool operator==(const Style& o) const {
    return type.size_pt == o.type.size_pt && bold == o.bold && italic == o.italic &&
           figures == o.figures && markup == o.markup;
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
    if (style.markup) {
      pango_layout_set_markup(l, text.data(), static_cast<int>(text.size()));
    } else {
      pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
    }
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

// Lays the report out on sheets and, when drawing, draws them, block by
// block as the page's print styles set them (print_rules.h). Run once
// without a surface to count the sheets and once with it; both runs take
// the same steps.
class Sheets {
 public:
  // `lines` keeps the lines of every row from the run that counts for the
  // run that draws: each table's, in the order they are met.
  Sheets(const ReportDocument& doc, const print::PrintPlan& plan, Typesetter* type,
         cairo_surface_t* surface, int pages, std::vector<std::vector<int> >* lines)
      : doc_(doc), plan_(plan), type_(type), surface_(surface), pages_(pages), lines_(*lines) {}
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
  double Bottom() const {
    return (print::SheetHeightMm(sheet_->orientation) - print::kMarginBottomMm) * kPt;
  }
  double Left() const { return print::kMarginSideMm * kPt; }
  double Right() const {
    return (print::SheetWidthMm(sheet_->orientation) - print::kMarginSideMm) * kPt;
  }
  double Width() const { return Right() - Left(); }

  void NewSheet(const print::SectionPlan* sheet);
  // Draws the lines [from, to) of a text, the first line box at y: wrapped
  // at width_pt from x; with width_pt 0 one line from x, with -1 one line
  // ending at x.
  void Lines(const Style& style, std::string_view text, double x, double y, double width_pt,
             int from, int to);
  // A paragraph of whole lines across the width: its height (drawn when
  // drawing).
  double Paragraph(const Style& style, std::string_view text, bool draw);
  void Rule(double x, double y, double width, double thickness, double grey);

  // A statement's head: its height, drawn when `draw`.
  double Head(const ReportSection& s, bool draw);
  // A table; `before` is the height of what must go with its start on the
  // sheet (a statement's head, not drawn yet; drawn by `head`).
  void Table(const ReportTable& t, const print::TablePlan& plan, double before,
             const std::function<void()>& head);
  double TableStart(const ReportTable& t, const print::TablePlan& plan);
  double HeadingHeight(const ReportTable& t);
  double HeadHeight(const ReportTable& t, const print::TablePlan& plan);
  int RowLines(const ReportTable& t, const print::TablePlan& plan, size_t r);
  int MeasureRow(const ReportTable& t, const print::TablePlan& plan, size_t r);
  double RowHeight(const print::TablePlan& plan, const ReportRow& row, int lines) const;
  void DrawHead(const ReportTable& t, const print::TablePlan& plan);
  void DrawRow(const ReportTable& t, const print::TablePlan& plan, size_t r, int lines);
  void Signatures();
  std::string CellText(const ReportTable& t, const ReportCell& c) const {
    return print::PrintedText(c.kind == CellKind::kText ? t.text(c) : doc_.CellText(t, c));
  }
  // The left padding of a cell's text, in points.
  double PadLeft(const ReportTable& t, const ReportRow& row, uint32_t column) const {
    return (t.columns[column].wraps ? print::TextIndentPx(row) : print::kCellPadHPx) * kPx;
  }

  const ReportDocument& doc_;
  const print::PrintPlan& plan_;
  Typesetter* type_;
  cairo_surface_t* surface_;
  cairo_t* cr_ = nullptr;
  int pages_;  // the count when drawing
  std::vector<std::vector<int> >& lines_;
  size_t table_ = 0;  // the number of tables begun, this one's included
  int page_ = 0;
  const print::SectionPlan* sheet_ = nullptr;  // the kind of the sheet now
  double y_ = 0;
  std::string text_;  // scratch: a cell's printed text
  std::string error_;
};

void Sheets::NewSheet(const print::SectionPlan* sheet) {
  sheet_ = sheet;
  page_++;
  y_ = Top();
  if (!drawing()) return;
  if (cr_ != nullptr) cairo_show_page(cr_);
  cairo_pdf_surface_set_size(surface_, print::SheetWidthMm(sheet->orientation) * kPt,
                             print::SheetHeightMm(sheet->orientation) * kPt);
  if (cr_ == nullptr) cr_ = cairo_create(surface_);
  // The running header and the footer, each line centred in its margin.
  const print::MarginTexts& m = sheet->margins;
  const Style margin{print::kMarginType};
  const double line = print::kMarginType.line_px * kPx;
  const double head = (print::kMarginTopMm * kPt - line) / 2;
  const double foot = Bottom() + (print::kMarginBottomMm * kPt - line) / 2;
  Lines(margin, m.top_left, Left(), head, 0, 0, 1);
  if (!m.top_center.empty()) {
    int w = 0, h = 0;
    pango_layout_get_size(type_->Set(margin, m.top_center, 0), &w, &h);
    Lines(margin, m.top_center, (Left() + Right() - w / double(PANGO_SCALE)) / 2, head, 0, 0, 1);
  }
  Lines(margin, m.top_right, Right(), head, -1, 0, 1);
  Lines(margin, m.bottom_left, Left(), foot, 0, 0, 1);
  Lines(margin, print::PageNumberText(page_, pages_), Right(), foot, -1, 0, 1);
}

void Sheets::Lines(const Style& style, std::string_view text, double x, double y, double width_pt,
                   int from, int to) {
  if (!drawing() || text.empty() || !error_.empty()) return;
  PangoLayout* l = type_->Set(style, text, width_pt);
  if (pango_layout_get_unknown_glyphs_count(l) > 0) {
    error_ = "znak " + MissingCharacter(type_, style, text) + " v textu „" + std::string(text) +
             "“ nemá žádné nainstalované písmo";
    return;
  }
  double ascent, descent;
  type_->Metrics(style, &ascent, &descent);
  // The baseline sits in the line as CSS puts it: the leading shared
  // above and below the font's height.
  const double line = style.type.line_px * kPx;
  const double baseline = (line - ascent - descent) / 2 + ascent;
  PangoLayoutIter* it = pango_layout_get_iter(l);
  int n = 0;
  do {
    if (n >= from && n < to) {
      PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(it);
      PangoRectangle ink, logical;
      pango_layout_line_get_extents(pl, &ink, &logical);
      const double at = width_pt < 0 ? x - logical.width / double(PANGO_SCALE) : x;
      cairo_move_to(cr_, at, y + (n - from) * line + baseline);
      pango_cairo_show_layout_line(cr_, pl);
    }
    n++;
  } while (n < to && pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
}

double Sheets::Paragraph(const Style& style, std::string_view text, bool draw) {
  const int lines = type_->Lines(style, text, Width());
  if (draw) Lines(style, text, Left(), y_, Width(), 0, lines);
  return lines * style.type.line_px * kPx;
}

void Sheets::Rule(double x, double y, double width, double thickness, double grey) {
  if (!drawing()) return;
  cairo_set_source_rgb(cr_, grey, grey, grey);
  cairo_rectangle(cr_, x, y, width, thickness);
  cairo_fill(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

int Sheets::Run() {
  NewSheet(!plan_.sections.empty() ? &plan_.sections[0] : &plan_.checks);
  if (!doc_.title.empty()) {
    text_ = print::PrintedText(doc_.title);
    y_ += Paragraph(Style{print::kTitleType, true}, text_, drawing()) + print::kTitleAfterPx * kPx;
  }
  // The tables one after another as the page has them, each statement's
  // head before its first and its signatures after its last.
  ReportTable checks;
  const std::vector<FlowTable> flow = FlowTables(doc_, &checks);
  for (size_t i = 0; i < flow.size() && error_.empty(); i++) {
    const ReportSection* s = flow[i].section;
    const print::SectionPlan& sp =
        s != nullptr ? plan_.sections[static_cast<size_t>(s - doc_.sections.data())] : plan_.checks;
    const size_t n = s != nullptr ? static_cast<size_t>(flow[i].table - s->tables.data()) : 0;
    if (n == 0 ? sp.starts_sheet : sp.tables[n].starts_sheet) NewSheet(&sp);
    sheet_ = &sp;
    const double head = flow[i].opens_section ? Head(*s, false) : 0;
    Table(*flow[i].table, sp.tables[n], head, [&] { Head(*s, true); });
    if (flow[i].closes_section && s->signed_here && doc_.signatures.given) Signatures();
  }
  if (drawing() && cr_ != nullptr) cairo_show_page(cr_);
  return page_;
}

double Sheets::Head(const ReportSection& s, bool draw) {
  const double top = y_;
  auto add = [&](const Style& style, const std::string& text) {
    if (!text.empty()) y_ += Paragraph(style, text, draw);
  };
  // The firm's name bold, its IČO, the seat on a line below.
  const std::string name = print::PrintedText(doc_.firm);
  const std::string firm = print::FirmLine(doc_);
  if (!firm.empty()) {
    char* bold = g_markup_escape_text(name.c_str(), -1);
    char* rest = g_markup_escape_text(firm.substr(name.size()).c_str(), -1);
    add(Style{print::kFirmType, false, false, false, true},
        (name.empty() ? std::string() : std::string("<b>") + bold + "</b>") + rest);
    g_free(bold);
    g_free(rest);
  }
  add(Style{print::kFirmType}, print::PrintedText(doc_.seat));
  add(Style{print::kSectionType, true}, print::PrintedText(s.title));
  add(Style{print::kPeriodType}, print::PeriodLine(s));
  y_ += print::kSectionHeadAfterPx * kPx;
  const double height = y_ - top;
  if (!draw) y_ = top;
  return height;
}

double Sheets::HeadingHeight(const ReportTable& t) {
  if (t.heading.empty()) return 0;
  text_ = print::PrintedText(t.heading);
  return type_->Lines(Style{print::kHeadingType, true}, text_, Width()) *
             print::kHeadingType.line_px * kPx +
         print::kHeadingAfterPx * kPx;
}

double Sheets::HeadHeight(const ReportTable& t, const print::TablePlan& plan) {
  int lines = 1;
  const Style bold{plan.type, true};
  for (size_t c = 0; c < t.columns.size(); c++) {
    if (t.columns[c].number) continue;
    text_ = print::PrintedText(t.columns[c].heading);
    lines = std::max(
        lines, type_->Lines(bold, text_, plan.widths_mm[c] * kPt - 2 * print::kCellPadHPx * kPx));
  }
  return 2 * print::kCellPadVPx * kPx + lines * plan.type.line_px * kPx +
         print::kStrongRulePx * kPx;
}

int Sheets::RowLines(const ReportTable& t, const print::TablePlan& plan, size_t r) {
  std::vector<int>& known = lines_[table_ - 1];
  if (known[r] == 0) known[r] = MeasureRow(t, plan, r);
  return known[r];
}

int Sheets::MeasureRow(const ReportTable& t, const print::TablePlan& plan, size_t r) {
  int lines = 1;
  const ReportRow& row = t.row(r);
  const Style style{plan.type, print::BoldRow(row)};
  for (const ReportCell& c : t.cells(r)) {
    if (c.column >= t.columns.size() || t.columns[c.column].number) continue;
    text_ = CellText(t, c);
    if (text_.empty()) continue;
    const double width =
        plan.widths_mm[c.column] * kPt - PadLeft(t, row, c.column) - print::kCellPadHPx * kPx;
    lines = std::max(lines, type_->Lines(style, text_, width));
  }
  return lines;
}

double Sheets::RowHeight(const print::TablePlan& plan, const ReportRow& row, int lines) const {
  return (row.kind == RowKind::kTotal ? print::kStrongRulePx * kPx : 0) +
         2 * print::kCellPadVPx * kPx + lines * plan.type.line_px * kPx + print::kRulePx * kPx;
}

void Sheets::DrawHead(const ReportTable& t, const print::TablePlan& plan) {
  const double height = HeadHeight(t, plan);
  if (drawing()) {
    const Style bold{plan.type, true};
    const double pad = print::kCellPadHPx * kPx, top = y_ + print::kCellPadVPx * kPx;
    double x = Left(), width = 0;
    for (size_t c = 0; c < t.columns.size(); c++) {
      const double w = plan.widths_mm[c] * kPt;
      text_ = print::PrintedText(t.columns[c].heading);
      if (t.columns[c].number) {
        Lines(bold, text_, x + w - pad, top, -1, 0, 1);
      } else {
        Lines(bold, text_, x + pad, top, w - 2 * pad, 0, 1 << 20);
      }
      x += w;
      width += w;
    }
    Rule(Left(), y_ + height - print::kStrongRulePx * kPx, width, print::kStrongRulePx * kPx, 0);
  }
  y_ += height;
}

void Sheets::DrawRow(const ReportTable& t, const print::TablePlan& plan, size_t r, int lines) {
  const ReportRow& row = t.row(r);
  const double line = plan.type.line_px * kPx;
  const double pad_v = print::kCellPadVPx * kPx, pad_h = print::kCellPadHPx * kPx;
  double width = 0;
  for (double w : plan.widths_mm) width += w * kPt;
  if (row.kind == RowKind::kTotal) {
    // A strong rule above a row of totals.
    Rule(Left(), y_, width, print::kStrongRulePx * kPx, 0);
    y_ += print::kStrongRulePx * kPx;
  }
  const bool bold = print::BoldRow(row);
  // The row's lines [from, to) on this sheet: all of them, unless the row
  // is taller than a sheet and goes on line by line.
  int from = 0;
  while (from < lines) {
    const double room = Bottom() - y_ - 2 * pad_v - print::kRulePx * kPx;
    int to = lines;
    if ((to - from) * line > room) to = from + std::max(1, static_cast<int>(room / line));
    const double top = y_ + pad_v;
    if (drawing()) {
      std::vector<double> x(t.columns.size() + 1, Left());
      for (size_t c = 0; c < t.columns.size(); c++) x[c + 1] = x[c] + plan.widths_mm[c] * kPt;
      for (const ReportCell& c : t.cells(r)) {
        if (c.column >= t.columns.size()) continue;
        text_ = CellText(t, c);
        if (text_.empty()) continue;
        if (t.columns[c.column].number) {
          if (from == 0)
            Lines(Style{plan.type, bold, false, true}, text_, x[c.column + 1] - pad_h, top, -1, 0,
                  1);
        } else {
          const double left = PadLeft(t, row, c.column);
          Lines(Style{plan.type, bold}, text_, x[c.column] + left, top,
                x[c.column + 1] - x[c.column] - left - pad_h, from, to);
        }
      }
    }
    y_ = top + (to - from) * line + pad_v;
    Rule(Left(), y_, width, print::kRulePx * kPx, print::kRuleGrey);
    y_ += print::kRulePx * kPx;
    from = to;
    if (from < lines) {
      NewSheet(sheet_);
      DrawHead(t, plan);
    }
  }
}

double Sheets::TableStart(const ReportTable& t, const print::TablePlan& plan) {
  double start = HeadingHeight(t);
  if (t.row_count() == 0) {
    return start + 2 * print::kCellPadVPx * kPx + print::kTableType[0].line_px * kPx;
  }
  return start + HeadHeight(t, plan) + RowHeight(plan, t.row(0), RowLines(t, plan, 0));
}

void Sheets::Table(const ReportTable& t, const print::TablePlan& plan, double before,
                   const std::function<void()>& head) {
  if (++table_ > lines_.size()) lines_.emplace_back(t.row_count(), 0);
  // What goes before the table, its heading, column headings and first
  // row (or the note of an empty table) go to a new sheet together when
  // they do not fit below.
  if (y_ > Top() && y_ + before + TableStart(t, plan) > Bottom()) NewSheet(sheet_);
  if (before > 0) head();
  if (!t.heading.empty()) {
    text_ = print::PrintedText(t.heading);
    Lines(Style{print::kHeadingType, true}, text_, Left(), y_, Width(), 0, 1 << 20);
    y_ += HeadingHeight(t);
  }
  if (t.row_count() == 0) {
    const Style note{print::kTableType[0], false, true};
    text_ = print::PrintedText(t.empty);
    const int lines = type_->Lines(note, text_, Width());
    Lines(note, text_, Left(), y_ + print::kCellPadVPx * kPx, Width(), 0, lines);
    y_ += 2 * print::kCellPadVPx * kPx + lines * print::kTableType[0].line_px * kPx;
  } else {
    DrawHead(t, plan);
    const double head_height = HeadHeight(t, plan);
    for (size_t r = 0; r < t.row_count() && error_.empty(); r++) {
      const int lines = RowLines(t, plan, r);
      const double height = RowHeight(plan, t.row(r), lines);
      // A row that does not fit below goes to the next sheet, unless it is
      // taller than a whole one.
      if (y_ + height > Bottom() && height <= Bottom() - Top() - head_height) {
        NewSheet(sheet_);
        DrawHead(t, plan);
      }
      DrawRow(t, plan, r, lines);
    }
  }
  y_ += print::kTableAfterPx * kPx;
}

void Sheets::Signatures() {
  const ReportSignatures& s = doc_.signatures;
  const double row = print::kSignatureRowPx * kPx;
  // The gap above them is the larger of its own and the table's below.
  const double gap = std::max(0, print::kSignaturesBeforePx - print::kTableAfterPx) * kPx;
  if (y_ + gap + 3 * row > Bottom()) {
    NewSheet(sheet_);
  } else {
    y_ += gap;
  }
  double x[5] = {Left()};
  for (int c = 0; c < 4; c++) x[c + 1] = x[c] + print::kSignatureColumnsMm[c] * kPt;
  const Style label{print::kTableType[0], true};
  const Style value{print::kTableType[0]};
  auto line = [&](const char* role, const std::string& name, bool sign) {
    const double top = y_ + print::kSignaturePadPx * kPx;
    Lines(label, role, x[0], top, x[1] - x[0], 0, 1);
    if (sign) {
      Lines(value, print::PrintedText(name), x[1], top, x[2] - x[1], 0, 1);
      Lines(label, "podpis", x[2], top, x[3] - x[2], 0, 1);
      Rule(x[3], top + print::kTableType[0].line_px * kPx, x[4] - x[3], print::kRulePx * kPx, 0);
    } else if (name.empty()) {
      Rule(x[1], top + print::kTableType[0].line_px * kPx, x[2] - x[1], print::kRulePx * kPx, 0);
    } else {
      Lines(value, print::PrintedText(name), x[1], top, x[2] - x[1], 0, 1);
    }
    y_ += row;
  };
  line("Sestavil(a)", s.prepared_by, true);
  line("Schválil(a)", s.approved_by, true);
  line("Dne", s.date, false);
  y_ += print::kTableAfterPx * kPx;
}

}  // namespace

Status RenderPdf(const ReportDocument& doc, PdfSink* sink) {
  Typesetter type;
  if (!type.HasFamily()) {
    return Status::Error(std::string("písmo ") + print::kFontFamily +
                         " není nainstalováno (v Debianu balíček " + print::kFontPackage + ")");
  }
  const print::PrintPlan plan = print::PlanPrint(doc);
  int pages = 0;
  std::vector<std::vector<int> > lines;
  {
    Sheets count(doc, plan, &type, nullptr, 0, &lines);
    pages = count.Run();
  }
  const Orientation first =
      !plan.sections.empty() ? plan.sections[0].orientation : plan.checks.orientation;
  SinkWriter writer{sink};
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      WriteToSink, &writer, print::SheetWidthMm(first) * kPt, print::SheetHeightMm(first) * kPt);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                 print::PrintedText(doc.title).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "rda");
  std::string drawn_error;
  {
    Sheets draw(doc, plan, &type, surface, pages, &lines);
    draw.Run();
    drawn_error = draw.error();
  }
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (!drawn_error.empty()) return Status::Error(drawn_error);
  if (writer.failed || status != CAIRO_STATUS_SUCCESS) {
    return Status::Error(writer.failed || status == CAIRO_STATUS_WRITE_ERROR
                             ? kSinkRefused
                             : std::string("PDF nelze vytvořit: ") +
                                   cairo_status_to_string(status));
  }
  return Status();
}

#endif  // PV_HAVE_PDF

}  // namespace pv
