// The test window that stands in for the status page: what it keeps of each kind of notify
// message, from its own thread and from a worker.
#include "support/NoteRecorder.h"

#include "fileops/OperationNotice.h"

#include <gtest/gtest.h>
#include <windows.h>
#include "winlib/UniqueHandle.h"

#include <string>
#include <vector>

namespace {

struct Sender {
    HWND window;
    UINT message;
};

// Sends one message of each kind as the install worker would; the texts live on this thread's
// stack and are gone when it ends, so the recorder must have copied them.
DWORD WINAPI SendEveryKind(void* parameter) {
    const Sender* sender = static_cast<const Sender*>(parameter);
    std::string operation = "Divide";
    std::string path = "C:\\Quendo\\新ソフト.txt";
    OperationNotice notice = {operation.c_str(), path.c_str()};
    ::SendMessageA(sender->window, sender->message, kNotifyOperation,
                   reinterpret_cast<LPARAM>(&notice));
    operation.assign("overwritten");
    ::SendMessageA(sender->window, sender->message, kNotifyCompleted, 0);
    std::string reason = "ファイルの展開に失敗しました。";
    ::SendMessageA(sender->window, sender->message, kNotifyFailed,
                   reinterpret_cast<LPARAM>(reason.c_str()));
    ::SendMessageA(sender->window, sender->message, 5, 0);
    ::SendMessageA(sender->window, sender->message + 1, kNotifyCompleted, 0);
    return 0;
}

TEST(NoteRecorder, KeepsCopiesOfWhatAWorkerSends) {
    // Messages sent from another thread arrive while the test thread pumps; each kind is kept
    // as its own line, texts copied at the send, other message numbers ignored.
    NoteRecorder recorder;
    ASSERT_NE(recorder.Window(), nullptr);
    Sender sender = {recorder.Window(), recorder.Message()};
    UniqueKernelHandle worker(::CreateThread(nullptr, 0, SendEveryKind, &sender, 0, nullptr));
    ASSERT_TRUE(worker.IsValid());
    ASSERT_TRUE(recorder.PumpUntilSignalled(worker.Get(), 10000));

    EXPECT_EQ(recorder.Lines(),
              std::vector<std::string>({"Divide C:\\Quendo\\新ソフト.txt", "Done",
                                        "Failed ファイルの展開に失敗しました。", "Code 5"}));
    EXPECT_EQ(recorder.Lines({"Divide"}), std::vector<std::string>({recorder.Lines()[0]}));
    for (const NoteRecord& record : recorder.Records())
        EXPECT_TRUE(record.sentFromOtherThread);

    recorder.Clear();
    recorder.SetReply(42);
    EXPECT_EQ(::SendMessageA(recorder.Window(), recorder.Message(), kNotifyCompleted, 0), 42);
    ASSERT_EQ(recorder.Records().size(), 1u);
    EXPECT_FALSE(recorder.Records()[0].sentFromOtherThread);
}

} // namespace
