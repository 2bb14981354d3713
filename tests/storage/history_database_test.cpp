// The history file: private, write-ahead, versioned; conversations read back in order and page
// by page; searches over accented and non-Latin words with the matches marked; clearing.
#include <gtest/gtest.h>

#include <vector>

#include "storage/history/history_database.h"
#include "storage/history/history_schema.h"
#include "storage/history/sqlite_db.h"
#include "tests/storage/history_support.h"
#include "tests/storage/temp_folder.h"

namespace quillo::testing {
namespace {

using history::DeliveryState;
using history::Direction;
using history::HistoryDatabase;
using history::HistoryEntry;
using history::SearchFilter;

class HistoryDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(db_.Open(Path())); }
    std::string Path() const { return folder_.Path("history.sqlite"); }

    // Takes the entries by value, so the ids that Append fills in stay in the copy. A test that
    // needs them calls Append itself or reads the rows back.
    void Add(std::vector<HistoryEntry> entries) { ASSERT_TRUE(db_.Append(entries)); }

    // Service 0 and an empty contact leave that filter off. The texts keep the order of Search,
    // newest first, and come from a single page, so at most 50 of them.
    std::vector<std::string> Found(const std::string& text, int32_t service = 0,
                                   const std::string& contact = "") {
        SearchFilter filter;
        filter.text = text;
        filter.service = service;
        filter.contact = contact;
        std::vector<std::string> texts;
        for (const history::SearchHit& hit : db_.Search(filter)) texts.push_back(hit.entry.text);
        return texts;
    }

    // Declared before db_ so that it is destroyed after it: the database is gone before its folder
    // is.
    TempFolder folder_;
    HistoryDatabase db_;
};

TEST_F(HistoryDatabaseTest, TheFileIsPrivateWriteAheadAndOfTheCurrentVersion) {
    EXPECT_EQ(ModeOf(Path()), 0600);
    history::SqliteDb raw;
    ASSERT_TRUE(raw.Open(Path(), false));
    history::Statement mode = raw.Prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ(mode.Text(0), "wal");
    history::Statement version = raw.Prepare("PRAGMA user_version");
    ASSERT_TRUE(version.Step());
    EXPECT_EQ(version.Int(0), history::SchemaVersion());
}

TEST_F(HistoryDatabaseTest, AnExistingFileIsNarrowedToTheOwner) {
    // Puts an unopened database in place of the open one, so the next Open starts from the file on
    // disk.
    db_ = HistoryDatabase();
    ASSERT_EQ(::chmod(Path().c_str(), 0644), 0);
    ASSERT_TRUE(db_.Open(Path()));
    EXPECT_EQ(ModeOf(Path()), 0600);
}

TEST_F(HistoryDatabaseTest, AFileOfANewerVersionOrNoDatabaseIsRefused) {
    {
        // The block ends this connection before the next Open. The number 99 has to stay above
        // SchemaVersion() for the file to count as newer.
        history::SqliteDb raw;
        ASSERT_TRUE(raw.Open(Path(), false));
        ASSERT_TRUE(raw.Exec("PRAGMA user_version = 99"));
    }
    HistoryDatabase newer;
    EXPECT_FALSE(newer.Open(Path()));
    // SQLite does not read the file when it is opened, so one without its header is noticed only
    // at the first statement. Open has to report that failure too.
    WriteAll(folder_.Path("junk.sqlite"), std::string(4096, 'x'));
    HistoryDatabase junk;
    EXPECT_FALSE(junk.Open(folder_.Path("junk.sqlite")));
}

