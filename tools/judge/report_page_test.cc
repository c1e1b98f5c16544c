// The report page in a real browser: headless Chromium loads the page that
// judge task and judge write, its DOM holds a row per solution, a cell per
// test and a series per solution in each plot, and its screenshot shows
// the page.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/task_fixture.h"

namespace fs = std::filesystem;

namespace {

using kit_testing::Count;

// N = 60, every third suspect a robber.
std::string TestN60() {
  std::string test = "60\r\n";
  for (int k = 1; k <= 60; k++) test += k % 3 == 0 ? "0\r\n" : "1\r\n";
  return test;
}

// The parts of text between each `mark` and the next.
std::vector<std::string> PartsAfter(const std::string& text, const std::string& mark) {
  std::vector<std::string> parts;
  for (size_t at = text.find(mark); at != std::string::npos;) {
    size_t next = text.find(mark, at + 1);
    parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return parts;
}

class ReportPage : public kit_testing::TaskFolderTest {
 protected:
  void SetUp() override {
    TaskFolderTest::SetUp();
    Write("task/tests/03-n60", TestN60());
  }

  kit_testing::RunResult Judge(const std::vector<std::string>& args) const {
    kit_testing::RunOptions options = JudgeOptions(args);
    options.timeout_ms = 240000;
    return kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
  }

  // Chromium, headless, on the page with one more argument; a profile
  // of its own each time, and nothing fetched.
  kit_testing::RunResult Browser(const std::string& page, const std::string& argument) {
    const char* chromium = "/usr/bin/chromium";
    EXPECT_TRUE(fs::exists(chromium)) << "no Chromium (Debian package chromium)";
    std::string profile = dir_.PathOf("profile-" + std::to_string(++browsers_));
    kit_testing::RunOptions options;
    options.args = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--user-data-dir=" + profile, "--window-size=1200,1600",
                    argument, "file://" + page};
    // Its own sandbox needs privileges a root in a container lacks.
    if (kit_testing::IsRoot()) options.args.insert(options.args.begin(), "--no-sandbox");
    options.stdin_null = true;
    options.env = {"HOME=" + dir_.path()};
    options.timeout_ms = 120000;
    return kit_testing::RunProgram(chromium, dir_.path(), options);
  }

  // The page's DOM as the browser built it: rows, cells and series.
  void ExpectDom(const std::string& page, size_t solutions, size_t tests) {
    kit_testing::RunResult run = Browser(page, "--dump-dom");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string& dom = run.out;
    std::vector<std::string> rows = PartsAfter(dom.substr(0, dom.find("</tbody>")), "<tr class=\"solution\">");
    EXPECT_EQ(rows.size(), solutions) << dom;
    for (const std::string& row : rows) EXPECT_EQ(Count(row, "<td class=\"cell "), tests) << row;
    std::vector<std::string> plots = PartsAfter(dom, "<svg class=\"plot\"");
    ASSERT_EQ(plots.size(), 2u) << dom;
    for (const std::string& plot : plots) {
      EXPECT_EQ(Count(plot.substr(0, plot.find("</svg>")), "<g class=\"series\""), solutions) << plot;
    }
  }

  // The screenshot: the page drawn, not a blank one. Its white background,
  // the green of passed cells and the ink of the text and lines.
  void ExpectScreenshot(const std::string& page) {
    std::string shot = dir_.PathOf("shot.png");
    kit_testing::RunResult run = Browser(page, "--screenshot=" + shot);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << "no PNG in " << shot;
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    size_t white = 0, green = 0, dark = 0;
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
        int r = (pixel >> 16) & 255, g = (pixel >> 8) & 255, b = pixel & 255;
        white += r > 250 && g > 250 && b > 250;
        green += std::abs(r - 0xc6) < 8 && std::abs(g - 0xeb) < 8 && std::abs(b - 0xd0) < 8;
        dark += r < 100 && g < 100 && b < 100;
      }
    }
    cairo_surface_destroy(image);
    const size_t all = static_cast<size_t>(width) * height;
    EXPECT_EQ(width, 1200);
    EXPECT_GT(white, all / 2) << "not the page's background";
    EXPECT_GT(green, 500u) << "no passed cells drawn";
    EXPECT_GT(dark, 2000u) << "no text drawn";
  }

  int browsers_ = 0;
};

TEST_F(ReportPage, OfATaskShowsEveryRowCellAndSeriesInABrowser) {
  CopyKitSolution("accepted/suspects_linear.cpp", "accepted/linear.cpp");
  CopyKitSolution("wrong_answer/names_honest.cpp", "wrong_answer/names_honest.cpp");
  CopyKitSolution("wrong_answer/names_honest.cpp", "accepted/names_honest.cpp");
  std::string page = dir_.PathOf("report.html");
  kit_testing::RunResult run = Judge({"task", "--html", page, dir_.PathOf("task")});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  std::string html = dir_.Read("report.html");
  std::string breaking = html.substr(html.find("<div class=\"breaking\">"));
  EXPECT_EQ(Count(breaking.substr(0, breaking.find("</div>")), "<li>"), 3u) << "its every test: " << html;
  EXPECT_EQ(html.find("://"), std::string::npos) << "the page fetches something";
  EXPECT_EQ(html.find("<script"), std::string::npos);
  ExpectDom(page, 3, 3);
  ExpectScreenshot(page);
}

TEST_F(ReportPage, OfOneSolutionShowsItsRow) {
  std::string page = dir_.PathOf("report.html");
  kit_testing::RunResult run = Judge({"--html", page, SUSPECTS_LINEAR_BIN, dir_.PathOf("task/tests")});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  ExpectDom(page, 1, 3);
}

}  // namespace
