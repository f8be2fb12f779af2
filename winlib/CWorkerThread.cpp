#include "winlib/CWorkerThread.h"

#include <process.h>

#include <new>

bool CWorkerThread::Start(Procedure procedure, void* parameter, DWORD* errorCode) {
    auto fail = [errorCode](DWORD code) {
        if (errorCode != nullptr)
            *errorCode = code;
        return false;
    };

    CWorkerThread* thread = new (std::nothrow) CWorkerThread(procedure, parameter);
    if (thread == nullptr)
        return fail(ERROR_NOT_ENOUGH_MEMORY);

    // Made suspended so that the handle is stored before the thread can end and delete the
    // object. _beginthreadex rather than CreateThread: the run-time library sets up its
    // per-thread state for the procedure.
    unsigned id = 0;
    HANDLE handle = reinterpret_cast<HANDLE>(
        ::_beginthreadex(nullptr, 0, ThreadMain, thread, CREATE_SUSPENDED, &id));
    if (handle == nullptr) {
        DWORD code = ::GetLastError();
        delete thread;
        return fail(code != 0 ? code : ERROR_NOT_ENOUGH_MEMORY);
    }
    thread->thread_.Reset(handle);
    ::SetThreadPriority(handle, THREAD_PRIORITY_NORMAL);
    if (::ResumeThread(handle) == static_cast<DWORD>(-1)) {
        DWORD code = ::GetLastError();
        // The thread has not run a single instruction of ours, so ending it loses nothing.
        ::TerminateThread(handle, 0);
        ::WaitForSingleObject(handle, INFINITE);
        delete thread;
        return fail(code);
    }
    return true;
}

unsigned __stdcall CWorkerThread::ThreadMain(void* self) {
    CWorkerThread* thread = static_cast<CWorkerThread*>(self);
    unsigned exitCode = 0;
    try {
        exitCode = thread->procedure_(thread->parameter_);
    } catch (...) {
        // Nothing may unwind out of a thread procedure: the process would end.
        exitCode = static_cast<unsigned>(-1);
    }
    delete thread;
    return exitCode;
}
