#pragma once
// The point-learning page "点学习": the learning grid SGRD_learnpnt and its buttons. The
// rules live in measuring/point_learning.h; this class moves the grid's rows to them and
// back and wires the components.

#include <QObject>

#include "measuring/point_learning.h"
#include "measuring/ui/main_context.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace rondavo {

class TTaskPage;

class TLearnPage : public QObject {
    Q_OBJECT
public:
    // taskPage gives the current set when the run names none; it must outlive this group.
    TLearnPage(const TMainContext& context, TTaskPage& taskPage, QObject* parent = nullptr);

    QTableWidget* Grid() const { return grid_; }
    TLearnRows Rows() const;
    void SetRows(const TLearnRows& rows);
    // The row last selected by the user (the grid's Tag); 0 when none.
    int SelectedRow() const;

    // ---- handlers
    void Button21Click();  // "导入方向点"
    void Button11Click();  // "照准测量"
    void Button20Click();  // "↑"
    void Button28Click();  // "↓"
    void Button1Click();   // "自学"
    void SGRD_learnpntSelection(int row);

private:
    // The station name, the project folder and the instrument height; the station gets
    // its automatic name first when it has none.
    TLearnSite Site();
    void SelectRow(int row);

    TMainContext ctx_;
    TTaskPage& taskPage_;
    QTableWidget* grid_;
    QCheckBox* autoLearn_;   // CheckBox17 "自动学习"
    QCheckBox* mirrorTurn_;  // CheckBox16 "仪镜变换"
    QLineEdit* instrumentHeight_;  // Edit2
    QComboBox* stationBox_;        // cmb_stnname
};

}  // namespace rondavo
