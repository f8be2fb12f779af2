// The install worker: the thread procedure that the status page starts.
#pragma once

// parameter: the address of the application's InstallSettings, complete before the thread
// starts and only read here. Configures an install engine from it and runs the installation;
// every outcome reaches the status page as WM_INSTALL_NOTIFY. Returns 0.
unsigned InstallWorkerProc(void* parameter);
