/*
 * Works on QTableWidget grids: clearing rows, sizing columns to their text and painting one cell's
 * text. Column widths are only raised. CellTextWidth measures one item, ColumnTextWidth takes the
 * widest item, and WidenColumnTo applies that width only when it exceeds the current one.
 * GridFullWidth adds the visible column widths to the frame and scroll bar.
 */
#include "foundation/ui/grid_helpers.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

void ClearGridRows(QTableWidget& grid, int firstRow)
{
    if (firstRow == 0) {
        // clear() also drops the header items; the counts are then set to zero so no empty rows or
        // columns remain.
        grid.clear();
        grid.setRowCount(0);
        grid.setColumnCount(0);
        return;
    }
    // Removing from the bottom keeps the indexes of the rows still to go valid. Example: 5 rows
    // with firstRow 2 removes rows 4, 3 and 2 and leaves rows 0 and 1.
    for (int r = grid.rowCount() - 1; r >= firstRow && r >= 0; --r)
        grid.removeRow(r);
}

void ClearGrid(QTableWidget& grid, int firstRow) { ClearGridRows(grid, firstRow); }

namespace {

// The width one cell needs for its text; 0 for an empty cell.
int CellTextWidth(const QTableWidgetItem* item)
{
    if (!item || item->text().isEmpty())
        return 0;
    // Measured in the item's own font, so a cell with a different font gets its true width; a
    // 50-pixel text needs 58.
    return QFontMetrics(item->font()).horizontalAdvance(item->text()) + CellTextPadding;
}

void WidenColumnTo(QTableWidget& grid, int col, int need)
{
    if (need > grid.columnWidth(col))
        grid.setColumnWidth(col, need);
}

bool ColumnShown(const QTableWidget& grid, int col)
{
    // Out-of-range and hidden columns fail this test, so the widening calls never change a hidden
    // column's width.
    return col >= 0 && col < grid.columnCount() && !grid.isColumnHidden(col);
}

}  // namespace

int ColumnTextWidth(const QTableWidget& grid, int col)
{
    int need = 0;
    for (int r = 0; r < grid.rowCount(); ++r)
        need = std::max(need, CellTextWidth(grid.item(r, col)));
    return need;
}

void WidenColumnToFit(QTableWidget& grid, int col)
{
    if (ColumnShown(grid, col))
        WidenColumnTo(grid, col, ColumnTextWidth(grid, col));
}

void WidenColumnToCell(QTableWidget& grid, int row, int col)
{
    if (ColumnShown(grid, col))
        WidenColumnTo(grid, col, CellTextWidth(grid.item(row, col)));
}

void WidenColumnsToFit(QTableWidget& grid)
{
    for (int c = 0; c < grid.columnCount(); ++c)
        WidenColumnToFit(grid, c);
}

int GridFullWidth(const QTableWidget& grid)
{
    // The frame is counted on both sides, and the scroll bar's hinted width is always added, so
    // the result leaves room for it.
    int width = 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid.columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            width += grid.columnWidth(c);
    return width;
}

void PaintCellText(QTableWidget& grid, QPainter& painter, int col, int row, const QColor& color)
{
    const QTableWidgetItem* item = grid.item(row, col);
    const QString text = item ? item->text() : QString();
    const QRect cell = grid.visualRect(grid.model()->index(row, col));
    // visualRect gives an empty rectangle for a cell that has no place in the view; such a cell,
    // or one with no text, draws nothing.
    if (cell.isEmpty() || text.isEmpty())
        return;
    painter.save();
    // IntersectClip narrows any clip the painter already has instead of replacing it; save and
    // restore put the pen and clip back afterwards.
    painter.setClipRect(cell, Qt::IntersectClip);
    painter.setPen(color);
    painter.drawText(cell.adjusted(3, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     text);
    painter.restore();
}
