/*
 * Runs the grid helpers on live QTableWidget objects: ClearGridRows and ClearGrid must leave the
 * expected rows and columns of a filled 5 x 3 grid, and PaintCellText must ink only inside the
 * target cell, in the given colour, handing the painter back with its pen and clipping unchanged.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTableWidget>

#include "foundation/ui/grid_helpers.h"

namespace {

// Creates the single QApplication on first use, since widgets need one; argc and argv are static
// because QApplication requires them to stay valid while it exists.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "foundation_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
    return *static_cast<QApplication*>(QApplication::instance());
}

// Each item reads "r<row>c<col>", so a surviving row shows which row it came from.
void Fill(QTableWidget& grid, int rows, int cols)
{
    grid.setRowCount(rows);
    grid.setColumnCount(cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QString("r%1c%2").arg(r).arg(c)));
}

TEST(GridHelpers, ClearRowsBelowTheHeader)
{
    App();
    struct Case {
        int firstRow;
        int rowsLeft;
        int colsLeft;
    };
    // firstRow is the number of rows kept: 9 keeps all 5, -1 empties the rows but keeps 3 columns,
    // and 0 empties the columns too.
    const Case cases[] = {{1, 1, 3}, {3, 3, 3}, {5, 5, 3}, {9, 5, 3}, {0, 0, 0}, {-1, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstRow);
        for (auto clear : {&ClearGridRows, &ClearGrid}) {
            QTableWidget grid;
            Fill(grid, 5, 3);
            clear(grid, c.firstRow);
            EXPECT_EQ(grid.rowCount(), c.rowsLeft);
            EXPECT_EQ(grid.columnCount(), c.colsLeft);
            for (int r = 0; r < grid.rowCount(); ++r)
                EXPECT_EQ(grid.item(r, 0)->text(), QString("r%1c0").arg(r));
        }
    }
}

TEST(GridHelpers, PaintCellTextInsideTheCellAndRestoresThePainter)
{
    App();
    QTableWidget grid;
    grid.resize(400, 300);
    Fill(grid, 3, 2);
    // Far wider than the 60-pixel column, so the drawing has to be clipped to the cell.
    grid.item(1, 1)->setText("8888888888888888888888888888888888888888");
    grid.setColumnWidth(1, 60);
    grid.setRowHeight(1, 30);
    grid.show();
    // Lets the shown widget lay itself out so visualRect gives the cell's real position.
    QApplication::processEvents();

    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    ASSERT_FALSE(cell.isEmpty());
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QColor before(Qt::red);
    painter.setPen(before);
    PaintCellText(grid, painter, 1, 1, QColor(Qt::blue));
    EXPECT_EQ(painter.pen().color(), before);
    EXPECT_FALSE(painter.hasClipping());
    painter.end();

    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor px = image.pixelColor(x, y);
            if (px == QColor(Qt::white))
                continue;
            ++inked;
            // Every non-white pixel must lie in the cell, at least 2 pixels in from its top-left
            // corner, and be more blue than red.
            ASSERT_TRUE(cell.contains(x, y)) << "ink outside the cell at " << x << "," << y;
            EXPECT_GE(x, cell.left() + 2);
            EXPECT_GE(y, cell.top() + 2);
            EXPECT_GT(px.blue(), px.red());
        }
    EXPECT_GT(inked, 0);

    // A cell without an item, or outside the grid, draws nothing.
    QImage blank(grid.viewport()->size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    QPainter p2(&blank);
    delete grid.takeItem(2, 0);
    PaintCellText(grid, p2, 0, 2, QColor(Qt::blue));
    PaintCellText(grid, p2, 7, 9, QColor(Qt::blue));
    p2.end();
    QImage white(blank.size(), blank.format());
    white.fill(Qt::white);
    EXPECT_EQ(blank, white);
}

}  // namespace
