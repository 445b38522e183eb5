#pragma once
// The station comparison window "测站比较": the common points of two stations, station
// B's fitted onto station A's (shift and rotation, scale 1), the remaining differences in
// millimetres in the grid and m0 with the flagged gross errors in the memo. The work is
// TStationComparison's; this class lays out the components and carries their events.
//
// Use: create it (a window of its own, parent the main window), give it the two stations
// (OpenFiles for two station files, or SetStations for points at hand) and show() it. It
// is not modal; closing hides it, and it can compare again with other settings.
#include <QWidget>

#include <string>

#include "foundation/value_types.h"
#include "network/station_comparison.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class Tform_compair : public QWidget {
    Q_OBJECT
public:
    explicit Tform_compair(QWidget* parent = nullptr);

    TStationComparison& Comparison() noexcept { return comparison_; }
    TKorviPoints& PointsA() noexcept { return comparison_.PointsA; }
    TKorviPoints& PointsB() noexcept { return comparison_.PointsB; }
    const TcompairPoints& Pairs() const noexcept { return comparison_.Pairs; }

    // The two stations' points and the names the combo boxes show.
    void SetStations(const std::string& nameA, const TKorviPoints& pointsA,
                     const std::string& nameB, const TKorviPoints& pointsB);
    // The points of two station files (full paths), station A turned so that its first
    // target with direction and distance lies on azimuth 0.2 rad, station B on 0; the
    // combo boxes show the file names. False when a file does not exist or its result
    // section is refused (refusal, when given, then tells why): then the window is not to
    // be shown.
    bool OpenFiles(const std::string& fileA, const std::string& fileB, std::string* refusal = nullptr);

    void CompareStations(float sigma, bool removeGrossErrors);
    void FillGrid();
    void FitWidthToGrid();

public slots:
    void Button1Click();

private:
    TStationComparison comparison_;

    QTabWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* cmbthis = nullptr;
    QComboBox* cmbThat = nullptr;
    QPushButton* Button1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};
