#pragma once
// The measuring page's grid sgrd_crntSet and the switches that show or hide its columns.
// The grid has nine columns and one title row; target i of the current set has row 2i-1
// in face left and 2i in face right. Columns 5 to 8 (wanted direction, zenith and distance
// readings, prism number) are hidden and always read from the face-left row.

#include <QObject>

#include "measuring/ui/main_context.h"

class QTableWidget;

namespace rondavo {

// Columns of the measuring grid.
inline constexpr int MeasColName = 0;
inline constexpr int MeasColFace = 1;
inline constexpr int MeasColDirection = 2;
inline constexpr int MeasColZenith = 3;
inline constexpr int MeasColDistance = 4;
inline constexpr int MeasColDirCount = 5;
inline constexpr int MeasColZenCount = 6;
inline constexpr int MeasColDistCount = 7;
inline constexpr int MeasColPrism = 8;

// Grid rows of target i (1-based).
constexpr int FaceLeftRow(int target) { return 2 * target - 1; }
constexpr int FaceRightRow(int target) { return 2 * target; }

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
