// The statement typeset with Pango on a cairo PDF surface, which embeds a
// subset of every font it draws with. Each block becomes a piece of rows;
// pieces are laid on A4 pages first and drawn after, so that a heading
// stays with what follows it and code, the exchange and the limits box
// are never split over a page break (unless one is taller than a page).
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/export/statement.h"
#include "tools/judge/options.h"

namespace judge_export {

namespace {

constexpr double PageWidth = 595.276;  // A4 in points
constexpr double PageHeight = 841.89;
constexpr double Margin = 72;
constexpr double TextWidth = PageWidth - 2 * Margin;
constexpr double Top = Margin - 8;
constexpr double Bottom = PageHeight - Margin;  // the footer sits below
constexpr double Pad = 7;                       // inside shaded and boxed pieces
constexpr double BulletIndent = 16;
constexpr double CodeLeading = 1.5;             // between lines of code, so that underscores clear the next

// The families and the Debian package that has them.
constexpr char SerifFamily[] = "DejaVu Serif";
constexpr char SansFamily[] = "DejaVu Sans";
constexpr char MonoFamily[] = "DejaVu Sans Mono";
constexpr char FontPackage[] = "fonts-dejavu-core";

// Pango's font descriptions: family, style, size in points.
const std::string BodyFont = std::string(SerifFamily) + " 10";
const std::string BoldBodyFont = std::string(SerifFamily) + " Bold 10";
const std::string CodeFont = std::string(MonoFamily) + " 8.8";
const std::string HeadingFont = std::string(SansFamily) + " Bold 13";
const std::string TitleFont = std::string(SansFamily) + " Bold 22";
const std::string FooterFont = std::string(SansFamily) + " 8";
constexpr char InlineCodeSize[] = "9216";  // 9 pt in Pango's units, beside the body's 10

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
  void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
struct CairoDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Layout = std::shared_ptr<PangoLayout>;
using FontDescription = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// One layout placed at x within a row.
struct Cell {
  Layout layout;
  double x;
};

struct Row {
  std::vector<Cell> cells;
  double height;
};

struct Piece {
  enum Style { Plain, Title, Shaded, Boxed } style = Plain;
  std::vector<Row> rows;
  double before = 0;        // space above it, unless it opens a page
  double pad = 0;           // inside its shading or box, above and below the rows
  bool with_next = false;   // on one page with the next piece
  bool splittable = false;  // may break between rows anywhere
  double Height() const {
    double height = 2 * pad;
    for (const Row& row : rows) height += row.height;
    return height;
  }
};

// The rows [first, last) of a piece, on one page with their top at y.
struct Fragment {
  const Piece* piece;
  size_t first, last;
  double y;
};
using Page = std::vector<Fragment>;

FontDescription Font(const std::string& text) {
  return FontDescription(pango_font_description_from_string(text.c_str()));
}

// A font map of its own, in points (72 per inch), with no hinting, which
// would fit the glyphs to a screen's pixels.
struct Fonts {
  std::unique_ptr<PangoFontMap, GObjectUnref> map{pango_cairo_font_map_new()};
  std::unique_ptr<PangoContext, GObjectUnref> context{pango_font_map_create_context(map.get())};
  Fonts() {
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map.get()), 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context.get(), options);
    cairo_font_options_destroy(options);
  }
};

// The statement looks as it was designed only in its own fonts: a family
// that fontconfig lacks is refused, not replaced by another.
void CheckFonts(const Fonts& fonts) {
  PangoFontMap* map = fonts.map.get();
  PangoContext* context = fonts.context.get();
  for (const char* family : {SerifFamily, SansFamily, MonoFamily}) {
    FontDescription wanted(pango_font_description_new());
    pango_font_description_set_family(wanted.get(), family);
    std::unique_ptr<PangoFont, GObjectUnref> font(pango_font_map_load_font(map, context, wanted.get()));
    FontDescription got(font ? pango_font_describe(font.get()) : nullptr);
    const char* got_family = got ? pango_font_description_get_family(got.get()) : nullptr;
    if (got_family == nullptr || g_ascii_strcasecmp(got_family, family) != 0) {
      throw judge::UsageError("the statement is set in the font " + std::string(family) +
                              ", which is not installed (Debian package " + FontPackage + ")");
    }
  }
}

// Pango markup of literal text.
std::string Escaped(const std::string& text) {
  char* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
  std::string out = escaped;
  g_free(escaped);
  return out;
}

// Pango markup of running text: `code` spans in the monospaced font.
std::string Markup(const std::string& text) {
  std::vector<std::string> spans = Spans(text);
  std::string out;
  for (size_t i = 0; i < spans.size(); i++) {
    out += i % 2 == 0 ? Escaped(spans[i])
                      : std::string("<span font_family=\"") + MonoFamily + "\" size=\"" +
                            InlineCodeSize + "\">" + Escaped(spans[i]) + "</span>";
  }
  return out;
}

class Typesetter {
 public:
  explicit Typesetter(PangoContext* context) : context_(context) {}

