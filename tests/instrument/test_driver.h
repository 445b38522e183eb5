#pragma once
// A driver with the smallest command language: a reply is "code,value,value,...". It lets
// the request cycle be tested without GeoCOM or SET.

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "instrument/theodolite_server.h"

#include <functional>
#include <string>

class TTestDriver : public TTheodoliteServer {
public:
    TTestDriver(IClock& clock, IDialogs& dialogs, int replyTimeoutS = 0, const std::string& name = "Test",
                bool motorised = true)
        : TTheodoliteServer(name, motorised, replyTimeoutS, TDriverServices{&clock, &dialogs})
    {
    }

    ~TTestDriver() override
    {
        if (onDestroy)
            onDestroy(*this);
    }

    void ParseReply() override
    {
        if (Reply.empty()) {
            ResultCode = NoReplyCode;  // values of the previous reply stay
            return;
        }
        ReplyValues = SplitToList(Reply, ',');
        const std::string code = ReplyValues.front();
        if (code.empty() || code[0] < '0' || code[0] > '9') {
            ResultCode = NoReplyCode;
            return;
        }
        ResultCode = static_cast<std::uint16_t>(LeadingInt(code));
        ReplyValues.erase(ReplyValues.begin());
    }

    bool ReadIdentity(bool) override
    {
        ++identityReads;
        TDriverOperation op(*this);
        if (!op)
            return false;
        Command = "ID";
        if (Transact(1, 0, CaptionReceive) != 0 || ReplyValues.empty())
            return false;
        SerialNumber = ReplyValues[0];
        return true;
    }

    // One request at a time of the driver's own, the way the concrete drivers run theirs.
    int Request(const std::string& command, int waitMs = 1, std::uint8_t readMode = 0,
                const std::string& caption = CaptionReceive)
    {
        TDriverOperation op(*this);
        if (!op)
            return -1;
        Command = command;
        return Transact(waitMs, readMode, caption);
    }

    int queued() const { return Port.queued(); }

    int identityReads = 0;
    std::string family;
    std::function<void(TTestDriver&)> onDestroy;
};
