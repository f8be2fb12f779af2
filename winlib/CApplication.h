// The application object: one global instance per program, whose InitInstance does the whole
// run. WinMain calls it and ends the process when it returns; there is no message loop of the
// application's own (a modal sheet runs its own).
#pragma once

#include <windows.h>

#include <string>

class CApplication {
public:
    // Becomes the current application (GetApplication). The title is the executable's file
    // name without its extension.
    CApplication();
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // The whole run. FALSE ends the process without a message loop.
    virtual BOOL InitInstance();

    const std::string& GetTitle() const { return title_; }

    // The title that a program file name gives: the text after the last backslash, up to its
    // last dot (a name without a dot is kept whole).
    static std::string TitleFromPath(const std::string& path);

private:
    std::string title_;
};

// The current application, or null when none exists.
CApplication* GetApplication();

// A message box with the application's title as caption; text is Shift-JIS.
int AppMessageBox(HWND owner, const char* text, UINT type);