TEST_F(HistoryDatabaseTest, EveryFieldComesBackAfterReopening) {
    HistoryEntry in = Entry(4, "amy", "hello", Direction::kIn, 1'700'000'000'123);
    HistoryEntry out = Entry(4, "amy", "hi amy", Direction::kOut, 1'700'000'001'000);
    out.state = DeliveryState::kQueued;
    out.receipt_id = "r-17";
    HistoryEntry notice = Entry(4, "amy", "amy is away", Direction::kNotice);
    std::vector<HistoryEntry> batch = {in, out, notice};
    ASSERT_TRUE(db_.Append(batch));
    // Append writes the new ids, one after another, into the vector it is given. The rows are
    // therefore compared with batch below and not with the entries it was copied from.
    EXPECT_GT(batch[0].id, 0);
    EXPECT_EQ(batch[1].id, batch[0].id + 1);

    db_ = HistoryDatabase();
    ASSERT_TRUE(db_.Open(Path()));
    const std::vector<HistoryEntry> back = db_.Latest({4, "amy", ""}, 50);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], batch[0]);
    EXPECT_EQ(back[1], batch[1]);
    EXPECT_EQ(back[2], batch[2]);
    EXPECT_EQ(back[1].received_ms, 0);
}

TEST_F(HistoryDatabaseTest, LatestPagesBackwardsWithinOneConversation) {
    std::vector<HistoryEntry> entries;
    // The three conversations take turns, so neighbouring rows of one of them are three ids apart.
    // A page counted in ids instead of rows would come out too short.
    for (int i = 0; i < 120; ++i) {
        entries.push_back(Entry(4, "amy", "amy " + std::to_string(i)));
        entries.push_back(Entry(4, "bob", "bob " + std::to_string(i)));
        entries.push_back(Entry(5, "amy", "jabber amy " + std::to_string(i)));
    }
    Add(entries);
    const std::vector<HistoryEntry> last = db_.Latest({4, "amy", ""}, 50);
    ASSERT_EQ(last.size(), 50u);
    EXPECT_EQ(last.front().text, "amy 70");
    EXPECT_EQ(last.back().text, "amy 119");
    // The id given is itself left out. With 120 rows the pages are 70 to 119, then 20 to 69, and
    // the 20 rows from 0 to 19 remain for the third.
    const std::vector<HistoryEntry> earlier = db_.Latest({4, "amy", ""}, 50, last.front().id);
    ASSERT_EQ(earlier.size(), 50u);
    EXPECT_EQ(earlier.front().text, "amy 20");
    EXPECT_EQ(earlier.back().text, "amy 69");
    EXPECT_EQ(db_.Latest({4, "amy", ""}, 50, earlier.front().id).size(), 20u);
    // An empty third part of the key takes rows whatever theirs is, while a filled one has to
    // match.
    EXPECT_TRUE(db_.Latest({4, "amy", "someone else"}, 50).empty());
    EXPECT_EQ(db_.Latest({4, "amy", "me"}, 5).size(), 5u);
}

