#pragma once
// The measuring page's grid sgrd_crntSet and the switches that show or hide its columns.
// The grid has nine columns and one title row; target i of the current set has row 2i-1
// in face left and 2i in face right. Columns 5 to 8 (wanted direction, zenith and distance
// readings, prism number) are hidden and always read from the face-left row.

#include <QObject>

#include "measuring/meas_grid.h"
#include "measuring/ui/main_context.h"

class QTableWidget;

namespace rondavo {

class TMeasurePage : public QObject {
    Q_OBJECT
public:
    explicit TMeasurePage(const TMainContext& context, QObject* parent = nullptr);

    QTableWidget* Grid() const { return grid_; }

    // Removes every row below the title row.
    void ClearGrid();
    // Column 1 to 4 visibility from CheckBox19, CheckBox22, CheckBox20, CheckBox21.
    void ColumnSwitchClick();

private:
    TMainContext ctx_;
    QTableWidget* grid_;
};

}  // namespace rondavo
