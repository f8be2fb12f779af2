// A worker thread as an owning object: it holds the thread's handle, runs a procedure with one
// parameter on the thread and deletes itself when the procedure returns. The starter keeps no
// reference to it and never waits for it.
#pragma once

#include "winlib/UniqueHandle.h"

#include <windows.h>

class CWorkerThread {
public:
    using Procedure = unsigned (*)(void* parameter);

    // Starts procedure(parameter) on a new thread: normal priority, default stack size and
    // security, running at once. False when no thread could be started; errorCode (when given)
    // then receives the system's error code, and the procedure never runs.
    static bool Start(Procedure procedure, void* parameter, DWORD* errorCode = nullptr);

    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

private:
    CWorkerThread(Procedure procedure, void* parameter)
        : procedure_(procedure), parameter_(parameter) {}
    ~CWorkerThread() = default;

    static unsigned __stdcall ThreadMain(void* self);

    Procedure procedure_;
    void* parameter_;
    UniqueKernelHandle thread_;
};