TEST_F(HistoryDatabaseTest, SearchFindsWordsWhateverTheirAccentsCaseAndScript) {
    // Entries later in this list count as newer, which decides the order expected below. The
    // Japanese text has spaces between its words, so its first word can be found on its own.
    Add({Entry(4, "amy", "Un café crème, s'il vous plaît"), Entry(4, "amy", "Ärger über Öl"),
         Entry(5, "ivan", "Привет, как дела?"), Entry(5, "eleni", "Καλημέρα κόσμε"),
         Entry(5, "ivan", "ПРИВЕТ снова"), Entry(3, "ken", "東京 に 行きます"),
         Entry(4, "amy", "good morning to you"), Entry(4, "bob", "morning, good sir")});
    struct Case {
        const char* typed;
        std::vector<std::string> expected;  // newest first
    };
    // Accents and case are dropped on both sides, so "CAFÉ creme" meets "café crème". Every typed
    // word has to occur, in any order unless quoted, and the last one may be only a beginning
    // until a space ends it: "morn" finds "morning", but "caf " does not find "café". Input
    // without any word finds nothing rather than everything.
    const Case cases[] = {
        {"cafe", {"Un café crème, s'il vous plaît"}},
        {"CAFÉ creme", {"Un café crème, s'il vous plaît"}},
        {"arger", {"Ärger über Öl"}},
        {"ol", {"Ärger über Öl"}},
        {"привет", {"ПРИВЕТ снова", "Привет, как дела?"}},
        {"καλημέρα", {"Καλημέρα κόσμε"}},
        {"ΚΌΣΜΕ", {"Καλημέρα κόσμε"}},
        {"東京", {"東京 に 行きます"}},
        {"morn", {"morning, good sir", "good morning to you"}},  // as typed: a prefix
        {"\"good morning\"", {"good morning to you"}},
        {"morning good", {"morning, good sir", "good morning to you"}},
        {"cafe ", {"Un café crème, s'il vous plaît"}},
        {"caf ", {}},  // a finished word is a whole word
        {"", {}},
        {"  !!! ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Found(c.typed), c.expected) << c.typed;
}

TEST_F(HistoryDatabaseTest, SearchInputIsNeverQuerySyntax) {
    Add({Entry(4, "amy", "text: NEAR(a b) OR * \"quoted\" - AND NOT ^x")});
    // Each of these holds an operator, a column filter, an unclosed quote or bracket, or SQL. The
    // hits are ignored in the loop; the checks after it show that the row is still there and that
    // NEAR is searched as a plain word.
    for (const char* typed : {"text:", "NEAR(a", "OR", "*", "\"", "\"quoted", "- AND", "NOT ^x",
                              "a\"b", "{text}: x", ")", "amy'; DROP TABLE messages; --"}) {
        SearchFilter filter;
        filter.text = typed;
        db_.Search(filter);  // no error, no effect
    }
    EXPECT_EQ(Found("NEAR"),
              std::vector<std::string>{"text: NEAR(a b) OR * \"quoted\" - AND NOT ^x"});
    EXPECT_EQ(db_.Count(), 1);
}

TEST_F(HistoryDatabaseTest, SearchFiltersByServiceContactAndDate) {
    Add({Entry(4, "amy", "lunch at noon", Direction::kIn, 1000),
         Entry(4, "bob", "lunch?", Direction::kIn, 2000),
         Entry(5, "amy", "lunch tomorrow", Direction::kOut, 3000)});
    EXPECT_EQ(Found("lunch").size(), 3u);
    EXPECT_EQ(Found("lunch", 4), (std::vector<std::string>{"lunch?", "lunch at noon"}));
    // The contact counts together with the service: amy's "lunch tomorrow" on service 5 stays out.
    EXPECT_EQ(Found("lunch", 4, "amy"), std::vector<std::string>{"lunch at noon"});
    SearchFilter range;
    range.text = "lunch";
    // The start of the range is included and its end is not: of the times 1000, 2000 and 3000 only
    // 2000 fits.
    range.from_ms = 2000;
    range.to_ms = 3000;
    const std::vector<history::SearchHit> hits = db_.Search(range);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].entry.text, "lunch?");
}

TEST_F(HistoryDatabaseTest, SearchMarksTheMatchedBytes) {
    Add({Entry(4, "amy", "Ein Café, noch ein café und \x01 Kaffee")});
    SearchFilter filter;
    filter.text = "cafe";
    const std::vector<history::SearchHit> hits = db_.Search(filter);
    ASSERT_EQ(hits.size(), 1u);
    const std::string& text = hits[0].entry.text;
    // A mark is a pair of byte offsets, start and end, with the end not included. The first is 4
    // to 9: five bytes for four letters, as é takes two in UTF-8. The control byte in the text
    // must not add or shift a mark, and "Kaffee" is a different word.
    ASSERT_EQ(hits[0].marks.size(), 2u);
    EXPECT_EQ(text.substr(hits[0].marks[0].first, hits[0].marks[0].second - hits[0].marks[0].first),
              "Café");
    EXPECT_EQ(text.substr(hits[0].marks[1].first, hits[0].marks[1].second - hits[0].marks[1].first),
              "café");
}

TEST_F(HistoryDatabaseTest, SearchPagesToOlderHits) {
    std::vector<HistoryEntry> entries;
    entries.reserve(75);
    for (int i = 0; i < 75; ++i) entries.push_back(Entry(4, "amy", "ping " + std::to_string(i)));
    Add(entries);
    SearchFilter filter;
    filter.text = "ping";
    // With no limit set a page holds 50 hits, here 74 down to 25. The id of the last one continues
    // the search below it, which leaves 24 down to 0.
    const std::vector<history::SearchHit> first = db_.Search(filter);
    ASSERT_EQ(first.size(), 50u);
    EXPECT_EQ(first.front().entry.text, "ping 74");
    filter.before_id = first.back().entry.id;
    const std::vector<history::SearchHit> rest = db_.Search(filter);
    ASSERT_EQ(rest.size(), 25u);
    EXPECT_EQ(rest.back().entry.text, "ping 0");
}

