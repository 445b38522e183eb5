/*
 * Fills the there-and-back grid on the check page. Observer, recorder, weather and station texts
 * from the station page build a station header. CurrentStationResults uses it to get the current
 * station's result section, which may change the project folder. ThereAndBackRows then compares
 * that section with the stored files in the project's SURVEY folder. The two radio buttons only
 * choose distances or height differences, and each click refills the whole grid.
 */
#include "measuring/ui/check_page.h"

#include <QRadioButton>
#include <QTableWidget>

#include "foundation/ui/grid_helpers.h"
#include "measuring/run_paths.h"
#include "measuring/station_save.h"
#include "measuring/there_and_back.h"
#include "measuring/ui/settings_pages.h"
#include "measuring/ui/widget_access.h"
#include "records/observation_records.h"

namespace rondavo {

TCheckPage::TCheckPage(const TMainContext& context, TStationPage& stationPage,
                       std::function<void(const std::string&)> showProjectDir, QObject* parent)
    : QObject(parent),
      ctx_(context),
      stationPage_(stationPage),
      showProjectDir_(std::move(showProjectDir)),
      distances_(Child<QRadioButton>(context.form, "RadioButton6")),
      heights_(Child<QRadioButton>(context.form, "RadioButton7")),
      grid_(Child<QTableWidget>(context.form, "sgrd_chk"))
{
    connect(distances_, &QRadioButton::clicked, this, &TCheckPage::KindClick);
    connect(heights_, &QRadioButton::clicked, this, &TCheckPage::KindClick);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The radio buttons and the grid are enabled here, whatever state the form gives them.
    for (QWidget* w : std::initializer_list<QWidget*>{distances_, heights_, grid_}) w->setEnabled(true);
}

void TCheckPage::KindClick()
{
    // Only RadioButton6 is tested; when it is unchecked the grid shows height differences.
    FillThereAndBackGrid(distances_->isChecked());
}

void TCheckPage::FillThereAndBackGrid(bool distances)
{
    TStationPageTexts page;
    page.observer = stationPage_.ObserverText();
    page.recorder = stationPage_.RecorderText();
    page.weather = stationPage_.WeatherText();
    page.stationEdit = stationPage_.StationEditText();
    const TstnHeader header = BuildStationHeader(ctx_.instrument->CurrentDriver.get(), page);
    std::vector<std::string> results;
    bool changedProject = false;
    std::string refused;
    const bool have = CurrentStationResults(*ctx_.state, header, page.stationEdit, ctx_.clock->now(), results,
                                            &changedProject, &refused);
    // A changed project folder is shown even when no results follow.
    if (changedProject) showProjectDir_(ctx_.state->ProjectDir);
    // This notice comes before the early return, because a saved file that could not be read is
    // one reason have is false.
    if (!refused.empty()) ctx_.dialogs->notice("", refused);
    if (!have) return;

    // Row 0 stays as the header; data start at row 1, which is why the row count below is 1 plus
    // the row count.
    ClearGridRows(*grid_, 1);
    // The station named in the section wins; the state's StationName is only the fallback.
    const std::string station = ResultSectionStation(results, ctx_.state->StationName);
    // refused is reused here; ThereAndBackRows leaves it empty when no file was passed over, so
    // the earlier notice is not shown twice.
    const TThereAndBackRows rows = ThereAndBackRows(results, station, ProjectSubFolder(ctx_.state->ProjectDir, SurveyDirName),
                                                    distances, &refused);
    grid_->setRowCount(1 + static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        // SetCellText takes the column before the row.
        SetCellText(grid_, 0, r, rows[i].target);
        SetCellText(grid_, 1, r, rows[i].own);
        SetCellText(grid_, 2, r, rows[i].other);
        SetCellText(grid_, 3, r, rows[i].diffMm);
    }
    WidenColumnsToFit(*grid_);
    // The stored file passed over is told: its values would have been compared as 0.
    if (!refused.empty()) ctx_.dialogs->notice("", refused);
}

}  // namespace rondavo
