/*
 * Wrappers that move UTF-8 text in and out of combo boxes and table cells, converting through the
 * Qt string helpers. Out-of-range cells read as empty or are ignored on write.
 */
#include "measuring/ui/widget_access.h"

namespace rondavo {

void SetComboText(QComboBox* c, const std::string& s)
{
    const QString text = ToQString(s);
    // In an editable box the text is set directly. Otherwise a text that matches no item gives
    // index -1, which leaves the box with no current item.
    if (c->isEditable()) {
        c->setEditText(text);
        return;
    }
    c->setCurrentIndex(c->findText(text));
}

void SetComboItemsKeepText(QComboBox* c, const std::vector<std::string>& items)
{
    // The text is read before clear(), since clearing drops it.
    const QString text = c->currentText();
    const QSignalBlocker block(c);
    c->clear();
    for (const std::string& item : items) c->addItem(ToQString(item));
    const int index = c->findText(text);
    if (index >= 0) c->setCurrentIndex(index);
    if (c->isEditable()) c->setEditText(text);
}

std::string CellText(const QTableWidget* grid, int col, int row)
{
    // Column comes before row. Negative or too-large indices give an empty string rather than
    // touching the grid.
    if (row < 0 || col < 0 || row >= grid->rowCount() || col >= grid->columnCount()) return {};
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? ToStdString(item->text()) : std::string();
}

void SetCellText(QTableWidget* grid, int col, int row, const std::string& s)
{
    if (row < 0 || col < 0 || row >= grid->rowCount() || col >= grid->columnCount()) return;
    QTableWidgetItem* item = grid->item(row, col);
    // Cells without an item get one on first write, and the grid takes ownership of it.
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    item->setText(ToQString(s));
}

}  // namespace rondavo
