/*
 * Connects the measuring run to the window's widgets. The constructor makes the TMeasRun with this
 * page as its UI and wires the run buttons and grid click to the run's handlers. The measuring
 * thread reaches the widgets through Sync and Post, which put jobs in a mutex-guarded queue and
 * ask the UI thread for a queued ServePending. Sync then waits on the condition variable until its
 * job is done, or until the page closes before the job started. ServeUntil lets the UI thread
 * serve the queue and events while it waits. CloseSync drops pending jobs and wakes every waiter.
 * Each component accessor aborts when called off the UI thread.
 */
#include "measuring/ui/run_page.h"
#include "foundation/ui/grid_helpers.h"

#include <chrono>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QVariant>
#include <QWidget>

#include "measuring/ui/safe_message_box.h"
#include "measuring/ui/settings_pages.h"
#include "measuring/ui/task_page.h"
#include "measuring/ui/widget_access.h"

namespace rondavo {

using namespace ui_names;

// started and done are read and written only under mutex_. Together they let Sync tell a job that
// will still finish from one dropped by CloseSync.
struct TRunPage::TJob {
    std::function<void()> run;
    bool started = false;
    bool done = false;
};

TRunPage::TRunPage(const TMainContext& context, TTaskPage& taskPage, TLimitPage& limitPage,
                   std::function<void(const std::string&)> showProjectDir, QObject* parent)
    : QObject(parent),
      ctx_(context),
      taskPage_(taskPage),
      limitPage_(limitPage),
      showProjectDir_(std::move(showProjectDir))
{
    TMeasRunServices services;
    services.state = context.state;
    services.instrument = context.instrument;
    services.ui = this;
    services.dialogs = context.dialogs;
    services.threadDialogs = context.safeBox;
    services.clock = context.clock;
    // The run's UI services point back at this page, so the thread's widget calls come through the
    // methods below.
    run_ = std::make_unique<TMeasRun>(services);

    const QWidget* f = context.form;
    // The handler is a member pointer called on run_ at click time; f is captured by reference and
    // used only while the constructor runs.
    auto click = [&](const char* name, void (TMeasRun::*handler)()) {
        auto* button = Child<QPushButton>(f, name);
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this, [this, handler] { (run_.get()->*handler)(); });
    };
    click(StartButton, &TMeasRun::btnSVYClick);
    click("btnTargetAgain", &TMeasRun::btnTargetAgainClick);
    click("btnSetAgain", &TMeasRun::btnSetAgainClick);
    click("BtnSetCancel", &TMeasRun::BtnSetCancelClick);
    click("btnStopSVY", &TMeasRun::btnStopSVYClick);
    click(StatusButton, &TMeasRun::sgrd_crntsetclick);
    // A click on any grid cell does what the status button does.
    connect(Child<QTableWidget>(f, MeasGrid), &QTableWidget::cellClicked, this,
            [this](int, int) { run_->sgrd_crntsetclick(); });
}

TRunPage::~TRunPage()
{
    // The thread is joined while everything it uses is still here.
    run_.reset();
}

bool TRunPage::OnUiThread() const
{
    // The thread this object lives in is taken to be the UI thread.
    return QThread::currentThread() == thread();
}

void TRunPage::RequireUiThread(const char* what) const
{
    // A widget touched from the measuring thread passes unseen by Qt and by the thread
    // sanitizer (both sides run inside Qt): stop there, in every build.
    if (!OnUiThread()) qFatal("TRunPage::%s called off the UI thread", what);
}

// ---- the queue

void TRunPage::Enqueue(const std::shared_ptr<TJob>& job)
{
    // Both callers hold mutex_ here. Each job queues one ServePending call, but each call drains
    // the whole queue, so later calls may find it empty and return at once.
    queue_.push_back(job);
    QMetaObject::invokeMethod(this, [this] { ServePending(); }, Qt::QueuedConnection);
}

bool TRunPage::Sync(std::function<void()> job)
{
    // On the UI thread the job runs inline, since waiting for a queued call there would wait on
    // itself. A closed page returns false without running it.
    if (OnUiThread()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) return false;
        }
        job();
        return true;
    }
    auto j = std::make_shared<TJob>();
    j->run = std::move(job);
    std::unique_lock<std::mutex> lock(mutex_);
    if (closed_) return false;
    Enqueue(j);
    // A job once started is always waited for: it may use what the caller holds.
    changed_.wait(lock, [&] { return j->done || (closed_ && !j->started); });
    return j->done;
}

void TRunPage::Post(std::function<void()> job)
{
    // Nothing waits for the job; after closing it is dropped silently.
    auto j = std::make_shared<TJob>();
    j->run = std::move(job);
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    Enqueue(j);
}

void TRunPage::ServePending()
{
    for (;;) {
        std::shared_ptr<TJob> job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) return;
            job = queue_.front();
            queue_.pop_front();
            // Set under the lock, so CloseSync cannot drop the job once it is marked started.
            job->started = true;
        }
        try {
            // Runs without the lock, so the measuring thread can keep queuing meanwhile.
            job->run();
        } catch (...) {
            // A step that fails is over; the thread must not wait for it for ever.
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job->done = true;
        }
        // Every waiter wakes and each checks only its own job.
        changed_.notify_all();
    }
}

