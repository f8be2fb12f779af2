#include "winlib/CDataExchange.h"

HWND CDataExchange::Item(int id) {
    HWND item = ::GetDlgItem(dialog_, id);
    if (item == nullptr)
        failed_ = true;
    return item;
}

void CDataExchange::Text(int id, std::string& value) {
    CWindow item(Item(id));
    if (!item.IsAttached())
        return;
    if (saveAndValidate_) {
        // A text without a Shift-JIS form leaves the member as it was: it is never taken with
        // "?" in place of what it cannot hold. A page that must tell the user reads the control
        // itself.
        std::string text;
        if (item.GetText(text))
            value.swap(text);
    } else
        item.SetText(value);
}

void CDataExchange::Control(int id, CWindow& control) {
    HWND item = Item(id);
    if (item != nullptr)
        control.Attach(item);
}
