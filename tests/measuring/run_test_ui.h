/*
 * Keeps the run's window as maps from component name to value, with each grid's title row as row
 * 0, and carries the measuring thread's work to the constructing thread through a queue of shared
 * jobs. Sync blocks its caller until ServeOne has run the job on that thread or CloseSync drops it
 * unstarted; Post only enqueues. The test thread drains the queue inside ServeFor, ServeAwhile or
 * the run's ServeUntil, and afterJob and onServeUntil let a test act at those points.
 */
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
    // selected is the last SelectRow value, -1 before any; columns is fixed when the grid is made.
    struct Grid {
        std::vector<std::vector<std::string>> rows;  // row 0 the titles
        std::size_t columns = 0;
        std::set<int> hidden;
        int selected = -1;
    };

    // Setters record a failure for an unseeded name but still add it; getters return an empty or
    // zero value.
    TTestRunUi() : uiThread_(std::this_thread::get_id())
    {
        texts = {{"btnSVY", "开始"},   {"btnSVYStatus", "测量就绪"}, {"Label12", "观测目标点"}, {"Label30", "/"},
                 {"Label1", ""},       {"Label31", ""},              {"Edit1", "1"},            {"Edit4", "1"},
                 {"Edit2", "0"},       {"Edit3", "12.0"},            {"Edit8", "1013.0"},       {"Edit13", "2"},
                 {"Edit9", ""},        {"Edit10", ""},               {"ComboBox8", "晴"},       {"cmb_stnname", "STN_A"}};
        checks = {{"CheckBox1", true}};
        visible = {{"Panel5", false}};
        tags = {{"LblCrntSetNum", 1}, {"Button15", 0}};
        grids["sgrd_crntSet"] = MakeGrid({"点名", "镜位", "方向值", "天顶距", "斜距", "L", "Z", "D", "PrismID"}, {5, 6, 7, 8});
        grids["SGRD_learnpnt"] =
            MakeGrid({"点名", "方向值", "天顶距", "数据来源", "平距", "高差", "目标高", "棱镜号"}, {3, 5, 6, 7});
    }

    // columns is the title count, so every row added later by FillGridRow or SetRowCount has
    // exactly that many cells.
    static Grid MakeGrid(const std::vector<std::string>& titles, const std::set<int>& hidden)
    {
        Grid g;
        g.rows.push_back(titles);
        g.columns = titles.size();
        g.hidden = hidden;
        return g;
    }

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
    // Called once, on entering the next ServeUntil: what happens while the window waits.
    std::function<void()> onServeUntil;

    // Serves the measuring thread until done() holds; false (and a failure) after timeoutMs.
    bool ServeFor(const std::function<bool()>& done, int timeoutMs = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "the run did not get there in time; last status "
                              << (statuses.empty() ? std::string() : statuses.back());
                return false;
            }
            if (ServeOne()) continue;
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !queue_.empty(); });
        }
        return true;
    }

    // Serves whatever comes for ms milliseconds.
    void ServeAwhile(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // Unlike ServeFor it records no failure: it runs whatever arrives until ms milliseconds
        // have passed.
        while (std::chrono::steady_clock::now() < end) {
            if (ServeOne()) continue;
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !queue_.empty(); });
        }
    }

    // No UI-thread check here; a grid name missing from grids is created empty, and the .at()
    // calls then throw.
    std::string& Cell(const char* grid, int col, int row) { return grids[grid].rows.at(row).at(col); }
    void FillGridRow(const char* grid, int row, const std::vector<std::string>& cells)
    {
        Grid& g = grids[grid];
        if (g.rows.size() <= static_cast<std::size_t>(row)) g.rows.resize(row + 1, std::vector<std::string>(g.columns));
        for (std::size_t c = 0; c < cells.size() && c < g.columns; ++c) g.rows[row][c] = cells[c];
    }

    // ---- IRunUi
    bool Sync(std::function<void()> job) override
    {
        // On the UI thread the job runs inline, because queueing it would wait on a queue that
        // only this same thread serves.
        if (std::this_thread::get_id() == uiThread_) {
            if (closed_) return false;
            job();
            return true;
        }
        auto j = std::make_shared<Job>();
        j->run = std::move(job);
        std::unique_lock<std::mutex> lock(mutex_);
        if (closed_) return false;
        queue_.push_back(j);
        changed_.notify_all();
        // changed_ is shared with the serving loop, so both Sync and ServeOne use notify_all to
        // reach the right waiter.
        changed_.wait(lock, [&] { return j->done || (closed_ && !j->started); });
        return j->done;
    }

    void Post(std::function<void()> job) override
    {
        auto j = std::make_shared<Job>();
        j->run = std::move(job);
        std::lock_guard<std::mutex> lock(mutex_);
        // After CloseSync a posted job is dropped without any failure.
        if (closed_) return;
        queue_.push_back(j);
        changed_.notify_all();
    }

    void ServeUntil(const std::function<bool()>& done) override
    {
        OnUiThread("ServeUntil");
        if (onServeUntil) {
            // The hook is moved out and cleared before it runs, so it fires once, and a hook that
            // sets a new onServeUntil keeps it for the next call.
            const std::function<void()> hook = std::move(onServeUntil);
            onServeUntil = nullptr;
            hook();
        }
        ServeFor(done);
    }

    void CloseSync() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        // Jobs still queued are discarded; one that ServeOne already popped runs to its end.
        queue_.clear();
        changed_.notify_all();
    }

    std::string Text(const std::string& name) override
    {
        OnUiThread(name);
        auto it = texts.find(name);
        if (it == texts.end()) {
            ADD_FAILURE() << "no text component " << name;
            return {};
        }
        return it->second;
    }

    void SetText(const std::string& name, const std::string& text) override
    {
        OnUiThread(name);
        if (!texts.count(name)) ADD_FAILURE() << "no text component " << name;
        texts[name] = text;
        // statuses keeps each btnSVYStatus caption in order, and ServeFor's timeout message
        // reports its last entry.
        if (name == "btnSVYStatus") statuses.push_back(text);
    }

    bool Checked(const std::string& name) override
    {
        OnUiThread(name);
        auto it = checks.find(name);
        if (it == checks.end()) {
            ADD_FAILURE() << "no check box " << name;
            return false;
        }
        return it->second;
    }

    void SetVisible(const std::string& name, bool shown) override
    {
        OnUiThread(name);
        if (!visible.count(name)) ADD_FAILURE() << "no panel " << name;
        visible[name] = shown;
    }

    int Tag(const std::string& name) override
    {
        OnUiThread(name);
        if (!tags.count(name)) ADD_FAILURE() << "no tag of " << name;
        return tags[name];
    }

    void SetTag(const std::string& name, int tag) override
    {
        OnUiThread(name);
        if (!tags.count(name)) ADD_FAILURE() << "no tag of " << name;
        tags[name] = tag;
    }

    void SetCaption(const std::string& text) override
    {
        OnUiThread("caption");
        caption = text;
        captions.push_back(text);
    }

    void ShowPage(const std::string& book, const std::string& page) override
    {
        OnUiThread(book);
        shownPage = book + "/" + page;
    }

    std::string Cell(const std::string& grid, int col, int row) override
    {
        const Grid& g = GridOf(grid);
        // Out-of-range reads return empty rather than failing; row 0 is the title row, so data
        // rows start at 1.
        if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= g.rows.size() ||
            static_cast<std::size_t>(col) >= g.columns)
            return {};
        return g.rows[row][col];
    }

    void SetCell(const std::string& grid, int col, int row, const std::string& text) override
    {
        Grid& g = GridOf(grid);
        if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= g.rows.size() ||
            static_cast<std::size_t>(col) >= g.columns)
            return;
        g.rows[row][col] = text;
    }

    int RowCount(const std::string& grid) override { return static_cast<int>(GridOf(grid).rows.size()); }

    void SetRowCount(const std::string& grid, int rows) override
    {
        Grid& g = GridOf(grid);
        // Shrinking to 0 drops the title row as well; added rows have g.columns empty cells.
        g.rows.resize(rows < 0 ? 0 : rows, std::vector<std::string>(g.columns));
    }

    bool ColumnHidden(const std::string& grid, int col) override { return GridOf(grid).hidden.count(col) > 0; }
    void SelectRow(const std::string& grid, int row) override { GridOf(grid).selected = row; }
    // Only the thread check and the grid lookup take effect.
    void FitColumn(const std::string& grid, int) override { GridOf(grid); }

    rondavo::TLimitEdits LimitEdits() override
    {
        OnUiThread("limits");
        return limits;
    }

    void ShowProjectDir(const std::string& dir) override
    {
        OnUiThread("project");
        projectShown = dir;
    }

    void UpdateSetCountLabel() override
    {
        OnUiThread("set count");
        ++setCountUpdates;
    }

