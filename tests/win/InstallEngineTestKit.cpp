/*
 * Builds installer files with known contents for the install engine's tests, gives a test private
 * folders to install into, and reads back what a run left behind. Installer bytes come together in
 * layers: generated member contents are packed into an archive, the archive is encoded into a
 * container, and the container goes behind an image-like block and the separator. The fixture's
 * setup redirects TMP and TEMP, picks a program group name of its own and registers that group for
 * removal. A test then writes an installer, configures the engine, adds shortcuts and runs it, in
 * that order, because relative shortcut targets are joined to the destination already set.
 */
#include "InstallEngineTestKit.h"

#include "payload/PayloadCodec.h"
#include "fileops/PlatformPaths.h"
#include "text/WideText.h"
#include "support/SecurityView.h"
#include "support/TempFolder.h"
#include "winlib/ComPtr.h"

#include <objidl.h>
#include <shlobj.h>
// After the shell header, which declares LPITEMIDLIST for it.
#include "winlib/UniqueHandle.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace engine_test {

namespace {

// The bytes depend on size and seed alone, so a test can build the same contents again and compare
// them with installed files.
std::vector<unsigned char> Pattern(std::size_t size, unsigned seed) {
    std::vector<unsigned char> data(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        // Runs of repeated pairs with some noise, so the encoder uses every kind of code.
        if (i % 64 == 0)
            state = state * 1664525u + 1013904223u;
        // In each group of seven, four bytes repeat the top byte of state and three count upwards.
        // With seed 0 the data starts 60, 60, 60, 60, 124, 155, 186.
        data[i] = static_cast<unsigned char>((i % 7 < 4) ? (state >> 24) : (i * 31 + seed));
    }
    return data;
}

bool ReadVariable(const wchar_t* name, std::wstring& value) {
    wchar_t buffer[32768];
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, 32768);
    // Zero means unset or empty. A value that does not fit makes the call return the size it
    // needs, so that case is refused before the buffer is used.
    if (length == 0 || length >= 32768)
        return false;
    value.assign(buffer, length);
    return true;
}

// Appends a folder before its contents, with prefix carrying the relative path down. The order is
// whatever ListFolder delivers; TreeOf sorts afterwards.
void ListTree(const std::string& folder, const std::string& prefix, std::vector<std::string>& out) {
    ListFolder(folder, [&](const FolderEntry& entry) {
        const std::string name = entry.name.empty() ? "<no Shift-JIS form>" : entry.name;
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(prefix + name + "\\");
            ListTree(folder + "\\" + name, prefix + name + "\\", out);
        } else {
            out.push_back(prefix + name);
        }
        return true;
    });
}

} // namespace

std::vector<ArchiveEntry> QuendoArchive() {
    const char* names[] = {"Quendo.exe",  "QuendoCore.dll",   "Help.txt",
                           "License.txt", "ReleaseNotes.txt", "Purgo.exe"};
    const std::size_t sizes[] = {20000, 9000, 1500, 3000, 700, 6000};
    std::vector<ArchiveEntry> entries;
    // The index serves as the seed, so members differ in content as well as in size.
    for (std::size_t i = 0; i < 6; ++i)
        entries.push_back({names[i], Pattern(sizes[i], static_cast<unsigned>(i))});
    return entries;
}

std::string ArchiveBytes(const std::vector<ArchiveEntry>& entries) {
    std::vector<unsigned char> bytes;
    if (!WriteArchive(entries, bytes))
        return std::string();
    return std::string(bytes.begin(), bytes.end());
}

std::string Separator() {
    unsigned char bytes[kSeparatorSize];
    GetPayloadSeparator(bytes);
    // The length is passed explicitly, so a zero byte would not cut the separator short.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::string ImageLike(std::size_t size) {
    std::string image(size, '\0');
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        const char c = static_cast<char>(state >> 24);
        // Without '=' no stray separator can appear.
        image[i] = c == '=' ? '-' : c;
    }
    // Written after the loop so that the signature replaces generated bytes; an image of 0 or 1
    // bytes has no room for it.
    if (size >= 2) {
        image[0] = 'M';
        image[1] = 'Z';
    }
    return image;
}

