/*
 * Carries dialog calls from worker threads to the thread that owns this object, and blocks the
 * caller until the UI side has answered. SafeMessageBox and Carry wrap each call in a shared
 * Request and store it in pending_. They queue ShowSafeMessageBox onto the owner's event loop and
 * wait on answered_ until the request is done or closed_ is set. ShowSafeMessageBox runs the job
 * with the wrapped dialogs while mutex_ is released, then records the outcome. CloseAll sets
 * closed_, wakes every waiter and takes down the active modal widget. questionMutex_ lets one
 * asker through at a time, and mutex_ guards every shared field, including the SafeBox copies the
 * getters return.
 */
#include "measuring/ui/safe_message_box.h"

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

namespace rondavo {

// One question carried to the UI thread. The UI side writes its outcome here, never into
// the asking thread's stack, so an asker that has given up (closing) leaves nothing dangling.
struct TSafeMessageBox::Request {
    // Holds every kind of result a job can give. Questions fill answer; the other dialogs return
    // an empty Outcome and hand their results back through their own captured shared state.
    struct Outcome {
        int answer = DlgNone;
        bool ok = false;
        std::string text;
    };
    // Built by the asker and run on the UI thread with the wrapped dialogs, so ShowSafeMessageBox
    // is the same for every kind of dialog.
    std::function<Outcome(IDialogs&)> job;
    Outcome outcome;
    // Set under mutex_ by ShowSafeMessageBox; together with closed_ it is the asker's wake
    // condition.
    bool done = false;
    // Set by an asker that stopped waiting because of closing; a queued call that arrives later
    // sees it and skips the job.
    bool givenUp = false;
    // Only questions copy their answer into answer_, so a notice or file dialog never overwrites
    // SafeBoxAnswer.
    bool isQuestion = false;
};

TSafeMessageBox::TSafeMessageBox(IDialogs& ui, QObject* parent) : QObject(parent), ui_(ui) {}

TSafeMessageBox::~TSafeMessageBox()
{
    CloseAll();
    // An asker woken by CloseAll leaves Carry before the members go.
    std::lock_guard<std::mutex> wait(questionMutex_);
}

bool TSafeMessageBox::OnUiThread() const
{
    // thread() is the thread this QObject lives in, and ShowSafeMessageBox is queued to that same
    // thread, so this tells whether a call can run directly.
    return QThread::currentThread() == thread();
}

void TSafeMessageBox::CloseAll()
{
    bool wasShowing = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        // The flag is copied under the lock so the modal widget can be handled without holding
        // mutex_.
        wasShowing = showing_;
    }
    // Wakes askers in SafeMessageBox and Carry; their wait predicates see closed_, and they return
    // the escape answer or false.
    answered_.notify_all();
    // A box still open for a thread that has now been answered is taken down with the window.
    if (wasShowing && OnUiThread()) {
        // Rejecting a QDialog ends its modal loop with a rejected result.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();  // also a box without an escape button
        else if (modal)
            modal->close();
    }
}

bool TSafeMessageBox::Closed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

void TSafeMessageBox::ShowSafeMessageBox(const std::shared_ptr<Request>& request)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // After CloseAll, or once the asker has given up, the request never reaches the wrapped
        // dialogs.
        if (closed_ || request->givenUp) return;
        showing_ = true;
    }
    // Runs with mutex_ released, because the dialog spins a nested event loop in which CloseAll or
    // the getters may run and take mutex_.
    Request::Outcome outcome = request->job(ui_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        showing_ = false;
        // The outcome goes into the shared Request and never onto the asker's stack, so it stays
        // valid even if the asker has already returned.
        request->outcome = std::move(outcome);
        request->done = true;
        if (request->isQuestion) answer_ = request->outcome.answer;
    }
    answered_.notify_all();
}

int TSafeMessageBox::SafeMessageBox(const std::string& caption, const std::string& text, DlgType type,
                                    DlgButtons buttons)
{
    // Worked out first so every closed path returns the same value, the button that never accepts.
    const int escape = DlgEscapeAnswer(buttons);
    // On the owning thread there is no one to hand off to, so the question is asked directly; the
    // SafeBox fields are still updated so the getters describe it.
    if (OnUiThread()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) return escape;
            caption_ = caption;
            text_ = text;
            type_ = type;
            buttons_ = buttons;
        }
        const int answer = ui_.ask(caption, text, type, buttons);
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = answer;
        return answer;
    }

    // A second asker from another thread blocks here until the first has its answer, so pending_
    // and the SafeBox fields describe one question; the destructor takes it too.
    std::lock_guard<std::mutex> one(questionMutex_);
    auto request = std::make_shared<Request>();
    request->isQuestion = true;
    // Everything is captured by value, because on closing the lambda may run after this function
    // has returned.
    request->job = [caption, text, type, buttons](IDialogs& ui) {
        Request::Outcome o;
        o.answer = ui.ask(caption, text, type, buttons);
        return o;
    };
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return escape;
        caption_ = caption;
        text_ = text;
        type_ = type;
        buttons_ = buttons;
        // Reset so SafeBoxAnswer reads DlgNone while the question is open.
        answer_ = DlgNone;
        pending_ = request;
    }
    // Queued onto the owner's event loop; the lambda holds a share of request, so the Request
    // lives until the lambda has run.
    QMetaObject::invokeMethod(this, [this, request] { ShowSafeMessageBox(request); }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wakeups. For example, if CloseAll runs while the box is open,
    // closed_ is true and done is false, so the escape answer is returned below.
    answered_.wait(lock, [&] { return request->done || closed_; });
    pending_.reset();
    if (!request->done) {
        // Tells a ShowSafeMessageBox that is still queued to skip the dialog; answer_ is set to
        // match the returned escape value.
        request->givenUp = true;
        answer_ = escape;
        return escape;
    }
    return request->outcome.answer;
}

