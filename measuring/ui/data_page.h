#pragma once
// The data page: the station file list chkboxstn (a checkable list of the files of the
// project's SURVEY folder) with its counts, "全显", "按时间排序", "备/用", the preview tree
// tvStn with "方向置零", and "手动存盘". The rules live in station_list.h,
// set_aside_rename.h and station_preview.h.

#include <functional>
#include <string>
#include <vector>

#include <QObject>

#include "measuring/ui/main_context.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QSpinBox;
class QTreeWidget;

namespace rondavo {

class TStationPage;

class TDataPage : public QObject {
    Q_OBJECT
public:
    TDataPage(const TMainContext& context, TStationPage& stationPage,
              std::function<void(const std::string&)> showProjectDir, QObject* parent = nullptr);

    // The project's SURVEY folder; empty without a project.
    std::string SurveyFolder() const;

    // Refills chkboxstn and Label4.
    void FillStationList(bool showAll, bool byTime);
    // The item names, the checked ones, the current one ("" when none), in list order.
    std::vector<std::string> ItemNames() const;
    std::vector<std::string> CheckedNames() const;
    std::string CurrentName() const;

    // ---- handlers
    void Button9Click();    // "刷新"
    void CheckBox9Click();  // every item's mark to the box's state
    void Button33Click();   // "备/用"
    void chkboxstnClick();  // Label16 and the preview
    void UpdateSelectionLabel();
    void Button8Click();    // "方向置零"
    void Button23Click();   // "手动存盘"
    void UpDown1Change();   // columns of the list

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPreview(const std::string& name);

    TMainContext ctx_;
    TStationPage& stationPage_;
    std::function<void(const std::string&)> showProjectDir_;
    QListWidget* list_;        // chkboxstn
    QLabel* countLabel_;       // Label4
    QLabel* selectionLabel_;   // Label16
    QCheckBox* showAll_;       // CheckBox15
    QCheckBox* byTime_;        // CheckBox23
    QCheckBox* preview_;       // CheckBox18
    QTreeWidget* tree_;        // tvStn
    QSpinBox* columns_;        // UpDown1
};

}  // namespace rondavo