// The separator starts at offset imageSize, by default 32768, which is 8 * 4096, and the container
// follows it directly. With imageSize 0 the file starts with the separator.
std::string InstallerBytes(const std::string& content, std::size_t imageSize) {
    const std::vector<unsigned char> container =
        EncodeContainer(reinterpret_cast<const unsigned char*>(content.data()), content.size());
    return ImageLike(imageSize) + Separator() + std::string(container.begin(), container.end());
}

std::string RecordOf(const std::vector<std::string>& items) {
    std::string record =
        "[Installed]\r\nFileOrFolderCount=" + std::to_string(items.size()) + "\r\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        char key[32];
        // Numbering starts at 0 and is padded to three digits: two items give FileOrFolderCount=2
        // with the keys FileOrFolder000 and FileOrFolder001.
        std::snprintf(key, sizeof key, "FileOrFolder%03u", static_cast<unsigned>(i));
        record += std::string(key) + "=\"" + items[i] + "\"\r\n";
    }
    return record;
}

std::string SpecialFolder(int csidl) {
    std::string folder;
    if (!SpecialFolderPath(csidl, folder))
        return std::string();
    return folder;
}

// The process id separates test processes running together, and the atomic counter separates calls
// within one. In process 1234 the first call with "QuendoTest" gives "QuendoTest1234_0".
std::string UniqueName(const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    return prefix + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(counter++);
}

std::string ReadLinkTarget(const std::string& linkPath) {
    const std::string unreadable = "<unreadable>";
    // Declared before the interface pointers, so it is destroyed after them and they are released
    // while COM is still initialised.
    ComInitialization com;
    if (!com.Succeeded())
        return unreadable;
    ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  link.ReceiveVoid())))
        return unreadable;
    ComPtr<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.ReceiveVoid())))
        return unreadable;
    if (FAILED(persist->Load(WideFromShiftJis(linkPath).c_str(), STGM_READ)))
        return unreadable;
    // The target as its item id list names it, the form the shell resolves. Not GetPath: Wine
    // keeps the path of the link's location block in the ANSI code page only (checked under
    // C.UTF-8: a target in a folder "ソフト表" reads back as "????" there, while the id list
    // gives the right name), so GetPath would test Wine rather than the link.
    PIDLIST_ABSOLUTE rawList = nullptr;
    // A link without an id list gives S_FALSE, which FAILED does not catch, hence the separate
    // null check.
    if (FAILED(link->GetIDList(&rawList)) || rawList == nullptr)
        return unreadable;
    UniqueItemIdList list(rawList);
    wchar_t target[MAX_PATH] = {};
    if (!::SHGetPathFromIDListW(list.Get(), target))
        return unreadable;
    std::string text;
    if (!ShiftJisFromWide(target, text))
        return unreadable;
    return text;
}

std::vector<std::string> TemporaryFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& entry : TreeOf(folder)) {
        const std::size_t slash = entry.rfind('\\');
        const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
        // First and last backslash coincide only at depth zero or one: "a\Tmp1.tmp" passes,
        // "a\b\Tmp1.tmp" does not. Folder entries end in a backslash, so their name is empty and
        // fails. The size check must precede the subtraction, which would wrap for names under
        // four characters.
        if (slash == entry.find('\\') && name.compare(0, 3, "Tmp") == 0 &&
            name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
            names.push_back(entry);
    }
    return names;
}

std::vector<std::string> TreeOf(const std::string& folder) {
    std::vector<std::string> entries;
    ListTree(folder, "", entries);
    std::sort(entries.begin(), entries.end());
    return entries;
}

TemporaryFolderOverride::TemporaryFolderOverride(const std::string& folder) {
    hadTmp_ = ReadVariable(L"TMP", oldTmp_);
    hadTemp_ = ReadVariable(L"TEMP", oldTemp_);
    ::SetEnvironmentVariableW(L"TMP", WideFromShiftJis(folder).c_str());
    ::SetEnvironmentVariableW(L"TEMP", WideFromShiftJis(folder).c_str());
}