  std::vector<Piece> Pieces(const Statement& statement) {
    std::vector<Piece> pieces;
    Piece title = TextPiece(statement.title, TitleFont, TextWidth);
    title.style = Piece::Title;
    title.pad = 4;
    title.with_next = true;
    pieces.push_back(std::move(title));
    const Block* previous = nullptr;
    for (const Block& block : statement.blocks) {
      Piece piece = PieceOf(block);
      piece.before = previous == nullptr                  ? 14
                     : block.kind == Block::Heading       ? 16
                     : previous->kind == Block::Heading   ? 5
                                                          : 8;
      piece.with_next = piece.with_next || block.with_next;
      pieces.push_back(std::move(piece));
      previous = &block;
    }
    return pieces;
  }

  Layout Text(const std::string& markup, const std::string& font, double width, bool wrap = true) {
    Layout layout(pango_layout_new(context_), GObjectUnref());
    FontDescription description = Font(font);
    pango_layout_set_font_description(layout.get(), description.get());
    if (wrap) {
      pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
      pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_line_spacing(layout.get(), 1.25f);
    pango_layout_set_markup(layout.get(), markup.c_str(), -1);
    return layout;
  }

 private:
  static double HeightOf(const Layout& layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return static_cast<double>(logical.height) / PANGO_SCALE;
  }
  static double WidthOf(const Layout& layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
  }

  Piece TextPiece(const std::string& text, const std::string& font, double width) {
    Layout layout = Text(Markup(text), font, width);
    Piece piece;
    piece.rows = {Row{{Cell{layout, 0}}, HeightOf(layout)}};
    return piece;
  }

  // Lines of code, one row each, wrapped only where wider than the shading.
  Piece CodePiece(const std::vector<std::string>& lines) {
    Piece piece;
    piece.style = Piece::Shaded;
    piece.pad = Pad;
    for (const std::string& line : lines) {
      Layout layout = Text(Escaped(line), CodeFont, TextWidth - 2 * Pad);
      pango_layout_set_line_spacing(layout.get(), 0);
      piece.rows.push_back(Row{{Cell{layout, Pad}}, HeightOf(layout) + CodeLeading});
    }
    return piece;
  }

  // Two columns, the second where the widest of the first ends: the
  // limits as running text, the exchange as code.
  Piece TablePiece(const Block& block, const std::string& first_font, const std::string& second_font,
                   double gap) {
    const bool code = block.kind == Block::Exchange;
    auto markup = [code](const std::string& text) { return code ? Escaped(text) : Markup(text); };
    Piece piece;
    piece.style = code ? Piece::Shaded : Piece::Boxed;
    piece.pad = Pad;
    std::vector<std::pair<Layout, Layout>> cells;
    double first_width = 0;
    for (const auto& [first, second] : block.rows) {
      cells.emplace_back(Text(markup(first), first_font, 0, false), Text(markup(second), second_font, 0, false));
      first_width = std::max(first_width, WidthOf(cells.back().first));
    }
    const double second_x = Pad + first_width + gap;
    for (auto& [first, second] : cells) {
      pango_layout_set_width(second.get(), static_cast<int>((TextWidth - Pad - second_x) * PANGO_SCALE));
      pango_layout_set_wrap(second.get(), PANGO_WRAP_WORD_CHAR);
      double height = std::max(HeightOf(first), HeightOf(second)) + (code ? CodeLeading : 0);
      piece.rows.push_back(Row{{Cell{first, Pad}, Cell{second, second_x}}, height});
    }
    return piece;
  }

  Piece PieceOf(const Block& block) {
    switch (block.kind) {
      case Block::Heading: {
        Piece piece = TextPiece(block.lines[0], HeadingFont, TextWidth);
        piece.with_next = true;
        return piece;
      }
      case Block::Paragraph: return TextPiece(block.lines[0], BodyFont, TextWidth);
      case Block::Code: return CodePiece(block.lines);
      case Block::Bullets: {
        Piece piece;
        piece.splittable = true;
        for (const std::string& item : block.lines) {
          Layout bullet = Text(Escaped("\u2022"), BodyFont, 0, false);
          Layout text = Text(Markup(item), BodyFont, TextWidth - BulletIndent);
          piece.rows.push_back(Row{{Cell{bullet, 4}, Cell{text, BulletIndent}}, HeightOf(text) + 3});
        }
        return piece;
      }
      case Block::Limits: return TablePiece(block, BoldBodyFont, BodyFont, 18);
      case Block::Exchange: return TablePiece(block, CodeFont, CodeFont, 24);
    }
    throw std::logic_error("a statement block of no known kind");
  }

  PangoContext* context_;
};

bool StartsPage(double y) { return y == Top; }

// The height a group of pieces kept together needs on one page: all of
// it, but of a last piece that may split only its first row.
double GroupHeight(const std::vector<Piece>& pieces, size_t first, size_t last) {
  double height = 0;
  for (size_t i = first; i < last; i++) {
    const Piece& piece = pieces[i];
    if (i > first) height += piece.before;
    bool split_last = i + 1 == last && piece.splittable && !piece.rows.empty();
    height += split_last ? 2 * piece.pad + piece.rows[0].height : piece.Height();
  }
  return height;
}

class PageLayout {
 public:
  std::vector<Page> Lay(const std::vector<Piece>& pieces) {
    pages_.assign(1, {});
    y_ = Top;
    size_t first = 0;
    while (first < pieces.size()) {
      size_t last = first;
      while (last < pieces.size() && pieces[last].with_next) last++;
      last = std::min(last + 1, pieces.size());
      double needed = GroupHeight(pieces, first, last);
      double before = StartsPage(y_) ? 0 : pieces[first].before;
      if (!StartsPage(y_) && y_ + before + needed > Bottom && needed <= Bottom - Top) NewPage();
      for (size_t i = first; i < last; i++) Place(pieces[i]);
      first = last;
    }
    return pages_;
  }