void TRunPage::ServeUntil(const std::function<bool()>& done)
{
    RequireUiThread("ServeUntil");
    while (!done()) {
        ServePending();
        // The thread's questions come as queued calls of the safe box.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits at most 2 ms for a new job, so done() is checked again at least that often.
        changed_.wait_for(lock, std::chrono::milliseconds(2), [&] { return !queue_.empty(); });
    }
}

void TRunPage::CloseSync()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        // Dropped jobs never run. Their Sync callers return false, while a job already started
        // still finishes.
        queue_.clear();
    }
    changed_.notify_all();
}

// ---- components

QObject* TRunPage::Component(const std::string& name) const
{
    return Child<QObject>(ctx_.form, name.c_str());
}

std::string TRunPage::Text(const std::string& name)
{
    RequireUiThread("Text");
    QObject* c = Component(name);
    // A label, button, line edit or combo box is read in that order; any other component, or none,
    // gives an empty string.
    if (auto* l = qobject_cast<QLabel*>(c)) return ToStdString(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(c)) return ToStdString(b->text());
    if (auto* e = qobject_cast<QLineEdit*>(c)) return TextOf(e);
    if (auto* box = qobject_cast<QComboBox*>(c)) return TextOf(box);
    return {};
}

void TRunPage::SetText(const std::string& name, const std::string& text)
{
    RequireUiThread("SetText");
    QObject* c = Component(name);
    if (auto* l = qobject_cast<QLabel*>(c)) {
        l->setText(ToQString(text));
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        b->setText(ToQString(text));
    } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
        rondavo::SetText(e, text);
    } else if (auto* box = qobject_cast<QComboBox*>(c)) {
        // Signals are blocked so setting the text does not run the combo's handlers.
        const QSignalBlocker block(box);
        SetComboText(box, text);
    }
}

bool TRunPage::Checked(const std::string& name)
{
    RequireUiThread("Checked");
    auto* b = qobject_cast<QAbstractButton*>(Component(name));
    return b && b->isChecked();
}

void TRunPage::SetVisible(const std::string& name, bool visible)
{
    RequireUiThread("SetVisible");
    if (auto* w = qobject_cast<QWidget*>(Component(name))) w->setVisible(visible);
}

int TRunPage::Tag(const std::string& name)
{
    RequireUiThread("Tag");
    // The current set label takes its tag from the task page rather than from a property.
    if (name == CurrentSetLabel) return taskPage_.CurrentSetNumber();
    // A component without a Tag property gives 0.
    return Component(name)->property("Tag").toInt();
}

void TRunPage::SetTag(const std::string& name, int tag)
{
    RequireUiThread("SetTag");
    Component(name)->setProperty("Tag", tag);
}

void TRunPage::SetCaption(const std::string& text)
{
    RequireUiThread("SetCaption");
    ctx_.form->setWindowTitle(ToQString(text));
}

void TRunPage::ShowPage(const std::string& book, const std::string& page)
{
    RequireUiThread("ShowPage");
    Child<QTabWidget>(ctx_.form, book.c_str())->setCurrentWidget(Child<QWidget>(ctx_.form, page.c_str()));
}

std::string TRunPage::Cell(const std::string& grid, int col, int row)
{
    RequireUiThread("Cell");
    return CellText(Child<QTableWidget>(ctx_.form, grid.c_str()), col, row);
}

void TRunPage::SetCell(const std::string& grid, int col, int row, const std::string& text)
{
    RequireUiThread("SetCell");
    auto* g = Child<QTableWidget>(ctx_.form, grid.c_str());
    SetCellText(g, col, row, text);
    // The column widens to fit the new cell text.
    WidenColumnToCell(*g, row, col);
}

int TRunPage::RowCount(const std::string& grid)
{
    RequireUiThread("RowCount");
    return Child<QTableWidget>(ctx_.form, grid.c_str())->rowCount();
}

void TRunPage::SetRowCount(const std::string& grid, int rows)
{
    RequireUiThread("SetRowCount");
    // A negative count is clamped, so -1 becomes 0.
    Child<QTableWidget>(ctx_.form, grid.c_str())->setRowCount(rows < 0 ? 0 : rows);
}

bool TRunPage::ColumnHidden(const std::string& grid, int col)
{
    RequireUiThread("ColumnHidden");
    return Child<QTableWidget>(ctx_.form, grid.c_str())->isColumnHidden(col);
}

void TRunPage::SelectRow(const std::string& grid, int row)
{
    RequireUiThread("SelectRow");
    auto* g = Child<QTableWidget>(ctx_.form, grid.c_str());
    // Rows outside 0 to rowCount-1 leave the selection unchanged.
    if (row >= 0 && row < g->rowCount()) g->selectRow(row);
}

void TRunPage::FitColumn(const std::string& grid, int col)
{
    RequireUiThread("FitColumn");
    WidenColumnToFit(*Child<QTableWidget>(ctx_.form, grid.c_str()), col);
}

TLimitEdits TRunPage::LimitEdits()
{
    RequireUiThread("LimitEdits");
    return limitPage_.ReadEdits();
}

void TRunPage::ShowProjectDir(const std::string& dir)
{
    RequireUiThread("ShowProjectDir");
    // An empty callback does nothing.
    if (showProjectDir_) showProjectDir_(dir);
}

void TRunPage::UpdateSetCountLabel()
{
    RequireUiThread("UpdateSetCountLabel");
    taskPage_.UpdateSetCountLabel();
}

}  // namespace rondavo