// A null value deletes the variable, so one that was not there before does not stay behind as an
// empty one.
TemporaryFolderOverride::~TemporaryFolderOverride() {
    ::SetEnvironmentVariableW(L"TMP", hadTmp_ ? oldTmp_.c_str() : nullptr);
    ::SetEnvironmentVariableW(L"TEMP", hadTemp_ ? oldTemp_.c_str() : nullptr);
}

ShellFolderCleanup::~ShellFolderCleanup() {
    for (const std::string& file : files_) {
        // Windows refuses to delete a read-only file, so the attributes are reset first.
        SetPathAttributes(file, FILE_ATTRIBUTE_NORMAL);
        DeleteFileAt(file);
    }
    for (const std::string& tree : trees_)
        RemoveTree(tree);
}

void InstallFixture::SetUp() {
    ASSERT_FALSE(folder.Path().empty());
    ASSERT_NE(recorder.Window(), nullptr);
    temporary = folder / "tmp";
    ASSERT_TRUE(CreateFolderAt(temporary));
    temporaryOverride = std::make_unique<TemporaryFolderOverride>(temporary);
    destination = folder / "Quendo";
    programs = SpecialFolder(CSIDL_PROGRAMS);
    startup = SpecialFolder(CSIDL_STARTUP);
    ASSERT_FALSE(programs.empty());
    ASSERT_FALSE(startup.empty());
    group = UniqueName("QuendoTest");
    // Registered before a run can create the group, so a test that stops early is cleaned up too.
    // Programs and group must be set by now, since GroupFolder joins them.
    cleanup.AddTree(GroupFolder());
}

// The engine's messages go to a window of the calling thread, which must pump while the worker
// installs, or a sent message would hold up the run.
bool InstallFixture::InstallAsUnelevatedUser(CInstallEngine& engine) {
    bool result = false;
    UniqueKernelHandle finished(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!finished)
        return false;
    std::thread worker([&] {
        UnelevatedScope unelevated;
        result = unelevated.Active() && engine.Install();
        ::SetEvent(finished.Get());
    });
    const bool signalled = recorder.PumpUntilSignalled(finished.Get(), 120000);
    // Joined even after the two-minute wait runs out, because the worker uses this function's
    // locals by reference. Only then is result read.
    worker.join();
    return signalled && result;
}

std::string InstallFixture::WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder / name;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(WriteWholeFile(path, bytes)) << path;
    return path;
}

std::string InstallFixture::WriteInstaller(const std::vector<ArchiveEntry>& entries) {
    return WriteFile("setup.exe", InstallerBytes(ArchiveBytes(entries)));
}

// A failed ASSERT leaves only this function; the calling test carries on.
void InstallFixture::Configure(CInstallEngine& engine, const std::string& source, int type) {
    ASSERT_TRUE(engine.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY));
    ASSERT_TRUE(engine.SetSourcePath(source.c_str()));
    ASSERT_TRUE(engine.SetDestinationPath(destination.c_str()));
    ASSERT_TRUE(engine.SetInstallType(type));
    ASSERT_TRUE(engine.SetProgramGroup(group.c_str()));
}

// Call after Configure: the targets are relative, and the engine refuses those while no
// destination is set.
void InstallFixture::AddProgramShortcuts(CInstallEngine& engine) {
    ASSERT_TRUE(engine.AddShortcut(3, group.c_str(), "Quendo", "Quendo.exe"));
    ASSERT_TRUE(engine.AddShortcut(3, group.c_str(), "アンインストール", "Purgo.exe"));
}

std::string InstallFixture::Content(const std::string& path) const {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

std::string InstallFixture::RecordInDestination() const {
    return Content(destination + "\\UinstInf.ini");
}

int InstallFixture::ClosingMessages() const {
    int count = 0;
    for (const NoteRecord& record : recorder.Records())
        count += record.code == kNotifyCompleted || record.code == kNotifyFailed;
    return count;
}

} // namespace engine_test