private:
    // started and done are read and written only under mutex_.
    struct Job {
        std::function<void()> run;
        bool started = false;
        bool done = false;
    };

    bool ServeOne()
    {
        std::shared_ptr<Job> job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) return false;
            job = queue_.front();
            queue_.pop_front();
            // Marking started under the lock tells a Sync waiting through a close that this job
            // will still finish.
            job->started = true;
        }
        job->run();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job->done = true;
        }
        changed_.notify_all();
        // afterJob runs after done is published and the waiter notified, once per job, so a test
        // acts exactly at that job boundary.
        if (afterJob) afterJob();
        return true;
    }

    void OnUiThread(const std::string& what) const
    {
        // The failure is nonfatal: the access still goes ahead.
        if (std::this_thread::get_id() != uiThread_) ADD_FAILURE() << what << " used off the UI thread";
    }

    Grid& GridOf(const std::string& name)
    {
        OnUiThread(name);
        auto it = grids.find(name);
        if (it == grids.end()) {
            ADD_FAILURE() << "no grid " << name;
            // The missing grid is created with zero columns, so later Cell reads return empty and
            // SetCell does nothing.
            return grids[name];
        }
        return it->second;
    }

    // Captured at construction; OnUiThread and Sync compare against it.
    const std::thread::id uiThread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> queue_;
    // Once set it is never cleared: Sync and Post refuse every later job.
    bool closed_ = false;
};
