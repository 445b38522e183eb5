/*
 * Keeps the grid as a vector of rows, each holding cols_ cells, beside a vector of per-column
 * target ids that always has cols_ slots. Every read and write goes through Contains, so an
 * address outside the grid reads as empty text and status 0, and a write there does nothing.
 * PutEntry fills a value cell and records each view entry behind it together with the status the
 * cell was filled with. ToggleRemeasureMark then edits only the cell's status. CellEntries uses
 * the gap between status and filledStatus to pass that edit on to the matching entries, and
 * CollectCellStatuses sorts the non-empty value cells by their status.
 */
#include "records/check_grid.h"

#include <algorithm>

#include "records/line_text.h"

namespace {

// Text returns a reference, so a cell outside the grid needs a static empty string to refer to; a
// temporary would dangle.
const std::string EmptyText;

}  // namespace

void TCheckGrid::Reset(int cols, int rows)
{
    // A negative count clamps to 0. Every cell is rebuilt and every column target goes back to 0.
    cols_ = std::max(cols, 0);
    rows_.assign(static_cast<std::size_t>(std::max(rows, 0)),
                 std::vector<TCheckGridCell>(static_cast<std::size_t>(cols_)));
    columnTargets_.assign(static_cast<std::size_t>(cols_), 0);
}

void TCheckGrid::SetColCount(int cols)
{
    // Every row is resized to keep the grid rectangular. New target slots start at 0, and
    // shrinking drops the cells and targets of the removed columns.
    cols_ = std::max(cols, 0);
    for (auto& row : rows_)
        row.resize(static_cast<std::size_t>(cols_));
    columnTargets_.resize(static_cast<std::size_t>(cols_), 0);
}

void TCheckGrid::SetRowCount(int rows)
{
    // New rows take cols_ cells, so cols_ must already hold the current column count.
    rows_.resize(static_cast<std::size_t>(std::max(rows, 0)),
                 std::vector<TCheckGridCell>(static_cast<std::size_t>(cols_)));
}

bool TCheckGrid::Contains(int col, int row) const noexcept
{
    return col >= 0 && col < cols_ && row >= 0 && row < RowCount();
}

const TCheckGridCell* TCheckGrid::Cell(int col, int row) const
{
    if (!Contains(col, row))
        return nullptr;
    return &rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

TCheckGridCell* TCheckGrid::MutableCell(int col, int row)
{
    if (!Contains(col, row))
        return nullptr;
    return &rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

const std::string& TCheckGrid::Text(int col, int row) const
{
    const TCheckGridCell* c = Cell(col, row);
    return c ? c->text : EmptyText;
}

std::uint8_t TCheckGrid::Status(int col, int row) const
{
    const TCheckGridCell* c = Cell(col, row);
    return c ? c->status : std::uint8_t{0};
}

void TCheckGrid::SetText(int col, int row, const std::string& text)
{
    if (TCheckGridCell* c = MutableCell(col, row))
        c->text = text;
}

void TCheckGrid::SetStatus(int col, int row, std::uint8_t status)
{
    if (TCheckGridCell* c = MutableCell(col, row))
        c->status = status;
}

std::int32_t TCheckGrid::ColumnTarget(int col) const
{
    if (col < 0 || col >= cols_)
        return 0;
    return columnTargets_[static_cast<std::size_t>(col)];
}

int TCheckGrid::TargetColumn(const std::string& name, std::int32_t id)
{
    // The search starts at column 1 and so never returns column 0. A column matches only when both
    // its id and its row-0 title match. With no rows nothing can match or be titled, so every call
    // appends a column. Example: with 3 columns and no match, the call returns 3 and the grid then
    // has 4 columns.
    for (int c = 1; c < cols_; ++c)
        if (columnTargets_[static_cast<std::size_t>(c)] == id && RowCount() > 0 && Text(c, 0) == name)
            return c;
    const int c = cols_;
    SetColCount(cols_ + 1);
    SetColumnTarget(c, name, id);
    return c;
}

void TCheckGrid::SetColumnTarget(int col, const std::string& name, std::int32_t id)
{
    if (col < 0 || col >= cols_)
        return;
    columnTargets_[static_cast<std::size_t>(col)] = id;
    SetText(col, 0, name);
}

void TCheckGrid::PutEntry(int col, int row, const std::string& text, const TsvydataLocation& entry)
{
    TCheckGridCell* c = MutableCell(col, row);
    if (!c)
        return;
    // The first entry always fills the cell. A later entry replaces the shown text only when its
    // status is at least the cell's current status. Example: an opening entry with status 0, then
    // a closing entry with status 10, leaves the cell showing 10, and both entries are kept.
    if (c->entries.empty() || entry.status >= c->status) {
        c->text = text;
        c->status = entry.status;
        c->filledStatus = entry.status;
    }
    c->entries.push_back(entry);
}

bool ToggleRemeasureMark(TCheckGrid& grid, int col, int row, bool mark)
{
    // Column 0 and row 0 never toggle.
    if (col < 1 || row < 1 || !grid.Contains(col, row) || IsBlankText(grid.Text(col, row)))
        return false;
    const std::uint8_t s = grid.Status(col, row);
    std::uint8_t n = s;
    if (mark) {
        if (s == StatusNormal)
            n = StatusRemeasureWanted;
        else if (s == StatusOverLimitAccepted)
            n = StatusOverLimit;
    } else {
        if (s == StatusRemeasureWanted)
            n = StatusNormal;
        else if (s == StatusOverLimit)
            n = StatusOverLimitAccepted;
    }
    // Statuses the mapping does not cover, 255 among them, leave n equal to s.
    if (n == s)
        return false;
    grid.SetStatus(col, row, n);
    return true;
}

void CollectCellStatuses(const TCheckGrid& grid, TsvydataLocations& flagged, TsvydataLocations& others)
{
    for (int c = 1; c < grid.ColCount(); ++c)
        for (int r = 1; r < grid.RowCount(); ++r) {
            if (IsBlankText(grid.Text(c, r)))
                continue;
            // Group is the row and member the column. Any status above 10 goes to flagged.
            const TsvydataLocation loc{r, c, grid.Status(c, r)};
            (loc.status > StatusOverLimitAccepted ? flagged : others).push_back(loc);
        }
}

TsvydataLocations CellEntries(const TCheckGrid& grid, const TsvydataLocations& cells)
{
    TsvydataLocations out;
    for (const TsvydataLocation& loc : cells) {
        // Member is the column and group the row, matching the order CollectCellStatuses stores
        // them in.
        const TCheckGridCell* c = grid.Cell(loc.member, loc.group);
        if (!c)
            continue;
        // Example: entries with statuses 0 and 10 leave the cell filled with 10. Marking turns
        // that into 254, so here the entry with 10 comes out as 254 and the entry with 0 stays 0.
        const bool edited = c->status != c->filledStatus;
        for (TsvydataLocation e : c->entries) {
            if (edited && e.status == c->filledStatus)
                e.status = c->status;
            out.push_back(e);
        }
    }
    return out;
}
