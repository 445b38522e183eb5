/*
 * Tests Tform_compair, the window that compares the plane coordinates two stations give for the
 * points they share. Each test builds a fresh form and finds its grid, memo and compare button by
 * object name. Points come in through SetStations or OpenFiles. Each click appends lines to the
 * memo and rebuilds the grid with a header row plus one row per common point, holding dx and dy in
 * millimetres. CheckBox1 switches the removal that flags an outlier, and Edit1 holds the value
 * whose refusal is tested.
 */
#include "network/ui/form_compair.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QScrollBar>
#include <QTableWidget>

#include <string>
#include <vector>

#include "comparison_sample.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/ui/grid_helpers.h"
#include "platform/ui/qt_text.h"
#include "tests/support/temp_dir.h"
#include "window_test_app.h"

namespace {

class FormCompairTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT in SetUp ends the test if any of the three named widgets is missing.
        NetworkTestApp();
        form = new Tform_compair;
        grid = Component<QTableWidget>(*form, "StringGrid1");
        memo = Component<QPlainTextEdit>(*form, "Memo1");
        compare = Component<QPushButton>(*form, "Button1");
        ASSERT_TRUE(grid && memo && compare);
    }
    void TearDown() override { delete form; }

    std::vector<std::string> MemoLines() const { return SplitLines(ToStdString(memo->toPlainText())); }
    // A cell never written reads as an empty string rather than failing.
    std::string Cell(int row, int col) const {
        const auto* item = grid->item(row, col);
        return item ? ToStdString(item->text()) : std::string();
    }
    std::vector<std::string> Column(int col) const {
        std::vector<std::string> out;
        // Starts at row 1 to skip the header row.
        for (int r = 1; r < grid->rowCount(); ++r) out.push_back(Cell(r, col));
        return out;
    }

    Tform_compair* form = nullptr;
    QTableWidget* grid = nullptr;
    QPlainTextEdit* memo = nullptr;
    QPushButton* compare = nullptr;
};

TEST_F(FormCompairTest, LayoutAndDefaults) {
    EXPECT_EQ(ToStdString(form->windowTitle()), "测站比较");
    auto* pages = Component<QTabWidget>(*form, "PageControl1");
    ASSERT_TRUE(pages);
    EXPECT_EQ(ToStdString(pages->tabText(pages->currentIndex())), "结果");
    EXPECT_EQ(ToStdString(Component<QLineEdit>(*form, "Edit1")->text()), "1");
    EXPECT_TRUE(Component<QCheckBox>(*form, "CheckBox1")->isChecked());
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "点名");
    EXPECT_EQ(Cell(0, 3), "dh");
    EXPECT_EQ(ToStdString(compare->text()), "比");
}

TEST_F(FormCompairTest, FourCommonPointsGiveTheMemoLineAndOneRowEach) {
    // N has no plane coordinates in station A, so only A, B, P1 and P2 are common.
    form->SetStations("A", comparison_sample::StationA(), "B", comparison_sample::StationB());
    EXPECT_EQ(ToStdString(Component<QComboBox>(*form, "cmbthis")->currentText()), "A");
    EXPECT_EQ(ToStdString(Component<QComboBox>(*form, "cmbThat")->currentText()), "B");

    compare->click();
    std::vector<std::string> lines = MemoLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("中误差:", 0), 0u);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 2), "mm");
    // Misfits of 1 to 2 mm: m0 of about a millimetre.
    const double m0 = StrToFloatSafe(lines[0].substr(std::string("中误差:").size(),
                                                     lines[0].size() - std::string("中误差:").size() - 2));
    EXPECT_GT(m0, 0.3);
    EXPECT_LT(m0, 3.0);

    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"A", "B", "P1", "P2"}));
    const TcompairPoints& pairs = form->Pairs();
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        // The grid shows each pair's difference in metres times 1000, formatted to one decimal.
        EXPECT_EQ(Cell(r, 1), FloatToStrFmt(pairs[r - 1].dx * 1000.0, 12, 1));
        EXPECT_EQ(Cell(r, 2), FloatToStrFmt(pairs[r - 1].dy * 1000.0, 12, 1));
        EXPECT_LT(std::abs(StrToFloatSafe(Cell(r, 1))), 3.0);
        EXPECT_EQ(Cell(r, 3), "");
    }

    // The window is wide enough for the whole grid once shown.
    form->show();
    QCoreApplication::processEvents();
    // The viewport must hold every column once the frame and the vertical scroll bar width are
    // taken off, so no horizontal bar appears.
    EXPECT_GE(grid->viewport()->width(), GridFullWidth(*grid) - 2 * grid->frameWidth()
                                             - grid->verticalScrollBar()->sizeHint().width());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());

    // Again: the memo keeps the first line and gains a second; the grid is rebuilt.
    compare->click();
    // The memo is appended to, not cleared, while the grid is rebuilt to the same rows.
    lines = MemoLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(grid->rowCount(), 5);
}

