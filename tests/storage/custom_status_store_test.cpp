/*
 * Checks the custom status store against a real CustomStatuses.xml in a temporary folder that is
 * made before each test and removed after it. Data goes two ways: statuses added in memory are
 * saved and the raw 16-bit units of the file compared, or units written by hand are loaded and the
 * lists queried. The fixture reads and writes the units itself, low byte first, so the encoding is
 * checked without relying on the store. Round trips load into a second store on the same folder,
 * so what that one returns can only have come from the file.
 */
#include "storage/custom_status_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/model/protocol_id.h"
#include "platform/files.h"

namespace quillo {
namespace {

class CustomStatusStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/quillo-custom-XXXXXX";
        folder_ = ::mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::u16string FileUnits() const {
        std::ifstream in(folder_ + "/CustomStatuses.xml", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string units;
        // Bytes 3C 00 join to 0x003C, '<'. The casts to unsigned char keep a byte above 0x7F from
        // spreading its sign over the high half. An odd last byte is dropped, and a missing file
        // gives an empty string.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  static_cast<unsigned char>(bytes[i + 1]) << 8));
        return units;
    }
    void WriteUnits(const std::u16string& units) const {
        std::string bytes;
        for (char16_t u : units) {
            bytes.push_back(static_cast<char>(u & 0xFF));
            bytes.push_back(static_cast<char>(u >> 8));
        }
        // Opening truncates, so each call replaces the whole document, and the temporary stream
        // closes at the end of the statement, before a test goes on to Load.
        std::ofstream(folder_ + "/CustomStatuses.xml", std::ios::binary) << bytes;
    }

    std::string folder_;
};

TEST_F(CustomStatusStoreTest, EmptyStoreSavesDeclarationAndEmptyList) {
    CustomStatusStore store(folder_);
    ASSERT_EQ(store.Save(), CustomStatusStore::SaveResult::kSaved);
    EXPECT_EQ(FileUnits(), u"<?xml version='1.0' encoding='UTF-16'?><statuses></statuses>");
    // FileUnits would drop an odd last byte unnoticed, so only the size can show one.
    EXPECT_EQ(std::filesystem::file_size(store.path()) % 2, 0u);  // no byte-order mark, no odd byte
}

TEST_F(CustomStatusStoreTest, EscapesOnSaveAndUnescapesOnLoad) {
    CustomStatusStore store(folder_);
    store.Add(kYahoo, kStatusAway, u"R&D", 7);
    ASSERT_EQ(store.Save(), CustomStatusStore::SaveResult::kSaved);
    // The item number 7 given to Add is not part of the document, so after a load the entry is
    // looked up by its position.
    EXPECT_EQ(FileUnits(),
              u"<?xml version='1.0' encoding='UTF-16'?><statuses><transport name = 'Yahoo'>"
              u"<status id = 'AWAY'>R&amp;D</status></transport></statuses>");
    CustomStatusStore again(folder_);
    again.Load();
    // At gives null past the end of a list, so a wrong count has to stop the test before the
    // pointers below are followed.
    ASSERT_EQ(again.Count(kYahoo), 1);
    EXPECT_EQ(again.At(kYahoo, 0)->text.ToStd(), u"R&D");
    EXPECT_EQ(again.At(kYahoo, 0)->kind, kStatusAway);
}

TEST_F(CustomStatusStoreTest, RoundTripKeepsOrderPerServiceAndTransportOrder) {
    CustomStatusStore store(folder_);
    store.Add(kMsn, kStatusBusy, u"m1", 1);
    store.Add(kJabber, kStatusOnline, u"j1 <here>", 2);
    store.Add(kMsn, kStatusInvisible, u"m2", 3);
    // The last character lies outside the 16-bit range and takes two units, which have to survive
    // the round trip together.
    store.Add(kAol, kStatusAway, u"\u041F\u0440\u0438 \U0001F600", 4);
    store.Add(kGoogleTalk, kStatusNotAvailable, u"g1", 5);
    ASSERT_EQ(store.Save(), CustomStatusStore::SaveResult::kSaved);
    const std::u16string doc = FileUnits();
    // MSN was added first but is written last: the order of transports is fixed by the store, and
    // only the order within one service follows the calls to Add.
    EXPECT_LT(doc.find(u"'AOL'"), doc.find(u"'Jabber'"));
    EXPECT_LT(doc.find(u"'Jabber'"), doc.find(u"'Google'"));
    EXPECT_LT(doc.find(u"'Google'"), doc.find(u"'MSN'"));

    CustomStatusStore again(folder_);
    again.Load();
    ASSERT_EQ(again.Count(kMsn), 2);
    EXPECT_EQ(again.At(kMsn, 0)->text.ToStd(), u"m1");
    EXPECT_EQ(again.At(kMsn, 1)->text.ToStd(), u"m2");
    EXPECT_EQ(again.At(kMsn, 1)->kind, kStatusInvisible);
    EXPECT_EQ(again.At(kJabber, 0)->text.ToStd(), u"j1 <here>");
    EXPECT_EQ(again.At(kAol, 0)->text.ToStd(), u"\u041F\u0440\u0438 \U0001F600");
    EXPECT_EQ(again.At(kGoogleTalk, 0)->kind, kStatusNotAvailable);
}

TEST_F(CustomStatusStoreTest, UnknownTransportsAndKindsAreSkipped) {
    // Names match by exact case, so 'msn' and 'away' are passed over like the unknown 'ICQ'. A
    // skipped entry does not end the load: "kept" follows a bad status in the same transport and
    // is still read.
    WriteUnits(
        u"<?xml version='1.0' encoding='UTF-16'?><statuses>"
        u"<transport name = 'ICQ'><status id = 'AWAY'>icq</status></transport>"
        u"<transport name = 'msn'><status id = 'AWAY'>lower</status></transport>"
        u"<transport name = 'MSN'><status id = 'away'>x</status><status id = 'NA'>kept</status>"
        u"<status id = ''>empty</status><other id = 'NA'>no</other></transport></statuses>");
    CustomStatusStore store(folder_);
    store.Load();
    EXPECT_EQ(store.Count(kIcq), 0);
    ASSERT_EQ(store.Count(kMsn), 1);
    EXPECT_EQ(store.At(kMsn, 0)->text.ToStd(), u"kept");
}

TEST_F(CustomStatusStoreTest, BrokenOrMissingFileLoadsNothing) {
    CustomStatusStore store(folder_);
    store.Load();
    EXPECT_EQ(store.Count(kMsn), 0);
    // The status itself is complete, but its transport and the list are never closed. Nothing is
    // kept from such a document, not even the entries before the break.
    WriteUnits(
        u"<?xml version='1.0' encoding='UTF-16'?><statuses><transport name = 'MSN'>"
        u"<status id = 'NA'>a</status>");
    store.Load();
    EXPECT_EQ(store.Count(kMsn), 0);
    WriteUnits(u"");
    store.Load();
    EXPECT_EQ(store.Count(kMsn), 0);
}

// Only the first 5000 units count, as in the fixed buffer the file was read into; what follows a
// zero unit is not looked at, however much of it there is.
TEST_F(CustomStatusStoreTest, HostileFilesLoadWhatTheFirstUnitsHoldOrNothing) {
    const std::u16string doc =
        u"<?xml version='1.0' encoding='UTF-16'?><statuses><transport name = 'MSN'>"
        u"<status id = 'NA'>a</status></transport></statuses>";
    const std::string file = folder_ + "/CustomStatuses.xml";
    struct Case {
        const char* what;
        // ASSERT_EQ needs a function returning void, and its failure leaves only the lambda, not
        // the test.
        std::function<void()> make;
        int32_t count;
    };
    // That Load returns at all is part of the check: a plain open of a FIFO waits for a writer,
    // and /dev/zero has no end. The cut at 60 units takes the 39 of the declaration, the 10 of the
    // list tag and 11 of the transport tag, so the document breaks off inside a tag.
    const Case cases[] = {
        {"document, zero unit, then megabytes",
         [&] { WriteUnits(doc + u'\0' + std::u16string(1 << 20, u'x')); }, 1},
        {"document without its end, then megabytes",
         [&] { WriteUnits(doc.substr(0, 60) + std::u16string(1 << 20, u'<')); }, 0},
        {"an odd number of bytes",
         [&] { std::ofstream(file, std::ios::binary) << std::string("<\0s", 3); }, 0},
        {"binary garbage",
         [&] {
             std::u16string garbage;
             // The cast keeps the low 16 bits, so the units scatter but are the same in every run:
             // 1, 7920 and so on, with i = 9 giving 71272 - 65536 = 5736.
             for (int i = 0; i < 4000; ++i) garbage.push_back(static_cast<char16_t>(i * 7919 + 1));
             WriteUnits(garbage);
         },
         0},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, 0},
        {"a symlink to an endless device",
         [&] { ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // mkfifo and symlink fail when the name is taken, and a write would follow a link left by
        // an earlier case. Removing takes away the link itself, not its target.
        std::filesystem::remove(file);
        c.make();
        CustomStatusStore store(folder_);
        store.Load();
        EXPECT_EQ(store.Count(kMsn), c.count);
    }
}

TEST_F(CustomStatusStoreTest, LongTextIsCutTo255Units) {
    WriteUnits(
        u"<?xml version='1.0' encoding='UTF-16'?><statuses><transport name = 'Jabber'>"
        u"<status id = 'ONLINE'>" +
        std::u16string(300, u'x') + u"</status></transport></statuses>");
    CustomStatusStore store(folder_);
    store.Load();
    ASSERT_EQ(store.Count(kJabber), 1);
    EXPECT_EQ(store.At(kJabber, 0)->text.Length(), 255);
}

TEST_F(CustomStatusStoreTest, DocumentOverTheLimitIsRefusedAndOldFileKept) {
    CustomStatusStore store(folder_);
    store.Add(kMsn, kStatusAway, u"kept", 1);
    ASSERT_EQ(store.Save(), CustomStatusStore::SaveResult::kSaved);
    const std::u16string before = FileUnits();
    // Thirty texts of 200 units are 6000 units before any tag is counted. The refusal has to come
    // before the old file is touched.
    for (int i = 0; i < 30; ++i) store.Add(kMsn, kStatusAway, std::u16string(200, u'a'), 100 + i);
    EXPECT_EQ(store.Save(), CustomStatusStore::SaveResult::kTooLarge);
    EXPECT_EQ(FileUnits(), before);
}

TEST_F(CustomStatusStoreTest, ListsFindAndRemove) {
    CustomStatusStore store(folder_);
    // ICQ has no list here, so Add stores nothing and returns null, as List does.
    EXPECT_EQ(store.List(kIcq), nullptr);
    EXPECT_EQ(store.Add(kIcq, kStatusAway, u"no", 1), nullptr);
    EXPECT_EQ(store.List(9), nullptr);
    CustomStatus* a = store.Add(kMsn, kStatusAway, u"a", 10);
    // Add returns the stored entry itself, so a command number set through the pointer is what
    // FindByCommand and Remove see later.
    a->command_id = 55555;
    // Item 10 is used twice on purpose: item numbers are told apart per service, while
    // FindByCommand takes no service and looks through the lists by command number alone.
    CustomStatus* b = store.Add(kJabber, kStatusAway, u"b", 10);
    b->command_id = 55556;
    EXPECT_EQ(store.FindByItem(kJabber, 10), b);
    EXPECT_EQ(store.FindByCommand(55555), a);
    EXPECT_EQ(store.FindByCommand(1), nullptr);
    EXPECT_EQ(store.At(kMsn, 1), nullptr);
    // Remove hands back the command number of the entry it took out, or nullopt when there was
    // none. The pointer a must not be used after this.
    EXPECT_EQ(store.Remove(kMsn, 10), 55555);
    EXPECT_EQ(store.Remove(kMsn, 10), std::nullopt);
    EXPECT_EQ(store.Count(kMsn), 0);
}

}  // namespace
}  // namespace quillo
