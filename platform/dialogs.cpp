/*
 * Picks the answer of a dismissed box from its buttons, checking Cancel first, then No, then OK.
 */
#include "platform/dialogs.h"

int DlgEscapeAnswer(DlgButtons buttons)
{
    if (buttons & DlgBtnCancel)
        return DlgCancel;
    // For example, DlgYesNo has no Cancel, so it answers DlgNo.
    if (buttons & DlgBtnNo)
        return DlgNo;
    if (buttons & DlgBtnOK)
        return DlgOK;
    return DlgCancel;
}
