/*
 * Keeps the point-learning grid SGRD_learnpnt in step with the learning steps. Each button reads
 * every data row into TLearnRows, passes the rows and the station site to a learning function,
 * then writes all rows back and widens the columns. Row 0 is the title row, so data rows start at
 * 1. The grid's "Tag" property holds the last data row picked, and Site() settles the state's
 * station name before each learning step.
 */
#include "measuring/ui/learn_page.h"
#include "foundation/ui/grid_helpers.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVariant>

#include "foundation/date_time.h"
#include "foundation/number_text.h"
#include "measuring/task_file.h"
#include "measuring/ui/task_page.h"
#include "measuring/ui/widget_access.h"

namespace rondavo {

namespace {

// Only the name and the hidden set columns take typing; the learned values and the
// data source come from measuring and learning, and the title row stays.
class TLearnCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Returning null gives the cell no editor; the column range runs from LearnColDirection to
    // LearnColHeightDiff, with both ends included.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int c = index.column();
        if (index.row() == 0 || (c >= LearnColDirection && c <= LearnColHeightDiff)) return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
};

}  // namespace

TLearnPage::TLearnPage(const TMainContext& context, TTaskPage& taskPage, QObject* parent)
    : QObject(parent),
      ctx_(context),
      taskPage_(taskPage),
      grid_(Child<QTableWidget>(context.form, "SGRD_learnpnt")),
      autoLearn_(Child<QCheckBox>(context.form, "CheckBox17")),
      mirrorTurn_(Child<QCheckBox>(context.form, "CheckBox16")),
      instrumentHeight_(Child<QLineEdit>(context.form, "Edit2")),
      stationBox_(Child<QComboBox>(context.form, "cmb_stnname"))
{
    // The delegate is parented to the grid; a Tag of 0 means no data row has been picked yet.
    grid_->setItemDelegate(new TLearnCellDelegate(grid_));
    grid_->setProperty("Tag", 0);
    const QObject* f = context.form;
    // The lambda captures the locals by reference and is used only within the constructor.
    auto click = [&](const char* name, void (TLearnPage::*handler)()) {
        connect(Child<QPushButton>(f, name), &QPushButton::clicked, this, handler);
    };
    click("Button21", &TLearnPage::Button21Click);
    click("Button11", &TLearnPage::Button11Click);
    click("Button20", &TLearnPage::Button20Click);
    click("Button28", &TLearnPage::Button28Click);
    click("Button1", &TLearnPage::Button1Click);
    // Only the new row is passed on; 0 and -1 are ignored there.
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { SGRD_learnpntSelection(row); });
}

TLearnRows TLearnPage::Rows() const
{
    TLearnRows rows;
    // Starts at row 1 to skip the titles and reads LearnColumnCount cells per row.
    for (int r = 1; r < grid_->rowCount(); ++r) {
        TLearnRow row;
        for (int c = 0; c < LearnColumnCount; ++c) row[c] = CellText(grid_, c, r);
        rows.push_back(std::move(row));
    }
    return rows;
}

void TLearnPage::SetRows(const TLearnRows& rows)
{
    // For example, 3 rows give a row count of 4; rows past the new count are removed.
    grid_->setRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < LearnColumnCount; ++c) SetCellText(grid_, c, static_cast<int>(i) + 1, rows[i][c]);
    WidenColumnsToFit(*grid_);
}

int TLearnPage::SelectedRow() const
{
    return grid_->property("Tag").toInt();
}

TLearnSite TLearnPage::Site()
{
    // The automatic station name: the station point 0 must carry the name the library
    // will know this station by.
    TRondavoState& s = *ctx_.state;
    // The first non-empty source wins: the name already in the state, then the trimmed combo text,
    // then the trimmed first station point, and finally "STN_" followed by a time stamp.
    if (s.StationName.empty()) SetStationName(s, Trim(TextOf(stationBox_)));
    if (s.StationName.empty() && !s.StationPoints.empty()) SetStationName(s, Trim(s.StationPoints[0]));
    if (s.StationName.empty()) s.StationName = "STN_" + TimeStamp(ctx_.clock->now());
    SetComboText(stationBox_, s.StationName);
    // The instrument height is parsed from Edit2 by StrToFloatSafe.
    return TLearnSite{s.ProjectDir, s.StationName, StrToFloatSafe(TextOf(instrumentHeight_))};
}

void TLearnPage::SelectRow(int row)
{
    // The title row and out-of-range rows are ignored; the current column is kept, or column 0 is
    // used when there is none (-1).
    if (row < 1 || row >= grid_->rowCount()) return;
    grid_->setCurrentCell(row, std::max(0, grid_->currentColumn()));
    SGRD_learnpntSelection(row);
}

void TLearnPage::SGRD_learnpntSelection(int row)
{
    // Moving to the title row or clearing the selection keeps the last data row in Tag.
    if (row > 0) grid_->setProperty("Tag", row);
}

void TLearnPage::Button21Click()
{
    const TRondavoState& s = *ctx_.state;
    // LearnImportSetIndex picks the set from the run's current set index, the number of task sets
    // and the set number shown on the task page.
    const int index = LearnImportSetIndex(s.Run.CurrentSetIndex, static_cast<int>(s.TaskList.size()),
                                          taskPage_.CurrentSetNumber());
    TLearnRows rows = Rows();
    ImportSetTargets(rows, s.TaskList, index, Site(), *ctx_.dialogs);
    SetRows(rows);
}

void TLearnPage::Button11Click()
{
    // Needs at least one data row.
    if (grid_->rowCount() < 2) return;
    int row = SelectedRow();
    // With no row picked, the current row is used, or 0 when there is none.
    if (row == 0) row = std::max(0, grid_->currentRow());
    TLearnRows rows = Rows();
    const TAimSwitches switches{autoLearn_->isChecked(), mirrorTurn_->isChecked()};
    const TAimOutcome outcome =
        AimAndMeasure(rows, row, ctx_.instrument->CurrentDriver.get(), Site(), switches, *ctx_.dialogs);
    SetRows(rows);
    if (outcome.clearMirrorTurn) mirrorTurn_->setChecked(false);
}

void TLearnPage::Button20Click()
{
    const int row = grid_->currentRow();
    // Stops at row 1, so the title row is never selected.
    if (row > 1) SelectRow(row - 1);
}

void TLearnPage::Button28Click()
{
    const int row = grid_->currentRow();
    // From the title row or from no selection (-1) this moves to row 1; for example, with a row
    // count of 3 and a current row of -1, max(1, 0) selects row 1; on the last row nothing
    // happens.
    if (row < grid_->rowCount() - 1) SelectRow(std::max(1, row + 1));
}

void TLearnPage::Button1Click()
{
    TLearnRows rows = Rows();
    SelfLearnTargets(rows, Site(), true, ctx_.dialogs);
    SetRows(rows);
}

}  // namespace rondavo
