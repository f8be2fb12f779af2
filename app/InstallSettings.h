// The record through which the wizard pages hand their choices to each other and to the
// install worker. Written on the user-interface thread only, and complete before the worker
// starts, which then only reads it.
#pragma once

#include <windows.h>

struct InstallSettings {
    // Each text holds at most MAX_PATH - 1 bytes (Shift-JIS) and its terminator.
    char destinationFolder[MAX_PATH] = {}; // the directory page, when Next is accepted
    bool startupShortcut = false;   // the confirmation page, when "インストール" is pressed
    bool allUsers = false;          // the same moment; false whenever startupShortcut is
    char sourcePath[MAX_PATH] = {}; // the status page, when it becomes active: our .exe
    HWND notifyWindow = nullptr;    // the same moment: the status page itself
    UINT notifyMessage = 0;         // the same moment: WM_INSTALL_NOTIFY
};
