// A property-sheet page made from a dialog template of the executable: a Unicode dialog, whose
// texts go in and out through the W functions and are Shift-JIS on this side.
//
// One static dialog procedure serves every page: it finds the page object, whose address
// travels in the PROPSHEETPAGE given to WM_INITDIALOG, and forwards each message to the virtual
// WindowProc. WindowProc turns the sheet's PSN_* notifications into the virtual functions below
// and WM_COMMAND into OnCommand. No exception leaves the dialog procedure.
#pragma once

#include "winlib/CDataExchange.h"
#include "winlib/CWindow.h"

#include <prsht.h>
#include <windows.h>

class CPropertyPage : public CWindow {
public:
    explicit CPropertyPage(UINT templateId);
    ~CPropertyPage() override = default;
    CPropertyPage(const CPropertyPage&) = delete;
    CPropertyPage& operator=(const CPropertyPage&) = delete;

    // PSP_* flags of the page, read when the sheet is created (PSP_HASHELP, say).
    DWORD GetPageFlags() const { return page_.dwFlags; }
    void SetPageFlags(DWORD flags) { page_.dwFlags = flags; }
    UINT GetTemplateId() const { return templateId_; }

    // Makes the page for a sheet; the sheet owns the result once it has been given to it.
    HPROPSHEETPAGE CreatePageHandle();

    // Runs DoDataExchange: true takes the controls into the members, false the reverse.
    // False when the page has no window or a binding names a missing control.
    bool UpdateData(bool saveAndValidate);

    // The sheet that holds the page.
    HWND GetSheet() const { return GetParent(); }

    // The sheet's buttons. The set is posted, so it holds from the sheet's next message on and
    // overrides anything the sheet does meanwhile; the Finish text takes effect at once.
    // Windows (and Wine) hide Back and Next when Finish is renamed.
    void PostWizardButtons(DWORD flags) const;
    void SetFinishText(const char* text) const;
    void PressButton(int button) const;

    // Posted to the page when its monitor's DPI has changed; handled by OnDpiChanged. wParam
    // is the new DPI, or 0 for the page's own (GetWindowDpi). Apart from the WM_APP numbers
    // the pages use for their own messages.
    static constexpr UINT kDpiChangedMessage = WM_APP + 0x3F00;

    // The page's message handler. Returns what a dialog procedure returns: TRUE when the
    // message was handled (with any result in DWLP_MSGRESULT), FALSE for default handling.
    virtual INT_PTR WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The bindings between members and controls, for both directions.
    virtual void DoDataExchange(CDataExchange& exchange);

    // WM_INITDIALOG: binds the controls and fills them (UpdateData(false)). Returns TRUE to let
    // the system give the focus to the first control.
    virtual bool OnInitDialog();

    // The page is about to become active. true = show it; false = the sheet skips it.
    virtual bool OnSetActive();
    // The page is about to be left (Back, Next, Finish or another tab). Takes the controls into
    // the members (UpdateData(true)). true = it may be left; false = stay on it.
    virtual bool OnKillActive();
    // Back or Next was pressed. 0 = go to the previous / next page, -1 = stay on this page,
    // a dialog template id = go to the page made from that template.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    // Finish was pressed. true = the sheet may close; false = it stays open.
    virtual bool OnWizardFinish();
    // Cancel, Escape or the close box. true = the sheet may close; false = it stays open.
    virtual bool OnQueryCancel();

    // The DPI of the page's monitor has changed (the sheet was moved to a monitor with another
    // scale, or the scale was changed). A per-monitor aware (v2) dialog is laid out anew by the
    // system first: its font, and every control's place and size; what the page made in pixels
    // of its own (a font, a bitmap) is remade here.
    virtual void OnDpiChanged(UINT dpi);

    // WM_COMMAND from a control or menu. true when handled.
    virtual bool OnCommand(WORD notifyCode, WORD id, HWND control);

private:
    static INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    INT_PTR OnNotify(const NMHDR& header);

    UINT templateId_;
    PROPSHEETPAGEW page_;
};
