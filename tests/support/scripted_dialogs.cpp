/*
 * Answers a program's dialogs in tests from a queue of scripted entries, built up by chained calls
 * such as answer, input and choosePath. Each dialog call records its question, then takes the
 * front entry if it is of the asked kind and checks any caption or text the entry names. It
 * returns that entry's code or value, or a cancel-like result with a test failure when the front
 * entry does not fit. Every member locks one mutex, so dialogs may be raised from any thread.
 */
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {

// Names a question's kind in failure messages; the trailing return covers a value outside the
// listed kinds.
const char* KindName(AskedQuestion::Kind k)
{
    switch (k) {
    case AskedQuestion::Kind::Ask: return "message box";
    case AskedQuestion::Kind::Notice: return "notice";
    case AskedQuestion::Kind::Input: return "input box";
    case AskedQuestion::Kind::OpenFile: return "open-file box";
    case AskedQuestion::Kind::SaveFile: return "save-file box";
    case AskedQuestion::Kind::ChooseFolder: return "folder box";
    }
    return "box";
}

}  // namespace

// Entries left over mean fewer questions were asked than scripted; discardScript empties the queue
// when that is intended.
ScriptedDialogs::~ScriptedDialogs()
{
    std::lock_guard lock(mutex_);
    if (!script_.empty())
        ADD_FAILURE() << script_.size() << " scripted dialog answer(s) were never asked for";
}

// Queues a message-box answer. A caption or text, when given, must equal the asked box's;
// otherwise any message box takes the answer. Returns *this so the calls chain.
ScriptedDialogs& ScriptedDialogs::answer(int code, std::optional<std::string> caption,
                                         std::optional<std::string> text)
{
    std::lock_guard lock(mutex_);
    script_.push_back(Entry{EntryKind::Answer, code, true, {}, std::move(caption), std::move(text)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::acknowledge(std::optional<std::string> text)
{
    std::lock_guard lock(mutex_);
    script_.push_back(Entry{EntryKind::Acknowledge, DlgOK, true, {}, std::nullopt, std::move(text)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::input(const std::string& typed)
{
    std::lock_guard lock(mutex_);
    script_.push_back(Entry{EntryKind::Input, DlgOK, true, typed, std::nullopt, std::nullopt});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelInput()
{
    std::lock_guard lock(mutex_);
    script_.push_back(Entry{EntryKind::Input, DlgCancel, false, {}, std::nullopt, std::nullopt});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::choosePath(const std::string& path)
{
    std::lock_guard lock(mutex_);
    script_.push_back(Entry{EntryKind::Path, DlgOK, true, path, std::nullopt, std::nullopt});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelPath()
{
    std::lock_guard lock(mutex_);
    script_.push_back(Entry{EntryKind::Path, DlgCancel, false, {}, std::nullopt, std::nullopt});
    return *this;
}

void ScriptedDialogs::allowNotices(bool allow)
{
    std::lock_guard lock(mutex_);
    allowNotices_ = allow;
}

void ScriptedDialogs::discardScript()
{
    std::lock_guard lock(mutex_);
    script_.clear();
}

std::vector<AskedQuestion> ScriptedDialogs::asked() const
{
    std::lock_guard lock(mutex_);
    return asked_;
}

std::size_t ScriptedDialogs::askedCount() const
{
    std::lock_guard lock(mutex_);
    return asked_.size();
}

std::size_t ScriptedDialogs::remaining() const
{
    std::lock_guard lock(mutex_);
    return script_.size();
}

// Called with the mutex held.
std::optional<ScriptedDialogs::Entry> ScriptedDialogs::take(EntryKind kind, const AskedQuestion& q)
{
    asked_.push_back(q);
    // Entries are taken strictly in order. The question is recorded either way, but a front entry
    // of another kind is left in place, so the next question still meets it.
    if (script_.empty() || script_.front().kind != kind) {
        ADD_FAILURE() << "unexpected " << KindName(q.kind) << ": caption \"" << q.caption << "\", text \""
                      << q.text << "\"";
        return std::nullopt;
    }
    Entry e = script_.front();
    script_.pop_front();
    // A mismatched caption or text is reported, but the entry is still used up and its answer
    // returned.
    if (e.caption) {
        EXPECT_EQ(*e.caption, q.caption) << "caption of the " << KindName(q.kind) << " \"" << q.text << "\"";
    }
    if (e.text) {
        EXPECT_EQ(*e.text, q.text) << "text of the " << KindName(q.kind) << " \"" << q.caption << "\"";
    }
    return e;
}

int ScriptedDialogs::ask(const std::string& caption, const std::string& text, DlgType type, DlgButtons buttons)
{
    std::lock_guard lock(mutex_);
    const auto e = take(EntryKind::Answer, AskedQuestion{AskedQuestion::Kind::Ask, caption, text, type, buttons});
    // With no fitting entry, the box returns DlgEscapeAnswer's value for its buttons.
    return e ? e->code : DlgEscapeAnswer(buttons);
}

void ScriptedDialogs::notice(const std::string& caption, const std::string& text)
{
    std::lock_guard lock(mutex_);
    const AskedQuestion q{AskedQuestion::Kind::Notice, caption, text, DlgType::Custom, DlgBtnOK};
    // While notices are allowed, a notice with no acknowledge at the front is only recorded, so it
    // neither fails nor uses up another entry. A queued acknowledge is still matched against it.
    if (allowNotices_ && (script_.empty() || script_.front().kind != EntryKind::Acknowledge)) {
        asked_.push_back(q);
        return;
    }
    take(EntryKind::Acknowledge, q);
}

bool ScriptedDialogs::inputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    std::lock_guard lock(mutex_);
    const auto e = take(EntryKind::Input, AskedQuestion{AskedQuestion::Kind::Input, caption, prompt,
                                                        DlgType::Custom, DlgBtnOK | DlgBtnCancel});
    if (!e) {
        // Cancelled with an empty box, which every asking loop accepts as its end.
        value.clear();
        return false;
    }
    // A scripted cancel returns false and leaves value as the caller had it.
    if (e->ok)
        value = e->value;
    return e->ok;
}

bool ScriptedDialogs::choose(AskedQuestion::Kind kind, const std::string& caption, std::string& path)
{
    std::lock_guard lock(mutex_);
    // The caller's current path becomes the question's text. Path is changed only by a scripted
    // choice; a cancel or a mismatch leaves it as it was.
    const auto e = take(EntryKind::Path, AskedQuestion{kind, caption, path, DlgType::Custom, DlgBtnOK | DlgBtnCancel});
    if (!e || !e->ok)
        return false;
    path = e->value;
    return true;
}

// The two unnamed string arguments play no part; only the caption and the path reach the script.
bool ScriptedDialogs::openFile(const std::string& caption, const std::string&, const std::string&, std::string& path)
{
    return choose(AskedQuestion::Kind::OpenFile, caption, path);
}

bool ScriptedDialogs::saveFile(const std::string& caption, const std::string&, const std::string&, std::string& path)
{
    return choose(AskedQuestion::Kind::SaveFile, caption, path);
}

bool ScriptedDialogs::chooseFolder(const std::string& caption, const std::string&, std::string& path)
{
    return choose(AskedQuestion::Kind::ChooseFolder, caption, path);
}