TEST_F(FormCompairTest, PlantedThirtyMillimetresAreFlaggedByTheRemoval) {
    // B's x axis is A's y shifted, since ToB maps (x, y) to (y - 35, -(x - 120)). The 30 mm added
    // to P2's x in B therefore shows as P2's Y coordinate and in the dy column.
    form->SetStations("A", comparison_sample::StationA(), "B", comparison_sample::StationB(0.030));
    compare->click();
    std::vector<std::string> lines = MemoLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "有粗差:");
    EXPECT_EQ(lines[2], "P2的Y坐标");
    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(Cell(4, 0), "P2");
    EXPECT_NEAR(StrToFloatSafe(Cell(4, 2)), 30.0, 4.0);
    EXPECT_LT(std::abs(StrToFloatSafe(Cell(1, 2))), 4.0);

    // Without the removal nothing is flagged and the error spreads over every point.
    Component<QCheckBox>(*form, "CheckBox1")->setChecked(false);
    // With the removal off, the 30 mm is shared out, so even station A's dy exceeds 4 mm.
    compare->click();
    lines = MemoLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].rfind("中误差:", 0), 0u);
    EXPECT_GT(std::abs(StrToFloatSafe(Cell(1, 2))), 4.0);
}

TEST_F(FormCompairTest, RefusalsWriteANoticeAndEmptyTheGrid) {
    form->SetStations("A", comparison_sample::StationA(), "B", comparison_sample::StationB());
    compare->click();
    ASSERT_EQ(grid->rowCount(), 5);

    Component<QLineEdit>(*form, "Edit1")->setText("0.4");
    // An Edit1 of 0.4 is refused with the zero-sigma notice, and the grid falls back to its header
    // row.
    compare->click();
    std::vector<std::string> lines = MemoLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], CompareZeroSigmaText);
    EXPECT_EQ(grid->rowCount(), 1) << "no rows of a comparison that did not run";
    EXPECT_EQ(Cell(0, 0), "点名");

    Component<QLineEdit>(*form, "Edit1")->setText("1");
    TKorviPoints onlyOne = {comparison_sample::Point("A", 0, 0, 77)};
    // A second station with a single point cannot be compared and gives the too-few-points notice.
    form->SetStations("A", comparison_sample::StationA(), "X", onlyOne);
    compare->click();
    lines = MemoLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], CompareTooFewPointsText);
    EXPECT_EQ(grid->rowCount(), 1);
}

TEST_F(FormCompairTest, OpensTwoStationFiles) {
    const std::string a = JoinPath(RONDAVO_TEST_DATA, "network", "cmp_station_a.txt");
    const std::string b = JoinPath(RONDAVO_TEST_DATA, "network", "cmp_station_b.txt");
    ASSERT_TRUE(form->OpenFiles(a, b));
    // The combo boxes show the file names, not the full paths.
    EXPECT_EQ(ToStdString(Component<QComboBox>(*form, "cmbthis")->currentText()), "cmp_station_a.txt");
    EXPECT_EQ(ToStdString(Component<QComboBox>(*form, "cmbThat")->currentText()), "cmp_station_b.txt");
    // The station, its three targets with distances and N with a direction only.
    ASSERT_EQ(form->PointsA().size(), 5u);

    compare->click();
    ASSERT_EQ(grid->rowCount(), 5);
    // N has no plane coordinates in either file and is not taken as lying at the origin.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"A", "B", "P1", "P2"}));
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_LT(std::abs(StrToFloatSafe(Cell(r, 1))), 0.15);
        EXPECT_LT(std::abs(StrToFloatSafe(Cell(r, 2))), 0.15);
    }
    const std::vector<std::string> lines = MemoLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("中误差:", 0), 0u);

    // A missing second file makes OpenFiles return false.
    EXPECT_FALSE(form->OpenFiles(a, JoinPath(RONDAVO_TEST_DATA, "network", "no_such_station.txt")));
}

// A result line of letters would be compared as 0: the file is refused, with its line.
TEST_F(FormCompairTest, AStationFileWithALetterInAResultLineIsRefused) {
    const std::string a = JoinPath(RONDAVO_TEST_DATA, "network", "cmp_station_a.txt");
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::vector<std::string> lines = LoadListIfExists(JoinPath(RONDAVO_TEST_DATA, "network", "cmp_station_b.txt"));
    ASSERT_EQ(lines.at(3).rfind("P1,119.44415727,2,90.000000,2,120.9339,2,120.9339,", 0), 0u);
    // Puts a letter O into the horizontal distance on the file's fourth line.
    lines[3] = "P1,119.44415727,2,90.000000,2,120.9339,2,12O.9339,0.0000,2";
    const std::string b = dir.file("b.txt");
    ASSERT_TRUE(WriteLinesFile(b, lines));
    std::string refusal;
    EXPECT_FALSE(form->OpenFiles(a, b, &refusal));
    // The refusal names the file, the one-based line, the text and the field.
    EXPECT_EQ(refusal, b + ", line 4: \"12O.9339\" is not a valid number for the horizontal distance");
    EXPECT_TRUE(form->PointsB().empty());
    // A successful open clears the refusal text.
    ASSERT_TRUE(form->OpenFiles(a, JoinPath(RONDAVO_TEST_DATA, "network", "cmp_station_b.txt"), &refusal));
    EXPECT_EQ(refusal, "");
}

}  // namespace
