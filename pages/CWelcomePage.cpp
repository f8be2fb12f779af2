#include "pages/CWelcomePage.h"

#include "res/resource.h"
#include "winlib/WindowDpi.h"

#include <utility>

CWelcomePage::CWelcomePage() : CWizardPage(IDD_WELCOME) {}

UniqueFont CWelcomePage::MakeTitleFont(UINT dpi) {
    // A character height of 24 pixels at 96 DPI. No face name: the system picks one for the
    // Shift-JIS character set.
    return UniqueFont(::CreateFontW(-ScaleForDpi(24, dpi), 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE,
                                    SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L""));
}

void CWelcomePage::PrepareTexts() {
    // The page may open on another monitor; it remakes the font then (ApplyDpi).
    titleFontDpi_ = GetSystemDpi();
    titleFont_ = MakeTitleFont(titleFontDpi_);

    welcomeText_.clear();
    welcomeText_ += "●このプログラムは実行されたコンピュータに";
    welcomeText_ += "Quendo";
    welcomeText_ += "アプリケーションをインストールします。\r\n";
    welcomeText_ += "●このインストーラでは、Wizard形式で必要項目を選択します。";
    welcomeText_ += "[インストール]ボタンをクリックするまでは、何度でも前のページに戻って設定を変更"
                    "する事が出来ます。\r\n";
    welcomeText_ += "●もし、インストールをキャンセルする時には、[キャンセル]ボタンを";
    welcomeText_ += "クリックし、インストーラを終了することが出来ます。\r\n";
    welcomeText_ += "●必要項目を全て選択し終えたら、[インストール]ボタンをクリックしてインストール"
                    "を完了します。\r\n";
    welcomeText_ += "●もし、";
    welcomeText_ += "Quendo";
    welcomeText_ += "アプリケーションが起動しているなら、終了させてください。";
}

void CWelcomePage::DoDataExchange(CDataExchange& exchange) {
    exchange.Control(IDC_WELCOME_TITLE, titleEdit_);
    exchange.Text(IDC_WELCOME_TEXT, welcomeText_);
}

bool CWelcomePage::OnSetActive() {
    PostWizardButtons(PSWIZB_NEXT);
    titleEdit_.SetText("アプリケーションインストーラ");
    titleEdit_.SetFont(titleFont_.Get(), true);
    UpdateData(false);
    return CWizardPage::OnSetActive();
}

bool CWelcomePage::OnCommand(WORD notifyCode, WORD id, HWND control) {
    if (id == IDC_WELCOME_TITLE && notifyCode == EN_SETFOCUS) {
        OnTitleSetFocus();
        return true;
    }
    return CWizardPage::OnCommand(notifyCode, id, control);
}

void CWelcomePage::ApplyDpi(UINT dpi) {
    CWizardPage::ApplyDpi(dpi);
    // The font the title has now is deleted only once the title has the new one.
    UniqueFont previous;
    if (dpi != titleFontDpi_) {
        UniqueFont font = MakeTitleFont(dpi);
        if (font) {
            previous = std::move(titleFont_);
            titleFont_ = std::move(font);
            titleFontDpi_ = dpi;
        }
    }
    // Set again also when it has not changed: a dialog laid out for a new DPI gives each of its
    // controls the dialog's own font.
    if (titleEdit_.IsAttached())
        titleEdit_.SetFont(titleFont_.Get(), true);
}

void CWelcomePage::OnTitleSetFocus() {
    // The title is a read-only edit only for its look: it must never show a caret or a
    // selection, so the focus goes straight on to the sheet.
    ::SetFocus(GetSheet());
}
