// Times CFileOperator::Divide against CopyFileA of the same files on the same disk.
//
// Usage: DivideBenchmark <archive> <folder of the same files> <work folder> [runs]
//
// Each run splits the archive into a fresh folder below the work folder and copies every file
// of the given folder into another fresh folder with CopyFileA; the order of the two alternates
// from run to run, so neither always meets the other's dirty pages. Both outputs are removed
// after each run, untimed. Notes are off: the split alone is measured.
#include "bench/BenchClock.h"
#include "fileops/CFileOperator.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// User and kernel time of this process: steadier than the clock when other work shares the
// machine, and under Wine it includes the system calls that do the copying.
double CpuSeconds() {
    FILETIME creation;
    FILETIME exit;
    FILETIME kernel;
    FILETIME user;
    ::GetProcessTimes(::GetCurrentProcess(), &creation, &exit, &kernel, &user);
    auto seconds = [](const FILETIME& time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime) /
               1e7;
    };
    return seconds(kernel) + seconds(user);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool RemoveFolder(const std::string& path) {
    CFileOperator remover;
    return remover.SetSource(path.c_str()) && remover.DeleteTree(true) &&
           remover.DeleteDirectory(path.c_str());
}

struct SourceFile {
    std::string name;
    unsigned long long size;
};

std::vector<SourceFile> ListFiles(const std::string& folder) {
    std::vector<SourceFile> files;
    CFileOperator lister;
    if (!lister.CollectFiles(folder.c_str(), false))
        return files;
    for (const std::string& path : lister.GetFileList()) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
            return {};
        files.push_back(
            {path.substr(folder.size() + 1),
             (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <archive> <files folder> <work folder> [runs]\n", argv[0]);
        return 2;
    }
    const std::string archive = argv[1];
    const std::string filesFolder = argv[2];
    const std::string work = argv[3];
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;

    const std::vector<SourceFile> files = ListFiles(filesFolder);
    if (files.empty()) {
        std::fprintf(stderr, "no files in %s\n", filesFolder.c_str());
        return 1;
    }
    unsigned long long total = 0;
    for (const SourceFile& file : files)
        total += file.size;
    const double mebibytes = static_cast<double>(total) / (1024.0 * 1024.0);
    std::printf("%zu files, %.1f MiB\n", files.size(), mebibytes);
    ::CreateDirectoryA(work.c_str(), nullptr);

    std::vector<double> splitTimes;
    std::vector<double> copyTimes;
    std::vector<double> splitCpu;
    std::vector<double> copyCpu;
    for (int run = 0; run < runs; ++run) {
        const std::string splitFolder = work + "\\split";
        const std::string copyFolder = work + "\\copy";
        RemoveFolder(splitFolder);
        RemoveFolder(copyFolder);

        auto split = [&]() -> bool {
            CFileOperator op;
            const double start = Seconds();
            const double cpuStart = CpuSeconds();
            if (!op.SetDestination(splitFolder.c_str()) || !op.Divide(archive.c_str())) {
                std::fprintf(stderr, "split failed, code %u\n", op.GetErrorCode());
                return false;
            }
            splitTimes.push_back(Seconds() - start);
            splitCpu.push_back(CpuSeconds() - cpuStart);
            return true;
        };
        auto copy = [&]() -> bool {
            const double start = Seconds();
            const double cpuStart = CpuSeconds();
            if (!::CreateDirectoryA(copyFolder.c_str(), nullptr))
                return false;
            for (const SourceFile& file : files) {
                const std::string from = filesFolder + "\\" + file.name;
                const std::string to = copyFolder + "\\" + file.name;
                if (!::CopyFileA(from.c_str(), to.c_str(), FALSE)) {
                    std::fprintf(stderr, "copy of %s failed, error %lu\n", from.c_str(),
                                 ::GetLastError());
                    return false;
                }
            }
            copyTimes.push_back(Seconds() - start);
            copyCpu.push_back(CpuSeconds() - cpuStart);
            return true;
        };
        const bool ok = run % 2 == 0 ? split() && copy() : copy() && split();
        if (!ok)
            return 1;
        std::printf("run %d: split %.3f s (%.0f MiB/s, cpu %.3f s), CopyFileA %.3f s (%.0f MiB/s, "
                    "cpu %.3f s)\n",
                    run + 1, splitTimes.back(), mebibytes / splitTimes.back(), splitCpu.back(),
                    copyTimes.back(), mebibytes / copyTimes.back(), copyCpu.back());
        RemoveFolder(splitFolder);
        RemoveFolder(copyFolder);
    }
    const double splitMedian = Median(splitTimes);
    const double copyMedian = Median(copyTimes);
    std::printf("median of %d: split %.3f s, CopyFileA %.3f s, split/copy %.2f\n", runs,
                splitMedian, copyMedian, splitMedian / copyMedian);
    const double splitCpuMedian = Median(splitCpu);
    const double copyCpuMedian = Median(copyCpu);
    std::printf("cpu median: split %.3f s, CopyFileA %.3f s, split/copy %.2f\n", splitCpuMedian,
                copyCpuMedian, splitCpuMedian / copyCpuMedian);
    return 0;
}
