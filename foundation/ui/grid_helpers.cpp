#include "foundation/ui/grid_helpers.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QTableWidget>

void ClearGridRows(QTableWidget& grid, int firstRow)
{
    if (firstRow == 0) {
        grid.clear();
        grid.setRowCount(0);
        grid.setColumnCount(0);
        return;
    }
    for (int r = grid.rowCount() - 1; r >= firstRow && r >= 0; --r)
        grid.removeRow(r);
}

void ClearGrid(QTableWidget& grid, int firstRow) { ClearGridRows(grid, firstRow); }

void PaintCellText(QTableWidget& grid, QPainter& painter, int col, int row, const QColor& color)
{
    const QTableWidgetItem* item = grid.item(row, col);
    const QString text = item ? item->text() : QString();
    const QRect cell = grid.visualRect(grid.model()->index(row, col));
    if (cell.isEmpty() || text.isEmpty())
        return;
    painter.save();
    painter.setClipRect(cell, Qt::IntersectClip);
    painter.setPen(color);
    painter.drawText(cell.adjusted(3, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     text);
    painter.restore();
}
