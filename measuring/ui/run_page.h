#pragma once
// The measuring page's run controls: the buttons "开始"/"暂停"/"继续", "目标重测",
// "测回重测", "测回取消", "结束", the status button and the grid's click, wired to the run.
// It is also the run's way into the window (IRunUi): the measuring thread's synchronous
// calls are queued to the UI thread and waited for, and the run reads and writes the
// components by name.
//
// The run's set-level checks and the later steps go in through Run().Steps().

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <QObject>

#include "measuring/meas_run.h"
#include "measuring/run_ui.h"
#include "measuring/ui/main_context.h"

namespace rondavo {

class TLimitPage;
class TTaskPage;

class TRunPage : public QObject, public IRunUi {
    Q_OBJECT
public:
    // showProjectDir: how the window shows a new project folder.
    TRunPage(const TMainContext& context, TTaskPage& taskPage, TLimitPage& limitPage,
             std::function<void(const std::string&)> showProjectDir, QObject* parent = nullptr);
    // Stops a run still going and joins its thread.
    ~TRunPage() override;

    TMeasRun& Run() { return *run_; }

    // IRunUi
    bool Sync(std::function<void()> job) override;
    void Post(std::function<void()> job) override;
    void ServeUntil(const std::function<bool()>& done) override;
    void CloseSync() override;
    std::string Text(const std::string& name) override;
    void SetText(const std::string& name, const std::string& text) override;
    bool Checked(const std::string& name) override;
    void SetVisible(const std::string& name, bool visible) override;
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
    void FitColumn(const std::string& grid, int col) override;
    TLimitEdits LimitEdits() override;
    void ShowProjectDir(const std::string& dir) override;
    void UpdateSetCountLabel() override;

private:
    struct TJob;

    bool OnUiThread() const;
    // Every component access: aborts with the accessor's name when called off the UI thread.
    void RequireUiThread(const char* what) const;
    // Runs the queued jobs (UI thread).
    void ServePending();
    void Enqueue(const std::shared_ptr<TJob>& job);
    QObject* Component(const std::string& name) const;

    TMainContext ctx_;
    TTaskPage& taskPage_;
    TLimitPage& limitPage_;
    std::function<void(const std::string&)> showProjectDir_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<TJob>> queue_;
    bool closed_ = false;

    std::unique_ptr<TMeasRun> run_;
};

}  // namespace rondavo
