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

// Room a cell needs beyond its text: the 3 pixels it is drawn in from the left, and as
// much again on the right.
inline constexpr int CellTextPadding = 8;
// The width column col needs to show every cell's text in full (font metrics of each item).
int ColumnTextWidth(const QTableWidget& grid, int col);
// Widens each column whose texts do not fit, never narrows one: widths set by the window
// stay as minimums. Hidden columns keep their width.
void WidenColumnsToFit(QTableWidget& grid);
void WidenColumnToFit(QTableWidget& grid, int col);
// The same for one cell just written: the column widens to that cell's text if it must.
void WidenColumnToCell(QTableWidget& grid, int row, int col);
// The width the grid widget needs to show all its visible columns without scrolling sideways.
int GridFullWidth(const QTableWidget& grid);

// Draws the text of cell (col, row) in color, 3 pixels right of and below the cell's
// top-left corner and clipped to the cell, with painter on the grid's viewport (as in a
// delegate's paint). The painter's pen and clipping are left as they were.
void PaintCellText(QTableWidget& grid, QPainter& painter, int col, int row, const QColor& color);
