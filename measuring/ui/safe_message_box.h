#pragma once
// The thread-safe message box: the IDialogs that the measuring thread (and the driver's
// request cycle running on it) asks through. A question from another thread is stored in
// the SafeBox fields, shown on the UI thread by the wrapped dialogs, and the asking thread
// waits for the answer; one question is outstanding at a time. Called on the UI thread it
// asks directly. Once CloseAll has run (the main window closes) every open or later
// question is answered at once as if the box had been dismissed, so no thread waits for
// ever on a window that is gone.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <QObject>

#include "platform/dialogs.h"

namespace rondavo {

class TSafeMessageBox : public QObject, public IDialogs {
    Q_OBJECT
public:
    // ui shows the boxes; it is only ever called on the thread that creates this object.
    explicit TSafeMessageBox(IDialogs& ui, QObject* parent = nullptr);
    ~TSafeMessageBox() override;

    // The measuring thread's question: caption, text, type and buttons go into the SafeBox
    // fields, ShowSafeMessageBox runs on the UI thread, and SafeBoxAnswer is returned
    // (6 Yes, 7 No, 4 Retry, 5 Ignore, 1 OK, 2 Cancel). A dismissed box answers its escape
    // button, which never accepts: No for Yes/No, Cancel for Retry/Ignore.
    int SafeMessageBox(const std::string& caption, const std::string& text, DlgType type,
                       DlgButtons buttons);

    // Answers every outstanding question with its escape answer and makes later questions
    // return at once. Run on the UI thread when the main window closes.
    void CloseAll();
    bool Closed() const;

    // The fields of the outstanding (or last) question.
    std::string SafeBoxCaption() const;
    std::string SafeBoxText() const;
    DlgType SafeBoxType() const;
    DlgButtons SafeBoxButtons() const;
    int SafeBoxAnswer() const;

    // IDialogs: every question goes the same way.
    int ask(const std::string& caption, const std::string& text, DlgType type,
            DlgButtons buttons) override;
    void notice(const std::string& caption, const std::string& text) override;
    bool inputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;
    bool openFile(const std::string& caption, const std::string& filter,
                  const std::string& initialDir, std::string& path) override;
    bool saveFile(const std::string& caption, const std::string& filter,
                  const std::string& initialDir, std::string& path) override;
    bool chooseFolder(const std::string& caption, const std::string& initialDir,
                      std::string& path) override;

private:
    struct Request;

    // Shows the stored question with the wrapped dialogs (UI thread).
    void ShowSafeMessageBox(const std::shared_ptr<Request>& request);

    // Runs job on the UI thread and waits for it; false when it was given up (closing).
    bool Carry(const std::function<void(IDialogs&)>& job);
    bool OnUiThread() const;

    IDialogs& ui_;
    std::mutex questionMutex_;  // one question outstanding at a time
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    bool closed_ = false;
    std::shared_ptr<Request> pending_;
    bool showing_ = false;

    std::string caption_;
    std::string text_;
    DlgType type_ = DlgType::Warning;
    DlgButtons buttons_ = 0;
    int answer_ = DlgNone;
};

}  // namespace rondavo
