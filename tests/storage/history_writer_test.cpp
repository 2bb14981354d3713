// The writer thread: batches of at most the batch size, everything written by Flush and by the
// end, nothing accepted before the start; and a process killed in the middle of a flood leaves a
// sound file that holds every committed batch.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "storage/history/history_database.h"
#include "storage/history/history_writer.h"
#include "tests/storage/history_support.h"
#include "tests/storage/temp_folder.h"

namespace quillo::testing {
namespace {

using history::HistoryWriter;

TEST(HistoryWriter, WritesInBatchesOfAtMostTheBatchSize) {
    TempFolder folder;
    std::mutex mutex;
    std::vector<int64_t> commits;
    {
        // A long batch time: only the size and the flush end a batch.
        HistoryWriter writer({60'000, 500}, [&](int64_t written) {
            std::lock_guard lock(mutex);
            commits.push_back(written);
        });
        writer.Add(Entry(4, "amy", "before the start"));
        ASSERT_TRUE(writer.Start(folder.Path("history.sqlite")));
        for (int i = 0; i < 1200; ++i) writer.Add(Entry(4, "amy", "m" + std::to_string(i)));
        writer.Flush();
        std::lock_guard lock(mutex);
        ASSERT_FALSE(commits.empty());
        EXPECT_EQ(commits.back(), 1200);
        int64_t previous = 0;
        for (int64_t written : commits) {
            EXPECT_LE(written - previous, 500);
            previous = written;
        }
    }
    history::HistoryDatabase db;
    ASSERT_TRUE(db.Open(folder.Path("history.sqlite")));
    const std::vector<history::HistoryEntry> last = db.Latest({4, "amy", ""}, 2);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].text, "m1198");
    EXPECT_EQ(last[1].text, "m1199");
}

TEST(HistoryWriter, StoppingWritesWhatIsQueued) {
    TempFolder folder;
    {
        HistoryWriter writer({60'000, 500});
        ASSERT_TRUE(writer.Start(folder.Path("history.sqlite")));
        for (int i = 0; i < 42; ++i) writer.Add(Entry(4, "amy", "m"));
    }
    history::HistoryDatabase db;
    ASSERT_TRUE(db.Open(folder.Path("history.sqlite")));
    EXPECT_EQ(db.Count(), 42);
}

TEST(HistoryWriter, ABatchIsWrittenWhenItsTimeIsUpWithoutAFlush) {
    TempFolder folder;
    std::mutex mutex;
    std::condition_variable committed;
    int64_t written = 0;
    HistoryWriter writer({20, 500}, [&](int64_t total) {
        std::lock_guard lock(mutex);
        written = total;
        committed.notify_all();
    });
    ASSERT_TRUE(writer.Start(folder.Path("history.sqlite")));
    writer.Add(Entry(4, "amy", "alone"));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(
            committed.wait_for(lock, std::chrono::seconds(30), [&] { return written == 1; }));
    }
    history::HistoryDatabase db;
    ASSERT_TRUE(db.Open(folder.Path("history.sqlite")));
    EXPECT_EQ(db.Count(), 1);
}

TEST(HistoryWriter, AFileThatCannotBeOpenedRefusesTheStart) {
    TempFolder folder;
    HistoryWriter writer;
    EXPECT_FALSE(writer.Start(folder.Path("no/such/folder/history.sqlite")));
    writer.Add(Entry(4, "amy", "dropped"));
    writer.Flush();  // returns at once
    EXPECT_FALSE(writer.Running());
}

// A child process floods the writer with 10 000 messages and reports each committed batch on a
// pipe; it is killed with SIGKILL once five batches are in.
TEST(HistoryWriter, KillNineInTheMiddleOfAFloodLeavesEveryCommittedBatch) {
    TempFolder folder;
    const std::string path = folder.Path("history.sqlite");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        HistoryWriter writer({100, 500}, [&](int64_t written) {
            const std::string line = std::to_string(written) + "\n";
            if (::write(report[1], line.data(), line.size()) < 0) _exit(3);
        });
        if (!writer.Start(path)) _exit(2);
        for (int i = 0; i < 10'000; ++i) {
            writer.Add(Entry(4, "amy", "flood " + std::to_string(i)));
            // A flood as the network brings it: a message now and then, not all at once.
            if (i % 50 == 49) ::usleep(2'000);
        }
        writer.Flush();
        ::pause();  // waits for the kill
        _exit(0);
    }
    ::close(report[1]);
    int64_t committed = 0;
    int batches = 0;
    std::string pending;
    char buffer[256];
    while (batches < 5) {
        const ssize_t got = ::read(report[0], buffer, sizeof buffer);
        if (got <= 0) break;
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;
             pending.erase(0, end + 1)) {
            committed = std::stoll(pending.substr(0, end));
            ++batches;
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(report[0]);
    ASSERT_GE(batches, 5);
    ASSERT_TRUE(WIFSIGNALED(status));

    history::HistoryDatabase db;
    ASSERT_TRUE(db.Open(path));
    EXPECT_EQ(db.IntegrityCheck(), "ok");
    const int64_t kept = db.Count();
    EXPECT_GE(kept, committed);
    // The messages kept are the first ones, in order, without a gap.
    int64_t expected = 0;
    ASSERT_TRUE(db.ForEach(nullptr, [&](const history::HistoryEntry& entry) {
        EXPECT_EQ(entry.text, "flood " + std::to_string(expected));
        ++expected;
        return true;
    }));
    EXPECT_EQ(expected, kept);
}

}  // namespace
}  // namespace quillo::testing
