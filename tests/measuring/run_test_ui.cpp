/*
 * Defines the test window's members out of line: a constructor that seeds the components with
 * their start values, the job queue that lets the measuring thread hand work to the constructing
 * thread, and component accessors over plain maps. The measuring thread calls Sync or Post, and
 * the test thread drains the queue through ServeFor, ServeAwhile or ServeUntil, each running jobs
 * one at a time through ServeOne. mutex_ and changed_ guard the queue and each job's started and
 * done flags, and CloseSync ends the exchange for good.
 */
#include "tests/measuring/run_test_ui.h"

// The constructing thread becomes the UI thread; any component name not seeded below fails the
// test at its first access.
TTestRunUi::TTestRunUi() : uiThread_(std::this_thread::get_id())
{
    texts = {{"btnSVY", "开始"},   {"btnSVYStatus", "测量就绪"}, {"Label12", "观测目标点"}, {"Label30", "/"},
             {"Label1", ""},       {"Label31", ""},              {"Edit1", "1"},            {"Edit4", "1"},
             {"Edit2", "0"},       {"Edit3", "12.0"},            {"Edit8", "1013.0"},       {"Edit13", "2"},
             {"Edit9", ""},        {"Edit10", ""},               {"ComboBox8", "晴"},       {"cmb_stnname", "STN_A"}};
    checks = {{"CheckBox1", true}};
    visible = {{"Panel5", false}};
    tags = {{"LblCrntSetNum", 1}, {"Button15", 0}};
    // Row 0 of each grid holds its titles; sgrd_crntSet hides L, Z, D and PrismID (5 to 8),
    // SGRD_learnpnt hides 数据来源, 高差, 目标高 and 棱镜号.
    grids["sgrd_crntSet"] = MakeGrid({"点名", "镜位", "方向值", "天顶距", "斜距", "L", "Z", "D", "PrismID"}, {5, 6, 7, 8});
    grids["SGRD_learnpnt"] =
        MakeGrid({"点名", "方向值", "天顶距", "数据来源", "平距", "高差", "目标高", "棱镜号"}, {3, 5, 6, 7});
}

TTestRunUi::Grid TTestRunUi::MakeGrid(const std::vector<std::string>& titles, const std::set<int>& hidden)
{
    Grid g;
    g.rows.push_back(titles);
    g.columns = titles.size();
    g.hidden = hidden;
    return g;
}

bool TTestRunUi::ServeFor(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "the run did not get there in time; last status "
                          << (statuses.empty() ? std::string() : statuses.back());
            return false;
        }
        // A served job may have made done() true, so it is checked again at once; otherwise the
        // wait is capped at 10 ms because done() can change without any notify.
        if (ServeOne()) continue;
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !queue_.empty(); });
    }
    return true;
}

void TTestRunUi::ServeAwhile(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (ServeOne()) continue;
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !queue_.empty(); });
    }
}

// A string literal picks this overload over the IRunUi Cell taking std::string; here .at() throws
// std::out_of_range where that one returns empty, and there is no UI-thread check.
std::string& TTestRunUi::Cell(const char* grid, int col, int row) { return grids[grid].rows.at(row).at(col); }

void TTestRunUi::FillGridRow(const char* grid, int row, const std::vector<std::string>& cells)
{
    Grid& g = grids[grid];
    // Filling row 3 of a grid that holds only its titles grows it to four rows, leaving rows 1 and
    // 2 as g.columns empty cells; cells past g.columns are dropped.
    if (g.rows.size() <= static_cast<std::size_t>(row)) g.rows.resize(row + 1, std::vector<std::string>(g.columns));
    for (std::size_t c = 0; c < cells.size() && c < g.columns; ++c) g.rows[row][c] = cells[c];
}

bool TTestRunUi::Sync(std::function<void()> job)
{
    if (std::this_thread::get_id() == uiThread_) {
        if (closed_) return false;
        job();
        return true;
    }
    // The shared_ptr keeps the job alive after CloseSync clears the queue while this thread still
    // waits on it.
    auto j = std::make_shared<Job>();
    j->run = std::move(job);
    std::unique_lock<std::mutex> lock(mutex_);
    if (closed_) return false;
    queue_.push_back(j);
    changed_.notify_all();
    // A job already started is waited for to its end even after a close; one dropped unstarted
    // makes Sync return false.
    changed_.wait(lock, [&] { return j->done || (closed_ && !j->started); });
    return j->done;
}

void TTestRunUi::Post(std::function<void()> job)
{
    auto j = std::make_shared<Job>();
    j->run = std::move(job);
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    queue_.push_back(j);
    changed_.notify_all();
}

void TTestRunUi::ServeUntil(const std::function<bool()>& done)
{
    OnUiThread("ServeUntil");
    ServeFor(done);
}

