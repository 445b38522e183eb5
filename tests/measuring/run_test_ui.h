#pragma once
// The main window as the run sees it, for tests and benchmarks: components as plain values,
// and a job queue that the test's own thread serves (it is the "UI thread": the thread
// that creates this object). Every component access off that thread fails the test, so a
// step that forgot its synchronous call shows up.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "measuring/run_ui.h"

class TTestRunUi : public rondavo::IRunUi {
public:
    struct Grid {
        std::vector<std::vector<std::string>> rows;  // row 0 the titles
        std::size_t columns = 0;
        std::set<int> hidden;
        int selected = -1;
    };

    TTestRunUi();

    static Grid MakeGrid(const std::vector<std::string>& titles, const std::set<int>& hidden);

    // ---- what the tests set and read (on the test's thread)
    std::map<std::string, std::string> texts;
    std::map<std::string, bool> checks;
    std::map<std::string, bool> visible;
    std::map<std::string, int> tags;
    std::map<std::string, Grid> grids;
    rondavo::TLimitEdits limits;
    std::string caption = "导线测量";
    std::vector<std::string> captions;  // every caption set, in order
    std::vector<std::string> statuses;  // every status caption set, in order
    std::string projectShown;
    std::string shownPage;
    int setCountUpdates = 0;
    // Called after each job the test thread ran for the measuring thread.
    std::function<void()> afterJob;

    // Serves the measuring thread until done() holds; false (and a failure) after timeoutMs.
    bool ServeFor(const std::function<bool()>& done, int timeoutMs = 30000);

    // Serves whatever comes for ms milliseconds.
    void ServeAwhile(int ms);

    std::string& Cell(const char* grid, int col, int row);
    void FillGridRow(const char* grid, int row, const std::vector<std::string>& cells);

    // ---- IRunUi
    bool Sync(std::function<void()> job) override;
    void Post(std::function<void()> job) override;
    void ServeUntil(const std::function<bool()>& done) override;
    void CloseSync() override;
    std::string Text(const std::string& name) override;
    void SetText(const std::string& name, const std::string& text) override;
    bool Checked(const std::string& name) override;
    void SetVisible(const std::string& name, bool shown) override;
    int Tag(const std::string& name) override;
    void SetTag(const std::string& name, int tag) override;
    void SetCaption(const std::string& text) override;
    void ShowPage(const std::string& book, const std::string& page) override;
    std::string Cell(const std::string& grid, int col, int row) override;
    void SetCell(const std::string& grid, int col, int row, const std::string& text) override;
    int RowCount(const std::string& grid) override;
    void SetRowCount(const std::string& grid, int rows) override;
    bool ColumnHidden(const std::string& grid, int col) override;
    void SelectRow(const std::string& grid, int row) override;
    void FitColumn(const std::string& grid, int) override;
    rondavo::TLimitEdits LimitEdits() override;
    void ShowProjectDir(const std::string& dir) override;
    void UpdateSetCountLabel() override;

private:
    struct Job {
        std::function<void()> run;
        bool started = false;
        bool done = false;
    };

    bool ServeOne();
    void OnUiThread(const std::string& what) const;
    Grid& GridOf(const std::string& name);

    const std::thread::id uiThread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool closed_ = false;
};