TEST_F(HistoryDatabaseTest, AroundShowsTheConversationOfAHit) {
    std::vector<HistoryEntry> entries;
    for (int i = 0; i < 20; ++i) {
        entries.push_back(Entry(4, "amy", "amy " + std::to_string(i)));
        entries.push_back(Entry(4, "bob", "bob " + std::to_string(i)));
    }
    ASSERT_TRUE(db_.Append(entries));
    // Amy's rows have the even indexes, so entries[20] is her number 10. The result is three rows
    // before the hit, the hit itself and two after, oldest first, with bob's rows between them
    // left out. An id that does not exist gives an empty list.
    const std::vector<HistoryEntry> around = db_.Around(entries[20].id, 3, 2);  // amy 10
    std::vector<std::string> texts;
    texts.reserve(around.size());
    for (const HistoryEntry& e : around) texts.push_back(e.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"amy 7", "amy 8", "amy 9", "amy 10", "amy 11", "amy 12"}));
    EXPECT_TRUE(db_.Around(999999, 3, 3).empty());
}

TEST_F(HistoryDatabaseTest, DeliveryStatesChangeByIdAndByReceipt) {
    HistoryEntry out = Entry(5, "amy", "are you there?", Direction::kOut);
    out.state = DeliveryState::kQueued;
    out.receipt_id = "m1";
    std::vector<HistoryEntry> batch = {out};
    Add(batch);
    // Add worked on a copy, so the id has to be read back from the database.
    const int64_t id = db_.Latest({5, "amy", ""}, 1)[0].id;
    EXPECT_TRUE(db_.SetState(id, DeliveryState::kSent));
    EXPECT_EQ(db_.Latest({5, "amy", ""}, 1)[0].state, DeliveryState::kSent);
    EXPECT_TRUE(db_.SetStateByReceipt(5, "m1", DeliveryState::kDelivered));
    EXPECT_EQ(db_.Latest({5, "amy", ""}, 1)[0].state, DeliveryState::kDelivered);
    // A receipt is looked up together with its service, so the same "m1" on service 4 names no row
    // and the call reports false.
    EXPECT_FALSE(db_.SetStateByReceipt(4, "m1", DeliveryState::kFailed));
}

TEST_F(HistoryDatabaseTest, ClearingAContactOrEverythingEmptiesTheIndexToo) {
    Add({Entry(4, "amy", "secret plan"), Entry(4, "bob", "secret party"),
         Entry(5, "amy", "secret jabber")});
    // Only amy on service 4 is cleared; the contact of the same name on service 5 keeps her rows.
    ASSERT_TRUE(db_.Clear({4, "amy", ""}));
    EXPECT_EQ(Found("secret"), (std::vector<std::string>{"secret jabber", "secret party"}));
    ASSERT_TRUE(db_.ClearAll());
    EXPECT_EQ(db_.Count(), 0);
    EXPECT_TRUE(Found("secret").empty());
    // Afterwards the index follows new messages and deletions as before.
    Add({Entry(4, "amy", "secret again"), Entry(4, "bob", "secret too")});
    // Deleting a single contact after ClearAll shows that rows added since then are still taken
    // out of the index one by one.
    ASSERT_TRUE(db_.Clear({4, "bob", ""}));
    EXPECT_EQ(Found("secret"), std::vector<std::string>{"secret again"});
    EXPECT_EQ(db_.IntegrityCheck(), "ok");
    history::SqliteDb raw;
    ASSERT_TRUE(raw.Open(Path(), false));
    // This insert is a command to the full-text index and adds no row. With rank 1 it also
    // compares the index with the messages it was built from and fails on a difference, which a
    // check of the database file alone need not show.
    EXPECT_TRUE(
        raw.Exec("INSERT INTO messages_text(messages_text, rank) VALUES ('integrity-check', 1)"))
        << raw.ErrorText();
}

}  // namespace
}  // namespace quillo::testing
