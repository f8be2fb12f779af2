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
    if (saveAndValidate_)
        item.GetText(value);
    else
        item.SetText(value);
}

void CDataExchange::Control(int id, CWindow& control) {
    HWND item = Item(id);
    if (item != nullptr)
        control.Attach(item);
}