bool TSafeMessageBox::Carry(const std::function<void(IDialogs&)>& job)
{
    if (OnUiThread()) {
        // On the owning thread the job runs synchronously; after CloseAll it is refused.
        if (Closed()) return false;
        job(ui_);
        return true;
    }
    std::lock_guard<std::mutex> one(questionMutex_);
    auto request = std::make_shared<Request>();
    // The job is copied to the heap so the queued lambda never refers to the caller's argument
    // after a given-up return.
    auto outcome = std::make_shared<std::function<void(IDialogs&)>>(job);
    request->job = [outcome](IDialogs& ui) {
        (*outcome)(ui);
        return Request::Outcome{};
    };
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return false;
        pending_ = request;
    }
    QMetaObject::invokeMethod(this, [this, request] { ShowSafeMessageBox(request); }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(mutex_);
    answered_.wait(lock, [&] { return request->done || closed_; });
    pending_.reset();
    if (!request->done) {
        request->givenUp = true;
        // False tells the wrappers that their captured outputs were never filled.
        return false;
    }
    return true;
}

int TSafeMessageBox::ask(const std::string& caption, const std::string& text, DlgType type, DlgButtons buttons)
{
    return SafeMessageBox(caption, text, type, buttons);
}

void TSafeMessageBox::notice(const std::string& caption, const std::string& text)
{
    // The result of Carry is dropped, so after CloseAll a notice simply disappears.
    Carry([caption, text](IDialogs& ui) { ui.notice(caption, text); });
}

bool TSafeMessageBox::inputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    // typed and ok live on the heap so the UI-side lambda can still write to them after a given-up
    // return. value changes only when the dialog reports ok; if Carry fails, value is left as it
    // was and false is returned.
    auto typed = std::make_shared<std::string>(value);
    auto ok = std::make_shared<bool>(false);
    if (!Carry([caption, prompt, typed, ok](IDialogs& ui) { *ok = ui.inputQuery(caption, prompt, *typed); }))
        return false;
    if (*ok) value = *typed;
    return *ok;
}

bool TSafeMessageBox::openFile(const std::string& caption, const std::string& filter,
                               const std::string& initialDir, std::string& path)
{
    auto chosen = std::make_shared<std::string>(path);
    auto ok = std::make_shared<bool>(false);
    // [=] copies the strings and the two shared pointers into the job, as in inputQuery.
    if (!Carry([=](IDialogs& ui) { *ok = ui.openFile(caption, filter, initialDir, *chosen); })) return false;
    if (*ok) path = *chosen;
    return *ok;
}

bool TSafeMessageBox::saveFile(const std::string& caption, const std::string& filter,
                               const std::string& initialDir, std::string& path)
{
    auto chosen = std::make_shared<std::string>(path);
    auto ok = std::make_shared<bool>(false);
    if (!Carry([=](IDialogs& ui) { *ok = ui.saveFile(caption, filter, initialDir, *chosen); })) return false;
    if (*ok) path = *chosen;
    return *ok;
}

bool TSafeMessageBox::chooseFolder(const std::string& caption, const std::string& initialDir, std::string& path)
{
    auto chosen = std::make_shared<std::string>(path);
    auto ok = std::make_shared<bool>(false);
    if (!Carry([=](IDialogs& ui) { *ok = ui.chooseFolder(caption, initialDir, *chosen); })) return false;
    if (*ok) path = *chosen;
    return *ok;
}

std::string TSafeMessageBox::SafeBoxCaption() const
{
    // Each getter copies under mutex_, so it can be called from any thread while a question is
    // being stored or answered.
    std::lock_guard<std::mutex> lock(mutex_);
    return caption_;
}

std::string TSafeMessageBox::SafeBoxText() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

DlgType TSafeMessageBox::SafeBoxType() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return type_;
}

DlgButtons TSafeMessageBox::SafeBoxButtons() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return buttons_;
}

int TSafeMessageBox::SafeBoxAnswer() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return answer_;
}

}  // namespace rondavo