 private:
  void NewPage() {
    pages_.emplace_back();
    y_ = Top;
  }

  void Place(const Piece& piece) {
    if (!StartsPage(y_)) y_ += piece.before;
    bool fits_a_page = piece.Height() <= Bottom - Top;
    if (!piece.splittable && fits_a_page) {
      if (!StartsPage(y_) && y_ + piece.Height() > Bottom) NewPage();
      pages_.back().push_back({&piece, 0, piece.rows.size(), y_});
      y_ += piece.Height();
      return;
    }
    // Row by row, each page's share with the piece's padding around it;
    // a page takes at least one row.
    size_t first = 0;
    while (first < piece.rows.size()) {
      double y = y_ + piece.pad;
      size_t last = first;
      while (last < piece.rows.size() &&
             (y + piece.rows[last].height + piece.pad <= Bottom || (last == first && StartsPage(y_)))) {
        y += piece.rows[last].height;
        last++;
      }
      if (last > first) {
        pages_.back().push_back({&piece, first, last, y_});
        y_ = y + piece.pad;
        first = last;
      }
      if (first < piece.rows.size()) NewPage();
    }
  }

  std::vector<Page> pages_;
  double y_ = Top;
};

void DrawBackground(cairo_t* cr, const Fragment& fragment, double height) {
  const double x = Margin, y = fragment.y;
  switch (fragment.piece->style) {
    case Piece::Plain: return;
    case Piece::Title:
      cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
      cairo_set_line_width(cr, 0.8);
      cairo_move_to(cr, x, y + height + 2);
      cairo_line_to(cr, x + TextWidth, y + height + 2);
      cairo_stroke(cr);
      return;
    case Piece::Shaded:
      cairo_set_source_rgb(cr, 0.945, 0.945, 0.945);
      cairo_rectangle(cr, x, y, TextWidth, height);
      cairo_fill(cr);
      return;
    case Piece::Boxed:
      cairo_set_source_rgb(cr, 0.975, 0.975, 0.975);
      cairo_rectangle(cr, x, y, TextWidth, height);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
      cairo_set_line_width(cr, 0.8);
      cairo_stroke(cr);
      return;
  }
}

void DrawFragment(cairo_t* cr, const Fragment& fragment) {
  const Piece& piece = *fragment.piece;
  double height = 2 * piece.pad;
  for (size_t i = fragment.first; i < fragment.last; i++) height += piece.rows[i].height;
  DrawBackground(cr, fragment, height);
  cairo_set_source_rgb(cr, 0, 0, 0);
  double y = fragment.y + piece.pad;
  for (size_t i = fragment.first; i < fragment.last; i++) {
    for (const Cell& cell : piece.rows[i].cells) {
      cairo_move_to(cr, Margin + cell.x, y);
      pango_cairo_show_layout(cr, cell.layout.get());
    }
    y += piece.rows[i].height;
  }
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void CheckStatementFonts() { CheckFonts(Fonts()); }

std::string PdfText(const Statement& statement) {
  std::string pdf;
  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      cairo_pdf_surface_create_for_stream(Append, &pdf, PageWidth, PageHeight));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, statement.title.c_str());
  std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(surface.get()));
  Fonts fonts;
  pango_cairo_update_context(cr.get(), fonts.context.get());
  CheckFonts(fonts);

  Typesetter typesetter(fonts.context.get());
  std::vector<Piece> pieces = typesetter.Pieces(statement);
  std::vector<Page> pages = PageLayout().Lay(pieces);
  for (size_t p = 0; p < pages.size(); p++) {
    for (const Fragment& fragment : pages[p]) DrawFragment(cr.get(), fragment);
    std::string footer = statement.title + ", page " + std::to_string(p + 1) + " of " +
                         std::to_string(pages.size());
    Layout layout = typesetter.Text(Escaped(footer), FooterFont, TextWidth);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
    cairo_set_source_rgb(cr.get(), 0.4, 0.4, 0.4);
    cairo_move_to(cr.get(), Margin, PageHeight - Margin + 24);
    pango_cairo_show_layout(cr.get(), layout.get());
    cairo_show_page(cr.get());
  }
  cairo_status_t status = cairo_status(cr.get());
  cr.reset();
  cairo_surface_finish(surface.get());
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot typeset the statement: ") +
                             cairo_status_to_string(status));
  }
  return pdf;
}

}  // namespace judge_export
