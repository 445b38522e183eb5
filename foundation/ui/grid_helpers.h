#pragma once
// Grid helpers shared by the windows. A grid's fixed title row is its ordinary row 0.

class QColor;
class QPainter;
class QTableWidget;

// firstRow 0 empties the grid: no rows and no columns. Otherwise deletes the rows from the
// last one up to firstRow and keeps the rows above it and the columns.
void ClearGridRows(QTableWidget& grid, int firstRow);
// The same operation under the name the network window uses.
void ClearGrid(QTableWidget& grid, int firstRow);

// Draws the text of cell (col, row) in color, 3 pixels right of and below the cell's
// top-left corner and clipped to the cell, with painter on the grid's viewport (as in a
// delegate's paint). The painter's pen and clipping are left as they were.
void PaintCellText(QTableWidget& grid, QPainter& painter, int col, int row, const QColor& color);