void TTestRunUi::CloseSync()
{
    // It takes the lock but makes no UI-thread check, so any thread may close; every waiting Sync
    // wakes and queued jobs never run.
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    queue_.clear();
    changed_.notify_all();
}

std::string TTestRunUi::Text(const std::string& name)
{
    OnUiThread(name);
    auto it = texts.find(name);
    if (it == texts.end()) {
        ADD_FAILURE() << "no text component " << name;
        return {};
    }
    return it->second;
}

void TTestRunUi::SetText(const std::string& name, const std::string& text)
{
    OnUiThread(name);
    if (!texts.count(name)) ADD_FAILURE() << "no text component " << name;
    texts[name] = text;
    if (name == "btnSVYStatus") statuses.push_back(text);
}

bool TTestRunUi::Checked(const std::string& name)
{
    OnUiThread(name);
    auto it = checks.find(name);
    if (it == checks.end()) {
        ADD_FAILURE() << "no check box " << name;
        return false;
    }
    return it->second;
}

void TTestRunUi::SetVisible(const std::string& name, bool shown)
{
    OnUiThread(name);
    if (!visible.count(name)) ADD_FAILURE() << "no panel " << name;
    visible[name] = shown;
}

int TTestRunUi::Tag(const std::string& name)
{
    OnUiThread(name);
    if (!tags.count(name)) ADD_FAILURE() << "no tag of " << name;
    // A missing name fails the test, and operator[] then inserts it with tag 0, which is returned.
    return tags[name];
}

void TTestRunUi::SetTag(const std::string& name, int tag)
{
    OnUiThread(name);
    if (!tags.count(name)) ADD_FAILURE() << "no tag of " << name;
    tags[name] = tag;
}

void TTestRunUi::SetCaption(const std::string& text)
{
    OnUiThread("caption");
    caption = text;
    captions.push_back(text);
}

void TTestRunUi::ShowPage(const std::string& book, const std::string& page)
{
    OnUiThread(book);
    shownPage = book + "/" + page;
}

std::string TTestRunUi::Cell(const std::string& grid, int col, int row)
{
    const Grid& g = GridOf(grid);
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= g.rows.size() ||
        static_cast<std::size_t>(col) >= g.columns)
        return {};
    return g.rows[row][col];
}

void TTestRunUi::SetCell(const std::string& grid, int col, int row, const std::string& text)
{
    Grid& g = GridOf(grid);
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= g.rows.size() ||
        static_cast<std::size_t>(col) >= g.columns)
        return;
    g.rows[row][col] = text;
}

int TTestRunUi::RowCount(const std::string& grid) { return static_cast<int>(GridOf(grid).rows.size()); }

void TTestRunUi::SetRowCount(const std::string& grid, int rows)
{
    Grid& g = GridOf(grid);
    // A negative count empties the grid, title row included.
    g.rows.resize(rows < 0 ? 0 : rows, std::vector<std::string>(g.columns));
}

bool TTestRunUi::ColumnHidden(const std::string& grid, int col) { return GridOf(grid).hidden.count(col) > 0; }

void TTestRunUi::SelectRow(const std::string& grid, int row) { GridOf(grid).selected = row; }

void TTestRunUi::FitColumn(const std::string& grid, int) { GridOf(grid); }

rondavo::TLimitEdits TTestRunUi::LimitEdits()
{
    OnUiThread("limits");
    return limits;
}

void TTestRunUi::ShowProjectDir(const std::string& dir)
{
    OnUiThread("project");
    projectShown = dir;
}

void TTestRunUi::UpdateSetCountLabel()
{
    OnUiThread("set count");
    ++setCountUpdates;
}

bool TTestRunUi::ServeOne()
{
    std::shared_ptr<Job> job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) return false;
        job = queue_.front();
        queue_.pop_front();
        // started is set under the lock so that a Sync waiting through a CloseSync keeps waiting
        // for done.
        job->started = true;
    }
    // The job runs without the lock, so it can use the accessors and the measuring thread can
    // queue meanwhile.
    job->run();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job->done = true;
    }
    changed_.notify_all();
    if (afterJob) afterJob();
    return true;
}

void TTestRunUi::OnUiThread(const std::string& what) const
{
    if (std::this_thread::get_id() != uiThread_) ADD_FAILURE() << what << " used off the UI thread";
}

TTestRunUi::Grid& TTestRunUi::GridOf(const std::string& name)
{
    OnUiThread(name);
    auto it = grids.find(name);
    if (it == grids.end()) {
        ADD_FAILURE() << "no grid " << name;
        // An unknown grid fails the test and is created with zero columns, so reads of it return
        // empty and writes are ignored.
        return grids[name];
    }
    return it->second;
}
