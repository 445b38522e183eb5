#pragma once
// IDialogs for tests: every answer comes from a script, every question is recorded, and a
// question the script did not expect fails the test (and is answered so that the asking
// code stops rather than asks again: the box's escape answer, a cancelled input).
// Thread-safe, so a worker thread may ask.

#include "platform/dialogs.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct AskedQuestion {
    enum class Kind { Ask, Notice, Input, OpenFile, SaveFile, ChooseFolder };
    Kind kind = Kind::Ask;
    std::string caption;
    std::string text;  // message, prompt, or the value shown in an input box
    DlgType type = DlgType::Custom;
    DlgButtons buttons = 0;
};

class ScriptedDialogs : public IDialogs {
public:
    ScriptedDialogs() = default;
    // Fails the test when scripted answers were left over.
    ~ScriptedDialogs() override;

    // Next message box answers with code. With a caption or text given, the question must
    // carry exactly that caption / text.
    ScriptedDialogs& answer(int code, std::optional<std::string> caption = std::nullopt,
                            std::optional<std::string> text = std::nullopt);
    // Next notice is acknowledged.
    ScriptedDialogs& acknowledge(std::optional<std::string> text = std::nullopt);
    // Next input box: OK with this text, or Cancel (value left as it was).
    ScriptedDialogs& input(const std::string& typed);
    ScriptedDialogs& cancelInput();
    // Next file or folder chooser: the path, or cancel.
    ScriptedDialogs& choosePath(const std::string& path);
    ScriptedDialogs& cancelPath();

    // Notices are recorded without a script entry.
    void allowNotices(bool allow = true);
    // Drops left-over answers without failing.
    void discardScript();

    std::vector<AskedQuestion> asked() const;
    std::size_t askedCount() const;
    std::size_t remaining() const;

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
    enum class EntryKind { Answer, Acknowledge, Input, Path };
    struct Entry {
        EntryKind kind;
        int code = 0;
        bool ok = true;
        std::string value;
        std::optional<std::string> caption;
        std::optional<std::string> text;
    };

    std::optional<Entry> take(EntryKind kind, const AskedQuestion& q);
    bool choose(AskedQuestion::Kind kind, const std::string& caption, std::string& path);

    mutable std::mutex mutex_;
    std::deque<Entry> script_;
    std::vector<AskedQuestion> asked_;
    bool allowNotices_ = false;
};
