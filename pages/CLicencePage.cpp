/*
 * Fills the licence box and ties the wizard's buttons to the two agreement choices. PrepareTexts
 * must run before the page is first shown, because OnSetActive only passes the finished string on
 * through UpdateData and DoDataExchange. The choice itself lives in the two button controls:
 * OnSetActive resets them, and OnCommand sends each click to OnAgreementClicked, which reads them
 * back.
 */
#include "pages/CLicencePage.h"

#include "res/resource.h"
#include "winlib/CButton.h"

CLicencePage::CLicencePage() : CWizardPage(IDD_LICENCE) {}

// Clearing first means that another call rebuilds the text instead of doubling it.
void CLicencePage::PrepareTexts() {
    // The gaps and indents are ideographic spaces (U+3000), the section numbers full-width
    // digits; the one "ソフトウェア" with a small ェ is the licence's own spelling.
    licenceText_.clear();
    licenceText_ += "！！重要　－必ずお読み下さい－\r\n";
    licenceText_ += "\r\n";
    licenceText_ += "Quendo アプリケーション　使用許諾について\r\n";
    licenceText_ += "　　　　Copyright (C) 2026 Quendo Project\r\n";
    licenceText_ += "\r\n";
    // Adjacent literals join into one string, so a split inside a sentence does not show; only
    // "\r\n" starts a new line in the box.
    licenceText_ +=
        "「Quendo アプリケーション」（以下、本ソフトウエア）は以下の条項に同意いただいた場"
        "合にのみご使用いただけます。\r\n";
    licenceText_ += "同意できない場合は本ソフトウェアを使用することはできません。\r\n";
    licenceText_ += "\r\n";
    licenceText_ += "\r\n";
    licenceText_ += "１、使用許諾\r\n";
    licenceText_ +=
        "　本ソフトウエアはフリーソフトウエアです。使用許諾に同意できる場合は本ソフトウエア"
        "の導入、使用は無料です。\r\n";
    licenceText_ += "\r\n";
    licenceText_ += "２、著作権\r\n";
    licenceText_ +=
        "　・本ソフトウエアのプログラムおよびドキュメントの著作権は、作者（Quendo Project）"
        "に帰属します。\r\n";
    licenceText_ += "　・本ソフトウエアは日本国および国際条例に保護されています。\r\n";
    licenceText_ += "\r\n";
    licenceText_ += "３、禁止事項\r\n";
    licenceText_ +=
        "　・本ソフトウエアを逆コンパイルや逆アセンブルし、ソースコードの解析、修正を行うこと"
        "を禁じます。\r\n";
    licenceText_ += "　・本ソフトウエアを営利目的で譲渡することを禁じます。\r\n";
    licenceText_ +=
        "　・本ソフトウエアの作者への事前の承諾無しに、本ソフトウエアとその二次著作物を創作、"
        "販売、転貸することを禁じます。\r\n";
    licenceText_ += "　・本ソフトウエアの私的利用／商用利用は問いません。\r\n";
    licenceText_ += "\r\n";
    licenceText_ += "４、その他\r\n";
    licenceText_ += "　・本ソフトウエアの導入、使用による結果に関して一切の責任を負いません。\r\n";
    licenceText_ += "　・本ソフトウエアの品質、性能について一切の責任を負いません。\r\n";
    licenceText_ += "　・不具合のご報告、機能追加のご要望は電子メールでお寄せ下さい。"
                    "E-Mail：support@quendo-project.example\r\n";
    licenceText_ += "\r\n";
    licenceText_ +=
        "上記条項のうち１つでも同意できない項目がある場合は、直ちにインストールを中断し、本ソ"
        "フトウエアを全てを破棄して下さい。\r\n";
    licenceText_ += "\r\n";
}

void CLicencePage::DoDataExchange(CDataExchange& exchange) {
    exchange.Text(IDC_LICENCE_TEXT, licenceText_);
}

bool CLicencePage::OnSetActive() {
    // Posted here because setting a check from code sends no BN_CLICKED, so OnAgreementClicked
    // does not run for the reset below.
    PostWizardButtons(PSWIZB_BACK);
    // Both are set: checking one from code does not clear the other.
    CButton(GetItem(IDC_DISAGREE)).SetCheck(BST_CHECKED);
    CButton(GetItem(IDC_AGREE)).SetCheck(BST_UNCHECKED);
    ::SetFocus(GetItem(IDC_LICENCE_TEXT));
    UpdateData(false);
    return CWizardPage::OnSetActive();
}

bool CLicencePage::OnCommand(WORD notifyCode, WORD id, HWND control) {
    if ((id == IDC_DISAGREE || id == IDC_AGREE) && notifyCode == BN_CLICKED) {
        OnAgreementClicked();
        return true;
    }
    return CWizardPage::OnCommand(notifyCode, id, control);
}

void CLicencePage::OnAgreementClicked() {
    // Judged by the control's state, not by the clicked id: after a click on IDC_AGREE has cleared
    // IDC_DISAGREE, Back and Next are both offered.
    if (CButton(GetItem(IDC_DISAGREE)).GetCheck() == BST_CHECKED)
        PostWizardButtons(PSWIZB_BACK);
    else
        PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}
