/*
 * Reads, sets and clicks a button through synchronous messages to its window.
 */
#include "winlib/CButton.h"

int CButton::GetCheck() const {
    return static_cast<int>(Send(BM_GETCHECK));
}

void CButton::SetCheck(int state) const {
    Send(BM_SETCHECK, static_cast<WPARAM>(state));
}

void CButton::Click() const {
    Send(BM_CLICK);
}
