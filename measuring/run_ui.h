#pragma once
// What the measuring run needs of the main window. Components are named as the window
// names them (objectName): "btnSVY", "btnSVYStatus", "Panel5", "Label30", "Edit1",
// "CheckBox1", "cmb_stnname", the grids "sgrd_crntSet" and "SGRD_learnpnt", ...
//
// Threads: Sync and Post may be called from any thread; everything else only on the UI
// thread, that is inside a job handed to Sync or Post, or in a handler of the window. The
// window implements it over its widgets with its own job queue; tests implement it over
// plain values.

#include <functional>
#include <string>

#include "measuring/meas_settings.h"

namespace rondavo {

class IRunUi {
public:
    virtual ~IRunUi() = default;

    // ---- from the measuring thread
    // Runs job on the UI thread and waits until it has finished. False when the window is
    // going away: the job was not run and will not be.
    virtual bool Sync(std::function<void()> job) = 0;
    // Hands job to the UI thread without waiting (dropped once the window is going away).
    virtual void Post(std::function<void()> job) = 0;

    // ---- on the UI thread
    // Runs the measuring thread's synchronous calls (and the questions it asks) until
    // done() holds; the user's input is not taken meanwhile.
    virtual void ServeUntil(const std::function<bool()>& done) = 0;
    // From now on Sync refuses every job that has not started; waiting callers return.
    virtual void CloseSync() = 0;

    // Caption of a button or label, text of an edit or combo box.
    virtual std::string Text(const std::string& name) = 0;
    virtual void SetText(const std::string& name, const std::string& text) = 0;
    virtual bool Checked(const std::string& name) = 0;
    virtual void SetVisible(const std::string& name, bool visible) = 0;
    // The component's Tag (an integer kept with it).
    virtual int Tag(const std::string& name) = 0;
    virtual void SetTag(const std::string& name, int tag) = 0;
    // The main window's caption.
    virtual void SetCaption(const std::string& text) = 0;
    // Makes page the current page of the notebook book.
    virtual void ShowPage(const std::string& book, const std::string& page) = 0;

    // Grids; row 0 is the title row. A cell outside the grid reads "" and is not written.
    virtual std::string Cell(const std::string& grid, int col, int row) = 0;
    virtual void SetCell(const std::string& grid, int col, int row, const std::string& text) = 0;
    virtual int RowCount(const std::string& grid) = 0;
    // Rows past the new count are dropped; new rows are empty.
    virtual void SetRowCount(const std::string& grid, int rows) = 0;
    virtual bool ColumnHidden(const std::string& grid, int col) = 0;
    virtual void SelectRow(const std::string& grid, int row) = 0;
    virtual void FitColumn(const std::string& grid, int col) = 0;

    // The limit page's edits (the run copies MeasLimits from them at its start).
    virtual TLimitEdits LimitEdits() = 0;
    // The project folder became dir (Label11 and the folder tree show it).
    virtual void ShowProjectDir(const std::string& dir) = 0;
    // The set count label of the task page from TaskList.
    virtual void UpdateSetCountLabel() = 0;
};

// Component names the run uses.
namespace ui_names {
inline constexpr char StartButton[] = "btnSVY";
inline constexpr char StatusButton[] = "btnSVYStatus";
inline constexpr char ControlPanel[] = "Panel5";
inline constexpr char MeasGrid[] = "sgrd_crntSet";
inline constexpr char LearnGrid[] = "SGRD_learnpnt";
inline constexpr char CurrentSetLabel[] = "LblCrntSetNum";
inline constexpr char SetCountLabel[] = "LblSetsSum";
inline constexpr char StationBox[] = "cmb_stnname";
}  // namespace ui_names

}  // namespace rondavo
