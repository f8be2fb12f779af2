// Small programs whose imports the static check must refuse, one for each way a plantable DLL
// comes in (QUENDO_PLANTED chooses): a DLL that is not a known one (version.dll), comctl32
// without the manifest that redirects it, and advapi32's RtlGenRandom, which advapi32 forwards
// to cryptbase.dll.
#include <windows.h>
#include <commctrl.h>

extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
#if QUENDO_PLANTED == 1
    return static_cast<int>(::GetFileVersionInfoSizeW(L"Quendo.exe", nullptr));
#elif QUENDO_PLANTED == 2
    ::InitCommonControls();
    return 0;
#else
    unsigned char random[4];
    return SystemFunction036(random, sizeof random);
#endif
}
