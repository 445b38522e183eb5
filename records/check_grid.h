#pragma once
// One result grid of the station check window, without its widget: the text and
// the status of every cell, the target behind every column and the view entries
// behind every value cell. Cells are addressed (column, row) as in the window;
// row 0 is the title row, column 0 the set number where a grid has one.
//
// A cell can stand for more than one view entry: a set closed on its starting
// target shows the opening and the closing direction in the same cell. The cell
// shows the entry with the higher status and remembers every entry with the
// status it was filled with, so a later edit of the cell reaches the entries it
// was meant for.

#include <cstdint>
#include <string>
#include <vector>

#include "records/observation_records.h"

struct TCheckGridCell {
    std::string text;
    std::uint8_t status = 0;        // what the cell carries now (edited by the marks)
    std::uint8_t filledStatus = 0;  // what it carried when it was filled
    TsvydataLocations entries;      // view entries (group, member) with their own filled status
};

class TCheckGrid {
public:
    // cols x rows empty cells; no column has a target.
    void Reset(int cols, int rows);
    // Grow or shrink, keeping the cells that stay.
    void SetColCount(int cols);
    void SetRowCount(int rows);

    int ColCount() const noexcept { return cols_; }
    int RowCount() const noexcept { return static_cast<int>(rows_.size()); }
    bool Contains(int col, int row) const noexcept;

    // Outside the grid: empty text, status 0, no cell; setters do nothing.
    const std::string& Text(int col, int row) const;
    std::uint8_t Status(int col, int row) const;
    const TCheckGridCell* Cell(int col, int row) const;
    void SetText(int col, int row, const std::string& text);
    void SetStatus(int col, int row, std::uint8_t status);

    // Target id of a column; 0 for a column without one.
    std::int32_t ColumnTarget(int col) const;
    // The column titled name that belongs to target id, or a new last column
    // titled name and keyed to id.
    int TargetColumn(const std::string& name, std::int32_t id);
    // Titles a column and keys it to id (grids whose columns follow the view).
    void SetColumnTarget(int col, const std::string& name, std::int32_t id);

    // Puts a view entry's value into a cell that may already show another entry:
    // the cell shows the entry with the higher status (the later one on a tie)
    // and keeps both entries.
    void PutEntry(int col, int row, const std::string& text, const TsvydataLocation& entry);

private:
    TCheckGridCell* MutableCell(int col, int row);

    int cols_ = 0;
    std::vector<std::vector<TCheckGridCell>> rows_;
    std::vector<std::int32_t> columnTargets_;
};

// Marking (mark true) turns 0 into 210 and 10 into 254; unmarking turns 210 into
// 0 and 254 into 10; every other status, 255 above all, stays. A title cell, a
// cell outside the grid and an empty cell change nothing. True when the status
// changed.
bool ToggleRemeasureMark(TCheckGrid& grid, int col, int row, bool mark);

// Every non-empty value cell (column and row from 1) as (row, column, status):
// into flagged when the status is above 10, else into others. Appends.
void CollectCellStatuses(const TCheckGrid& grid, TsvydataLocations& flagged, TsvydataLocations& others);

// The view entries behind collected cells, each with the status the cell gives
// it: an unedited cell gives every entry the status it was filled with; an edited
// cell passes its new status to the entries that carried the cell's filled status
// and leaves the others as they were. Cells outside the grid give nothing.
TsvydataLocations CellEntries(const TCheckGrid& grid, const TsvydataLocations& cells);
